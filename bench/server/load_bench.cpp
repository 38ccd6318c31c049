// Load: N simulated members (200 by default) for S seconds (60 by default). Each polls its
// room every 1.5 s and the chat every 4 s, like the client's two timers; the member whose turn
// it is moves, every tenth member also posts to the chat every 8 s, and finished games start
// again. Reports requests per second, latency percentiles and errors (which must stay 0).
//   KL_LOAD_MEMBERS=200 KL_LOAD_SECONDS=60 ./server_load_bench
#include <server/commands.h>
#include <server/crypto.h>
#include <server/database.h>
#include <server/repository.h>
#include <server/server.h>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;
using nlohmann::json;

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

struct Pair {
    std::mutex mutex;
    std::string roomId;
};

struct Totals {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    long errors = 0;
    long moves = 0;
    long games = 0;
    std::string firstError;
};

class Member {
public:
    Member(int port, std::string token, Pair& pair, bool host, bool poster, Totals& totals)
        : m_http("127.0.0.1", port)
        , m_token(std::move(token))
        , m_pair(pair)
        , m_host(host)
        , m_poster(poster)
        , m_totals(totals)
    {
        m_http.set_read_timeout(30);
        m_http.set_connection_timeout(10);
    }

    void run(Steady::time_point start, Steady::time_point end, std::uint32_t seed)
    {
        std::mt19937 rng(seed);
        using std::chrono::milliseconds;
        auto nextRoom = start + milliseconds(rng() % 1500);
        auto nextChat = start + milliseconds(rng() % 4000);
        auto nextPost = start + milliseconds(rng() % 8000);
        while (true) {
            const auto due = std::min({ nextRoom, nextChat, m_poster ? nextPost : end });
            if (due >= end)
                break;
            std::this_thread::sleep_until(due);
            if (due == nextRoom) {
                pollRoom(rng);
                nextRoom += milliseconds(1500);
            } else if (due == nextChat) {
                call("GET", "/api/chat?limit=80", nullptr);
                nextChat += milliseconds(4000);
            } else {
                call("POST", "/api/chat", { { "text", "load " + std::to_string(rng() % 1000) } });
                nextPost += milliseconds(8000);
            }
        }
        std::lock_guard lock(m_totals.mutex);
        m_totals.latenciesMs.insert(
            m_totals.latenciesMs.end(), m_latencies.begin(), m_latencies.end());
        m_totals.errors += m_errors;
        m_totals.moves += m_moves;
        m_totals.games += m_games;
    }

private:
    std::optional<json> call(const std::string& method, const std::string& path, const json& body)
    {
        const httplib::Headers headers { { "Authorization", "Bearer " + m_token } };
        const auto t0 = Steady::now();
        auto result = method == "GET"
            ? m_http.Get(path, headers)
            : m_http.Post(
                path, headers, body.is_null() ? std::string() : body.dump(), "application/json");
        m_latencies.push_back(
            std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
        json answer = result ? json::parse(result->body, nullptr, false) : json();
        if (!result || !answer.is_object() || answer.value("ok", false) != true) {
            ++m_errors;
            std::lock_guard lock(m_totals.mutex);
            if (m_totals.firstError.empty())
                m_totals.firstError = method + " " + path + ": "
                    + (result ? result->body : httplib::to_string(result.error()));
            return std::nullopt;
        }
        return answer;
    }

    void pollRoom(std::mt19937& rng)
    {
        std::string id;
        {
            std::lock_guard lock(m_pair.mutex);
            id = m_pair.roomId;
        }
        auto answer = call("GET", "/api/rooms/state?id=" + id, nullptr);
        if (!answer)
            return;
        auto room = (*answer)["room"];
        const std::string state = room["state"];
        const int mine = m_host ? 1 : 2;
        if (state == "open" && !m_host) {
            call("POST", "/api/rooms/join", { { "id", id } });
        } else if (state == "playing" && room["turn"] == mine) {
            std::vector<int> empty;
            for (int i = 0; i < 225; ++i) {
                if (room["board"][i] == 0)
                    empty.push_back(i);
            }
            const int index = empty[rng() % empty.size()];
            if (call("POST", "/api/rooms/move",
                    { { "id", id }, { "x", index % 15 }, { "y", index / 15 } }))
                ++m_moves;
        } else if (state == "done" && m_host) {
            if (auto created = call("POST", "/api/rooms", nullptr)) {
                ++m_games;
                std::lock_guard lock(m_pair.mutex);
                m_pair.roomId = (*created)["room"]["id"];
            }
        }
    }

    httplib::Client m_http;
    std::string m_token;
    Pair& m_pair;
    bool m_host;
    bool m_poster;
    Totals& m_totals;
    std::vector<double> m_latencies;
    long m_errors = 0;
    long m_moves = 0;
    long m_games = 0;
};

void BM_ServerLoad(benchmark::State& state)
{
    const int members = envInt("KL_LOAD_MEMBERS", 200) / 2 * 2;
    const int seconds = envInt("KL_LOAD_SECONDS", 60);
    const auto dir
        = std::filesystem::temp_directory_path() / ("xw-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto db = (dir / "load.db").string();
    xw::seedDemoCommand({ "--db", db });
    xw::crypto::init();
    {
        // One hash for everyone keeps the set-up short; every login still checks it.
        const auto hash = xw::crypto::hashPassword("load-password");
        xw::Database database(db, 1);
        database.write([&](xw::Connection& c) {
            xw::Repository repo(c, xw::systemSeconds());
            for (int i = 0; i < members; ++i)
                repo.insertMember(
                    "load" + std::to_string(i), "压测" + std::to_string(i), hash, false);
            return true;
        });
    }
    xw::ServerOptions options;
    options.dbPath = db;
    xw::Server server(options);
    const int port = server.start();

    httplib::Client setup("127.0.0.1", port);
    std::vector<std::string> tokens;
    for (int i = 0; i < members; ++i) {
        const auto r = setup.Post("/api/login",
            json { { "acc", "load" + std::to_string(i) }, { "pwd", "load-password" } }.dump(),
            "application/json");
        tokens.push_back(json::parse(r->body)["token"]);
    }
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int p = 0; p < members / 2; ++p) {
        const httplib::Headers auth { { "Authorization", "Bearer " + tokens[2 * p] } };
        const auto r = setup.Post("/api/rooms", auth, std::string(), "application/json");
        pairs.push_back(std::make_unique<Pair>());
        pairs.back()->roomId = json::parse(r->body)["room"]["id"];
    }

    Totals totals;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Member>> sims;
        for (int i = 0; i < members; ++i)
            sims.push_back(std::make_unique<Member>(
                port, tokens[i], *pairs[i / 2], i % 2 == 0, i % 10 == 3, totals));
        const auto start = Steady::now() + std::chrono::milliseconds(200);
        const auto end = start + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int i = 0; i < members; ++i)
            threads.emplace_back([&, i] { sims[i]->run(start, end, 1234u + i); });
        for (auto& t : threads)
            t.join();
    }
    server.stop();

    auto& lat = totals.latenciesMs;
    std::sort(lat.begin(), lat.end());
    const auto at = [&](double q) {
        return lat.empty()
            ? 0.0
            : lat[std::min(lat.size() - 1, static_cast<std::size_t>(q * lat.size()))];
    };
    state.counters["members"] = members;
    state.counters["requests"] = static_cast<double>(lat.size());
    state.counters["req_per_s"] = static_cast<double>(lat.size()) / seconds;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = lat.empty() ? 0.0 : lat.back();
    state.counters["errors"] = static_cast<double>(totals.errors);
    state.counters["moves"] = static_cast<double>(totals.moves);
    state.counters["games"] = static_cast<double>(totals.games);
    std::cerr << "load: " << members << " members, " << seconds << " s, " << lat.size()
              << " requests (" << lat.size() / static_cast<double>(seconds) << "/s), p50 "
              << at(0.5) << " ms, p99 " << at(0.99) << " ms, max "
              << (lat.empty() ? 0.0 : lat.back()) << " ms, errors " << totals.errors << ", moves "
              << totals.moves << ", new games " << totals.games << "\n";
    if (totals.errors > 0)
        std::cerr << "first error: " << totals.firstError << "\n";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

BENCHMARK(BM_ServerLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
