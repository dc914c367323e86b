#pragma once

#include <functional>
#include <memory>

// The signals by which a desktop or a terminal ends a program (SIGTERM, SIGINT, SIGHUP; on
// Windows a log-off or shut-down and a console's Ctrl+C, Ctrl+Break or close) end the run with
// status 0 at any moment.

// Catches the end signals for the rest of the process, from the first instruction of the run: a
// signal that the parent left ignored (SIGHUP under nohup, SIGINT for a job started in the
// background) stays ignored. While no `EndSignals` lives (before the application object, in the
// teardown) a signal ends the process at once with status 0: no window is up, or none is left.
// Called again, it does nothing.
void CatchEndSignals();

// While it lives, turns an end signal into a call of `closeRoad` on the thread that owns the
// windows, from its event loop, so that the run ends the way closing its window ends it. A run
// that does not get back to its event loop within a few seconds of the signal (a start that waits
// on something that never answers) ends then with status 0 all the same.
class EndSignals {
public:
    explicit EndSignals(std::function<void()> closeRoad);
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};
