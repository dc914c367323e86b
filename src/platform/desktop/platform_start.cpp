#include "platform_start.h"

#include "desktop_buses.h"
#include "end_signals.h"

#include <QByteArray>
#include <QGuiApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

QByteArray firstComplaint;
QtMessageHandler qtsOwnHandler = nullptr;

// Noise about the environment that says nothing of why a window system failed.
bool isNoise(const QString& message) { return message.startsWith(QLatin1String("QStandardPaths:")); }

[[noreturn]] void cannotOpenAWindow(const QByteArray& cause)
{
    std::fprintf(stderr, "tolmi: cannot open a window: %s\n", cause.constData());
    std::_Exit(2);
}

// A thread that Qt cannot start (no memory for its stack) would leave the caller waiting for it
// for ever: Qt's D-Bus connection waits for its own thread, the X connection for its reader.
[[noreturn]] void cannotStartAThread(const QString& message)
{
    std::fprintf(stderr, "tolmi: cannot start a thread: %s\n", message.toLocal8Bit().constData());
    std::_Exit(2);
}

bool isThreadFailure(const QString& message)
{
    return message.startsWith(QLatin1String("QThread::start: Thread creation error"));
}

// Qt's word that the connection to the display is gone, after which it ends the process with
// status 1 itself (X: "The X11 connection broke ...", Wayland: "The Wayland connection broke ..."
// or "... experienced a fatal error ...").
bool isLostDisplay(const QString& message)
{
    return message.contains(QLatin1String("connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

// Qt would end the process itself after this word, with exit(1) from the middle of the run: the
// run's objects and Qt's own would then be torn down with no display under them. The game ends
// here instead, as it does when no window can be opened.
[[noreturn]] void lostTheDisplay(const QString& message)
{
    std::fprintf(stderr, "tolmi: lost the display: %s\n", message.toLocal8Bit().constData());
    std::fflush(stdout);
    std::_Exit(1);
}

#if QT_CONFIG(xcb)
std::atomic<xcb_connection_t*> xConnection{nullptr};
#endif

// Whether the X connection has failed. Once it has, whatever Qt says next (a shared-memory image
// it could not make, a reply that never came) is the display going away, and Qt's own word that
// the connection broke may not come before it.
bool displayIsGone()
{
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = xConnection.load();
    return connection != nullptr && xcb_connection_has_error(connection) != 0;
#else
    return false;
#endif
}

// After the start: a thread that cannot start ends the run at once, a lost display is said the
// way the game says its other failures, and every other message goes on to Qt's own handler.
void runMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isThreadFailure(message))
        cannotStartAThread(message);
    if (isLostDisplay(message) || displayIsGone())
        lostTheDisplay(message);
    qtsOwnHandler(type, context, message);
}

// While the window system starts, Qt's warnings are kept back: if it fails, the first of them
// says why in the one line printed; if it starts, they were only noise about the environment.
// A fatal message names the cause itself, unless it is Qt's general word that no platform
// plugin could start.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (isThreadFailure(message))
        cannotStartAThread(message);
    if (firstComplaint.isEmpty() && type != QtDebugMsg && type != QtInfoMsg && !isNoise(message))
        firstComplaint = message.toLocal8Bit();
    if (type == QtFatalMsg) {
        const bool general = message.startsWith(QLatin1String("This application failed to start"));
        cannotOpenAWindow(general && !firstComplaint.isEmpty() ? firstComplaint : message.toLocal8Bit());
    }
}

} // namespace

std::unique_ptr<QApplication> StartWindowSystem(int& argc, char** argv)
{
    // An end signal ends the run with status 0 from here to the end of the process.
    CatchEndSignals();
#ifdef SIGPIPE
    // A display that goes away can break the connection in the middle of a write; the write then
    // fails and Qt says the connection broke, instead of the signal ending the game unheard.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    SettleTheSessionBus();
    qtsOwnHandler = qInstallMessageHandler(startupMessages);
    // On Wayland Qt's own title bar is never wanted: the game's windows wear the compositor's
    // frame where it offers one and their own elsewhere (title_bar.h).
    if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    auto application = std::make_unique<QApplication>(argc, argv);
    // Some window systems start without a screen (a frame buffer that cannot be opened); the
    // first window would then abort.
    if (QGuiApplication::screens().isEmpty())
        cannotOpenAWindow(firstComplaint.isEmpty() ? QByteArray("no screen available") : firstComplaint);
#if QT_CONFIG(xcb)
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        xConnection.store(x11->connection());
#endif
    qInstallMessageHandler(runMessages);
    FindAccessibilityBusOnTheDisplay();
    return application;
}

int EndWindowSystem(std::unique_ptr<QApplication> application, int status)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }
    application.reset();
    return status;
}
