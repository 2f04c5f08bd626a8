#include "VuzTestClock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "BPOSTime.h"
#include "KepLogLine.h"
#include "VuzClockSync.h"

namespace BP {

namespace {

const char* const kEnvName = "KEP_VUZ_TEST_CLOCK_FILE";
const long long kMaxStep = 5;

const int kPassWaitMs = 3000;

std::thread g_driver;
std::atomic<bool> g_running{false};
std::atomic<unsigned long long> g_routingPasses{0};

// Waits until the service thread has run a whole routing pass after now
// (two passes counted), at most kPassWaitMs real milliseconds.
void WaitForRoutingPass() {
    const unsigned long long start = g_routingPasses.load();
    if (start == 0) {
        return;  // no service routine runs in this process (yet)
    }
    for (int waited = 0; waited < kPassWaitMs && g_running.load() && g_routingPasses.load() < start + 2; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

long long ReadRequested(const std::string& file) {
    std::ifstream in(file);
    long long seconds = 0;
    if (!(in >> seconds) || seconds < 0) {
        return -1;
    }
    return seconds;
}

void WriteApplied(const std::string& file, long long applied) {
    const std::string target = file + ".applied";
    const std::string temp = target + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << applied << "\n";
    }
    (void)std::rename(temp.c_str(), target.c_str());
}

void Drive(std::string file) {
    long long applied = 0;
    WriteApplied(file, applied);
    while (g_running.load()) {
        const long long requested = ReadRequested(file);
        if (requested > applied) {
            while (applied < requested && g_running.load()) {
                const long long step = requested - applied < kMaxStep ? requested - applied : kMaxStep;
                (void)CVuzClockSync::AdvanceAndSettle(step);
                applied += step;
                // The service's periodic duties see every step.
                WaitForRoutingPass();
            }
            WriteApplied(file, applied);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void StartVuzTestClockIfAsked() {
    const char* file = std::getenv(kEnvName);
    if (file == nullptr || file[0] == '\0' || g_running.load()) {
        return;
    }
    KEP_LOGLINE_WARN("Vuz test clock", "the process clock is driven by the test file[%s]", file);
    OSTime::SetManual(0);
    g_routingPasses = 0;
    g_running = true;
    g_driver = std::thread(&Drive, std::string(file));
}

void NoteVuzServiceRoutingPass() { g_routingPasses.fetch_add(1); }

void StopVuzTestClock() {
    if (!g_running.exchange(false)) {
        return;
    }
    if (g_driver.joinable()) {
        g_driver.join();
    }
}

}  // namespace BP
