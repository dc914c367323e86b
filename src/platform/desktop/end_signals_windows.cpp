// The end signals of Windows: a log-off or shut-down (WM_QUERYENDSESSION, then WM_ENDSESSION to
// each top-level window) and a console's Ctrl+C, Ctrl+Break or close, for a run started from one.

#include "end_signals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>

#include <atomic>

#include <windows.h>

namespace {

// The watch that the console handler reaches; Windows calls the handler on a thread of its own.
std::atomic<QObject*> consoleRoad{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    QObject* road = consoleRoad.load();
    if (road == nullptr)
        return FALSE;
    // The close road runs on the thread that owns the windows, from its event loop.
    QMetaObject::invokeMethod(road, "take", Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT) {
        // Windows ends the process when this handler returns: it waits here while the close road
        // ends the run, whose exit then ends this thread too.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

struct EndSignals::Watch : QObject, QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit Watch(std::function<void()> road) : closeRoad(std::move(road)) {}

    Q_INVOKABLE void take()
    {
        // Every top-level window hears of a session's end: the road is taken once.
        if (taken)
            return;
        taken = true;
        closeRoad();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        // WM_QUERYENDSESSION is Qt's to answer (yes, the session may end). Once WM_ENDSESSION has
        // been answered Windows may end the process at any moment, so the road is taken now.
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE)
            return false;
        take();
        *result = 0;
        return true;
    }

    std::function<void()> closeRoad;
    bool taken = false;
};

// The console handler is set with the watch: the program runs without a console of its own, and
// before the application object there is no window a log-off could reach.
void CatchEndSignals() {}

EndSignals::EndSignals(std::function<void()> closeRoad) : watch_(std::make_unique<Watch>(std::move(closeRoad)))
{
    QCoreApplication::instance()->installNativeEventFilter(watch_.get());
    consoleRoad.store(watch_.get());
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

EndSignals::~EndSignals()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    consoleRoad.store(nullptr);
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(watch_.get());
}

#include "end_signals_windows.moc"
