// libFuzzer target over everything that reads backend bytes without the network: the
// envelope rules, the lenient readers and the records on the result, the room and the strict
// Account record.
#include <api/account.h>
#include <api/envelope.h>
#include <api/records.h>
#include <api/room.h>
#include <api/wire.h>

#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// An absent record is a normal outcome for arbitrary input and passes; a record that was read must
// also be writable and readable again.
void checkAccount(const std::optional<Account>& record)
{
    if (!record)
        return;
    // Whatever was readable must survive being written and read back unchanged.
    const std::optional<Account> back = Account::fromJsonBytes(record->toJsonBytes());
    // Aborting is how a broken rule becomes a finding: libFuzzer reports the crash and keeps the
    // input that led to it.
    if (!back || *back != *record)
        std::abort();
    (void)record->name();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Wraps the fuzzer's buffer without copying, so the bytes are only valid during this call and
    // nothing may keep them.
    const QByteArray bytes = QByteArray::fromRawData(
        reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const Api::Result<QJsonObject> outcome = Api::decodeEnvelope(bytes);
    if (outcome) {
        const QJsonObject& result = *outcome;
        // Every reader is tried on every key, whatever type the value has, so mismatched types are
        // exercised too. The results are discarded: here only a crash or a sanitizer report
        // counts.
        for (const QString& key : result.keys()) {
            (void)Api::string(result, key);
            (void)Api::integer(result, key);
            for (const QJsonObject& item : Api::array(result, key)) {
                (void)Api::ChatMessage::fromJson(item);
                (void)Api::RankEntry::fromJson(item).value(key);
                (void)Api::ShopItem::fromJson(item);
                (void)Api::DirectMessage::fromJson(item).sender();
                (void)Api::LogEntry::fromJson(item);
            }
        }
        (void)Api::Season::fromJson(result);
        (void)Api::SeasonStanding::fromJson(result);
        (void)Api::PointsBalance::fromJson(result);
        (void)Api::Redemption::fromJson(result);
        const QJsonValue account = result.value("account"_L1);
        if (account.isObject())
            checkAccount(Account::fromJson(account.toObject()));
        const QJsonValue room = result.value("room"_L1);
        if (room.isObject()) {
            const Api::Room read = Api::Room::fromJson(room.toObject());
            // The board stays within its cap however long the input array was, and cells(225)
            // gives exactly 225 entries even when the board is shorter or longer.
            if (read.board.size() > Api::Room::kMaxCells || read.cells(225).size() != 225)
                std::abort();
        }
    }
    // The same raw bytes also go straight to the account reader, without needing a valid envelope
    // around them.
    checkAccount(Account::fromJsonBytes(bytes));
    return 0;
}
