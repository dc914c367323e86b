#include "platform_start.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray firstComplaint;

// Noise about the environment that says nothing of why a window system failed.
bool isNoise(const QString& message) { return message.startsWith(QLatin1String("QStandardPaths:")); }

[[noreturn]] void cannotOpenAWindow(const QByteArray& cause)
{
    std::fprintf(stderr, "tolmi: cannot open a window: %s\n", cause.constData());
    std::_Exit(2);
}

// While the window system starts, Qt's warnings are kept back: if it fails, the first of them
// says why in the one line printed; if it starts, they were only noise about the environment.
// A fatal message names the cause itself, unless it is Qt's general word that no platform
// plugin could start.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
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
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    // On Wayland Qt's own title bar is never wanted: the game's windows wear the compositor's
    // frame where it offers one and their own elsewhere (title_bar.h).
    if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    auto application = std::make_unique<QApplication>(argc, argv);
    // Some window systems start without a screen (a frame buffer that cannot be opened); the
    // first window would then abort.
    if (QGuiApplication::screens().isEmpty())
        cannotOpenAWindow(firstComplaint.isEmpty() ? QByteArray("no screen available") : firstComplaint);
    qInstallMessageHandler(previous);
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
