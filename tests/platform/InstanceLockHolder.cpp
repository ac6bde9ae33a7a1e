// A kiosk's stand-in for the instance lock's tests, a process of its own:
//   instance-lock-holder KEY running|closing MARKER STAY_MS
// takes the lock, says closing when asked, makes MARKER once it holds the lock,
// stays STAY_MS and ends. Exit status 3 when the lock was not to be had.
#include "platform/InstanceLock.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <csignal>
#endif

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
#ifndef _WIN32
    // A later start asks the holder forward with SIGUSR1: the kiosk reads it.
    std::signal(SIGUSR1, SIG_IGN);
#endif
    lz::InstanceLock lock(argv[1]);
    if (!lock.held())
        return 3;
    if (std::string(argv[2]) == "closing")
        lock.closing();
    std::ofstream(argv[3]) << "held\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[4])));
    return 0;
}
