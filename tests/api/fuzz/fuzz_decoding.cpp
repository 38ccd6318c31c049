// libFuzzer target over everything that reads backend bytes without the network: the
// envelope rules, the lenient readers on the result, the room and the strict Account record.
#include <api/account.h>
#include <api/api.h>
#include <api/envelope.h>
#include <api/room.h>

#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void checkAccount(const std::optional<Account>& record)
{
    if (!record)
        return;
    // Whatever was readable must survive being written and read back unchanged.
    const std::optional<Account> back = Account::fromJsonBytes(record->toJsonBytes());
    if (!back || *back != *record)
        std::abort();
    (void)record->name();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(
        reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const Api::Outcome outcome = Api::decodeEnvelope(bytes);
    if (outcome.result.has_value() == outcome.error.has_value())
        std::abort(); // exactly one of the two, always

    if (outcome.result) {
        for (const QString& key : outcome.result->keys()) {
            (void)Api::string(outcome.result, key);
            (void)Api::integer(outcome.result, key);
            (void)Api::array(outcome.result, key);
        }
        const QJsonValue account = outcome.result->value("account"_L1);
        if (account.isObject())
            checkAccount(Account::fromJson(account.toObject()));
        const QJsonValue room = outcome.result->value("room"_L1);
        if (room.isObject()) {
            const Api::Room read = Api::Room::fromJson(room.toObject());
            if (read.board.size() > Api::Room::kMaxCells || read.cells(225).size() != 225)
                std::abort();
        }
    }
    checkAccount(Account::fromJsonBytes(bytes));
    return 0;
}
