// Round trips as the client makes them: a room poll (GET /api/rooms/state) and a chat load of
// 80 lines (GET /api/chat?limit=80) through Api, one after another on the request layer's
// kept-alive connection, against the backend stand-in started on a throw-away database.
// Reported per request: p50 and p99 in milliseconds (answer decoded on the main thread).
#include <api/api.h>
#include <api/authstore.h>

#include "standin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<StandIn> server;
QString roomId;

// Runs `call` and waits for its completion, at most 20 s. False when none came.
bool roundTrip(const std::function<void(std::function<void()> done)>& call)
{
    bool finished = false;
    QEventLoop loop;
    call([&] {
        finished = true;
        loop.quit();
    });
    // A call may complete at once, before the loop runs. quit() on a loop that is not running has
    // no effect, so exec() would then sit out the full 20 s.
    if (!finished) {
        // With the loop as context, the timer dies with it and cannot fire into a later round
        // trip.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return finished;
}

// Starts the stand-in with one signed-in member, a room of theirs and a full chat.
QString prepare()
{
    server = std::make_unique<StandIn>();
    if (QString error = server->addMember(u"mimi"_s, u"bench-pass"_s, u"米米"_s); !error.isEmpty())
        return error;
    if (QString error = server->start(); !error.isEmpty())
        return error;
    Api::setBaseForTesting(server->base());
    bool signedIn = false;
    // `done` is copied into the callback, which may run after this lambda has returned. A timeout
    // leaves signedIn false, so the check below covers that as well as a refusal.
    roundTrip([&](auto done) {
        Api::login(Api::detached(), u"mimi"_s, u"bench-pass"_s,
            [&, done](const Api::Result<void>& result) {
                signedIn = result.ok();
                done();
            });
    });
    if (!signedIn)
        return u"sign-in failed"_s;
    roundTrip([&](auto done) {
        Api::roomCreate(Api::detached(), [&, done](const Api::RoomResult& answer) {
            // Two tests: the request succeeded, and its answer holds a room. Otherwise roomId
            // stays empty.
            if (answer && *answer)
                roomId = answer.value()->id;
            done();
        });
    });
    if (roomId.isEmpty())
        return u"no room"_s;
    // chatLoad80 counts a load as good only with exactly 80 lines, so each post has to succeed;
    // they go one after another.
    for (int i = 0; i < 80; ++i) {
        bool ok = false;
        roundTrip([&](auto done) {
            Api::sendChat(Api::detached(), u"第 %1 句，晚上好 😺👍🏽"_s.arg(i),
                [&, done](const Api::Result<void>& sent) {
                    ok = sent.ok();
                    done();
                });
        });
        if (!ok)
            return u"chat post failed"_s;
    }
    return {};
}

void report(benchmark::State& state, std::vector<double>& ms, int failures)
{
    // Without samples ms.back() would be undefined, so no counters are set.
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    // Needs ms sorted. With 2000 samples p99 reads index 1980, the 1981st smallest; the min keeps
    // q = 1 inside the vector.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["failures"] = failures;
}

// `call` must set ok before it runs done, as ok is read as soon as the round trip returns.
template <class Call> void measure(benchmark::State& state, Call call)
{
    std::vector<double> ms;
    int failures = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        bool ok = false;
        // A timeout and an answer that came back bad both count as failures. Their time is
        // recorded too, so a timeout enters the percentiles as about 20,000 ms.
        if (!roundTrip([&](auto done) { call(ok, done); }) || !ok)
            ++failures;
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    report(state, ms, failures);
}

void roomPoll(benchmark::State& state)
{
    measure(state, [](bool& ok, std::function<void()> done) {
        Api::roomState(Api::detached(), roomId, [&ok, done](const Api::RoomResult& answer) {
            ok = answer && answer->has_value();
            done();
        });
    });
}
BENCHMARK(roomPoll)->Iterations(2000)->Unit(benchmark::kMillisecond);

void chatLoad80(benchmark::State& state)
{
    measure(state, [](bool& ok, std::function<void()> done) {
        Api::chat(
            Api::detached(), 80, [&ok, done](const Api::Result<QList<Api::ChatMessage>>& list) {
                ok = list && list->size() == 80;
                done();
            });
    });
}
BENCHMARK(chatLoad80)->Iterations(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The test paths, the organisation name and the disabled credential store have to be in place
    // before prepare() signs in.
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"xingwan-bench"_s);
    AuthStore::setCredentialStoreEnabledForTesting(false);
    // A server binary named in the environment wins over the path built in.
    if (qEnvironmentVariableIsEmpty("KL_SERVER_BIN"))
        qputenv("KL_SERVER_BIN", KL_SERVER_PATH);
    // Initialize takes its own flags out of argv; what is left is reported as unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (const QString error = prepare(); !error.isEmpty()) {
        qWarning("bench_chatroundtrip: %s", qPrintable(error));
        server.reset();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.reset();
    return 0;
}
