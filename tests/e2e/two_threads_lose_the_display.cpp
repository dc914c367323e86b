// A fixture for e2e.lost_display: the game's start on the offscreen platform, then two threads
// that hear at the same moment that the Wayland connection broke, as Qt's event thread and the
// main thread both do when the compositor dies. Standard output is a pipe that the test reads
// only later, filled to the brim first: whichever thread ends the process waits in the flush of
// standard output after its line, and the other thread's report comes while it waits.

#include "platform/desktop/platform_start.h"

#include <QtGlobal>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto application = StartWindowSystem(argc, argv);

    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    const std::array<char, 4096> block{};
    while (::write(STDOUT_FILENO, block.data(), block.size()) > 0) {}
    while (::write(STDOUT_FILENO, block.data(), 1) > 0) {}
    ::fcntl(STDOUT_FILENO, F_SETFL, flags);
    std::fputs("waiting for the test to read", stdout);

    const auto report = [] { qWarning("The Wayland connection broke. Did the Wayland compositor die?"); };
    std::thread eventThread(report);
    std::thread mainThread(report);
    eventThread.join();
    mainThread.join();
    return 0;
}
