#pragma once

// The ways a desktop or a terminal ends a program, each sent to this process as the system sends
// it: POSIX signals on Linux; on Windows a log-off (WM_QUERYENDSESSION, then WM_ENDSESSION, to
// every top-level window) and a console's Ctrl+C.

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
    // Ctrl+C in the console the program was started from. A console of the test's own (the one it
    // was started with may be a pipe's, which takes no events); the event goes to every process on
    // it, this one included. Ctrl+Break takes the same road in the program; Wine sends it to no
    // whole console, so it is not sent here.
    const auto ctrlC = [] {
        static const bool ownConsole = (::FreeConsole(), ::AllocConsole() != FALSE);
        if (!ownConsole || ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == FALSE)
            qFatal("Ctrl+C could not be sent to the test's console (error %lu)", ::GetLastError());
    };
    return {{"log-off", sessionEnd}, {"Ctrl+C", ctrlC}};
#else
    const auto raise = [](int number) { return [number] { std::raise(number); }; };
    return {{"SIGTERM", raise(SIGTERM)}, {"SIGINT", raise(SIGINT)}, {"SIGHUP", raise(SIGHUP)}};
#endif
}
