#pragma once

#include <functional>
#include <memory>

// Turns the signals by which a desktop or a terminal ends a program (SIGTERM, SIGINT, SIGHUP; on
// Windows a log-off or shut-down and a console's Ctrl+C, Ctrl+Break or close)
// into a call of `closeRoad` on the thread that owns the windows, from its event loop, so that
// the run ends the way closing its window ends it. While the returned object lives.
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
