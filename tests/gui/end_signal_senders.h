#pragma once

// The ways a desktop or a terminal ends a program, each sent to this process as the system sends
// it: POSIX signals on Linux; on Windows a log-off (WM_QUERYENDSESSION, then WM_ENDSESSION, to
// every top-level window) and a console's Ctrl+C and Ctrl+Break.

#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

struct EndSignalSender {
    QByteArray name;
    std::function<void()> send;
};

inline std::vector<EndSignalSender> EndSignalSenders()
{
#ifdef _WIN32
    const auto sessionEnd = [] {
        std::vector<HWND> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                windows.push_back(reinterpret_cast<HWND>(window->winId()));
        }
        // Windows asks every window first; the session ends only if all of them agree.
        for (HWND window : windows) {
            if (::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) == FALSE)
                return;
        }
        for (HWND window : windows)
            ::SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    };
    // A GUI program has no console of its own; one started from a console shares it. The events
    // go to every process on the console, this one included.
    const auto console = [](DWORD event) {
        return [event] {
            if (::GetConsoleWindow() == nullptr)
                ::AllocConsole();
            ::GenerateConsoleCtrlEvent(event, 0);
        };
    };
    return {{"log-off", sessionEnd}, {"Ctrl+C", console(CTRL_C_EVENT)}, {"Ctrl+Break", console(CTRL_BREAK_EVENT)}};
#else
    const auto raise = [](int number) { return [number] { std::raise(number); }; };
    return {{"SIGTERM", raise(SIGTERM)}, {"SIGINT", raise(SIGINT)}, {"SIGHUP", raise(SIGHUP)}};
#endif
}
