// Starts two programs in turn under the X server of DISPLAY and measures each start: the time
// from exec to the first frame drawn into one of its windows (reported by the X DAMAGE
// extension, so no program needs a hook) and its memory a while later (VmRSS and Pss).
//   bench_start RUNS SETTLE_MS PROGRAM REFERENCE
// One unmeasured start of each comes first, so both find the font caches warm.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

// Runs two programs alternately and prints the medians of their samples as a Markdown table. main
// opens one Display, whose single X connection serves every start. startOnce empties its event
// queue, spawns a program, waits for its first drawn window, reads the memory figures from /proc
// and ends the process before returning, so the starts follow one another. A failure ends the
// whole benchmark through die, before any table is printed.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Exits without unwinding, so local destructors do not run; a caller with a running child must
// kill and reap it first, as startOnce does.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "bench_start: %s\n", why.c_str());
    std::exit(1);
}

struct Sample {
    double frameMs = 0;
    double rssMiB = 0;
    double pssMiB = 0;
};

class Display {
public:
    Display()
    {
        int screen = 0;
        m_c = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(m_c))
            die("cannot connect to the X server named by DISPLAY");
        const auto* ext = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!ext || !ext->present)
            die("the X server has no DAMAGE extension");
        // The server assigns extension event numbers at run time, so the notify code is an offset
        // from first_event.
        m_damageNotify = ext->first_event + XCB_DAMAGE_NOTIFY;
        // DAMAGE wants the client to announce its version before other requests; the reply itself
        // is not needed and is freed.
        std::free(
            xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        // A DISPLAY such as :0.1 gives screen 1, so the iterator advances once.
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&roots);
        m_root = roots.data->root;
        // Told of every top-level window as it is made.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    ~Display() { xcb_disconnect(m_c); }

    // Discards what the previous program left queued; a late damage event of its window would
    // otherwise end the next wait too early.
    void drain()
    {
        while (auto* e = xcb_poll_for_event(m_c))
            std::free(e);
    }

    // Waits until a window made after the call is drawn into; the time it took, or -1.
    double waitForFirstFrame(Clock::time_point since, Clock::duration patience)
    {
        const auto deadline = since + patience;
        for (;;) {
            // The queue is checked before poll sleeps, because xcb may already have read events
            // off the socket, which would then not look readable.
            auto* e = xcb_poll_for_event(m_c);
            if (!e) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - Clock::now());
                if (left.count() <= 0)
                    return -1;
                pollfd p { xcb_get_file_descriptor(m_c), POLLIN, 0 };
                poll(&p, 1, static_cast<int>(left.count()));
                continue;
            }
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing.
            const std::uint8_t type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Child windows and override-redirect ones, such as menus and tooltips, are left
                // out.
                const auto* made = reinterpret_cast<xcb_create_notify_event_t*>(e);
                // Watched from its making, long before the program can draw into it.
                if (made->parent == m_root && !made->override_redirect) {
                    xcb_damage_create(
                        m_c, xcb_generate_id(m_c), made->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    // Without the flush the request could stay in xcb's buffer while poll sleeps,
                    // and no damage would be reported.
                    xcb_flush(m_c);
                }
            } else if (type == m_damageNotify) {
                std::free(e);
                return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
            }
            std::free(e);
        }
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_damageNotify = 0;
};

// Compares whole words, so the key needs its colon, and Pss: does not match Pss_Anon:. A line
// "VmRSS: 51200 kB" yields 51200; a missing file or key yields -1.
double kibFrom(const std::string& file, const std::string& key)
{
    std::ifstream in(file);
    std::string word;
    while (in >> word)
        if (word == key) {
            double kib = 0;
            in >> kib;
            return kib;
        }
    return -1;
}

Sample startOnce(Display& display, const std::string& program, int settleMs)
{
    display.drain();
    std::string path = program;
    char* argv[] = { path.data(), nullptr };
    pid_t pid = 0;
    const auto started = Clock::now();
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        die("cannot start " + program);
    Sample s;
    s.frameMs = display.waitForFirstFrame(started, std::chrono::seconds(30));
    if (s.frameMs < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        die(program + " drew no window within 30 s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const std::string proc = "/proc/" + std::to_string(pid) + "/";
    // Both files vanish with the process, so they are read before the SIGTERM.
    s.rssMiB = kibFrom(proc + "status", "VmRSS:") / 1024;
    s.pssMiB = kibFrom(proc + "smaps_rollup", "Pss:") / 1024;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return s;
}

// Sorts its own copy and needs at least one value, which main ensures by running at least once.
// Values 10, 20, 30, 40 give (20 + 30) / 2 = 25.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
    double frameMs, rssMiB, pssMiB;
};

// Each median is taken on its own, so the three figures may stem from different runs.
Summary summarise(const std::vector<Sample>& samples)
{
    std::vector<double> frame, rss, pss;
    for (const auto& s : samples) {
        frame.push_back(s.frameMs);
        rss.push_back(s.rssMiB);
        pss.push_back(s.pssMiB);
    }
    return { median(frame), median(rss), median(pss) };
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
        die("usage: bench_start RUNS SETTLE_MS PROGRAM REFERENCE");
    const int runs = std::max(1, std::atoi(argv[1]));
    const int settle = std::max(0, std::atoi(argv[2]));
    const std::string program = argv[3], reference = argv[4];
    Display display;
    startOnce(display, program, 0);
    startOnce(display, reference, 0);
    std::vector<Sample> mine, theirs;
    for (int i = 0; i < runs; ++i) {
        mine.push_back(startOnce(display, program, settle));
        theirs.push_back(startOnce(display, reference, settle));
        std::fprintf(stderr, "run %d: %.0f ms %.1f MiB | %.0f ms %.1f MiB\n", i + 1,
            mine.back().frameMs, mine.back().rssMiB, theirs.back().frameMs, theirs.back().rssMiB);
    }
    const Summary a = summarise(mine), b = summarise(theirs);
    std::printf("| | first frame | RSS after %d ms | Pss |\n|---|---|---|---|\n", settle);
    std::printf(
        "| %s | %.0f ms | %.1f MiB | %.1f MiB |\n", program.c_str(), a.frameMs, a.rssMiB, a.pssMiB);
    std::printf("| %s | %.0f ms | %.1f MiB | %.1f MiB |\n", reference.c_str(), b.frameMs, b.rssMiB,
        b.pssMiB);
    // Program over reference: 120 ms against 240 ms prints 0.50×, so a value below 1 favours the
    // program.
    std::printf("| ratio | %.2f× | %.2f× | %.2f× |\n", a.frameMs / b.frameMs, a.rssMiB / b.rssMiB,
        a.pssMiB / b.pssMiB);
    std::printf("(medians of %d alternated starts each)\n", runs);
    return 0;
}
