// Linked into every Qt test of the sanitizer build.
//
// The leak checker runs there without scanning thread-local storage (use_tls=0, see
// scripts/lsan.supp), so what a thread still on its way out holds in it looks leaked. QtTest's
// watchdog thread is joined at the end of the run, but on a busy machine it may not have
// finished exiting when the check runs at exit: its thread data (152 bytes) was then reported.
// Before the check, wait for it to be gone (at most a second).

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

bool watchdogRunning()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "QtTest Watchdog") {
            found = true;
            break;
        }
    }
    closedir(tasks);
    return found;
}

struct WaitForWatchdog {
    ~WaitForWatchdog()
    {
        for (int i = 0; i < 200 && watchdogRunning(); ++i)
            usleep(5000);
    }
} waitForWatchdog;

}
