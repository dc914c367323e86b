#include "platform_start.h"

#include "desktop_buses.h"
#include "end_signals.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <thread>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#endif

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace {

QByteArray firstComplaint;
QtMessageHandler qtsOwnHandler = nullptr;

// Noise about the environment that says nothing of why a window system failed.
bool isNoise(const QString& message) { return message.startsWith(QLatin1String("QStandardPaths:")); }

std::atomic_flag endingSaid = ATOMIC_FLAG_INIT;

// Ends the process with one line on standard error. Two threads may come here at once (on
// Wayland Qt's event thread and the main thread both hear that the connection broke): the first
// says its line and ends the process, the other waits for that end.
[[noreturn]] void endWithOneLine(const char* what, QByteArray cause, int status)
{
    if (endingSaid.test_and_set()) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    // Qt's words may run over several lines; the first says what failed.
    if (const qsizetype end = cause.indexOf('\n'); end >= 0)
        cause.truncate(end);
    std::fprintf(stderr, "tolmi: %s: %s\n", what, cause.constData());
    std::fflush(stdout);
    std::_Exit(status);
}

[[noreturn]] void cannotOpenAWindow(const QByteArray& cause) { endWithOneLine("cannot open a window", cause, 2); }

// An allocation that fails where nothing catches it (Qt's start under a tight address-space
// limit, in any thread) would abort the run with the C++ library's two lines: it ends it with one
// line and status 2 instead. Any other uncaught exception keeps the library's own end.
std::terminate_handler librarysTerminate = nullptr;

[[noreturn]] void onTerminate()
{
    bool outOfMemory = false;
    if (const std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (...) {}
    }
    if (!outOfMemory) {
        librarysTerminate();
        std::abort();
    }
    // Nothing here may allocate: the memory has run out.
    if (endingSaid.test_and_set()) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    unsigned long long limit = 0;
#ifdef Q_OS_UNIX
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        limit = space.rlim_cur / 1024;
#endif
    if (limit != 0)
        std::fprintf(stderr, "tolmi: out of memory: an allocation failed (the address space is limited to %llu KiB)\n",
                     limit);
    else
        std::fputs("tolmi: out of memory: an allocation failed\n", stderr);
    std::_Exit(2);
}

// A thread that Qt cannot start (no memory for its stack) would leave the caller waiting for it
// for ever: Qt's D-Bus connection waits for its own thread, the X connection for its reader.
[[noreturn]] void cannotStartAThread(const QString& message)
{
    endWithOneLine("cannot start a thread", message.toLocal8Bit(), 2);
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
    endWithOneLine("lost the display", message.toLocal8Bit(), 1);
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

// Whether Qt's own debug messages, notes and warnings reach standard error: only when the
// environment asks Qt for its messages by rules of its own. Otherwise they are noise to a player
// (a font without the tables Qt wants for a pasted script, a locale without a compose table) in a
// run that goes well.
bool qtsWarningsAskedFor = false;

// After the start: a thread that cannot start ends the run at once, a lost display is said the
// way the game says its other failures; Qt's critical and fatal messages go on to Qt's own
// handler, its warnings only where they were asked for.
void runMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isThreadFailure(message))
        cannotStartAThread(message);
    if (isLostDisplay(message) || displayIsGone())
        lostTheDisplay(message);
    if (type == QtCriticalMsg || type == QtFatalMsg || qtsWarningsAskedFor)
        qtsOwnHandler(type, context, message);
}

// The plugin that Qt could not load, from its words "Could not load the Qt platform plugin "xcb"
// in "" even though it was found."; empty for other messages.
QString pluginNotLoaded(const QString& message)
{
    static const QLatin1String words("Could not load the Qt platform plugin \"");
    if (!message.startsWith(words))
        return {};
    const qsizetype end = message.indexOf(u'"', words.size());
    return end < 0 ? QString() : message.mid(words.size(), end - words.size());
}

QString unloadedPlugin;

// The first window system that QT_QPA_PLATFORM asks for ("wayland;xcb", "xcb:option"); empty
// where none is asked for.
QString askedPlatform() { return qEnvironmentVariable("QT_QPA_PLATFORM").section(u';', 0, 0).section(u':', 0, 0); }

// Why the dynamic loader refuses the platform plugin `key` (any plugin, where `key` is empty), in
// its own words (a library it needs that cannot be mapped under a tight address-space limit, say):
// Qt keeps that in a debug message that is off by default. Empty where it loads or is not found.
// Asked only once the start has failed.
QByteArray whyThePluginCannotLoad(const QString& key)
{
#ifdef Q_OS_UNIX
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")};
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders.prepend(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"));
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file :
             dir.entryList({QStringLiteral("libq") + key + QStringLiteral("*.so")}, QDir::Files)) {
            if (void* library = ::dlopen(QFile::encodeName(dir.filePath(file)).constData(), RTLD_NOW | RTLD_LOCAL)) {
                ::dlclose(library);
                continue;
            }
            QByteArray cause = ::dlerror();
            rlimit space{};
            if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
                cause += " (the address space is limited to " + QByteArray::number(space.rlim_cur / 1024) + " KiB)";
            const QString name = key.isEmpty() ? file : key;
            return "the window system's plugin \"" + name.toLocal8Bit() + "\" cannot be loaded: " + cause;
        }
    }
#else
    (void)key;
#endif
    return {};
}

// While the window system starts, Qt's warnings are kept back: if it fails, the first of them
// says why in the one line printed; if it starts, they were only noise about the environment.
// A fatal message names the cause itself, unless it is Qt's general word that no platform
// plugin could start: then the loader's refusal of the plugin, or else the first warning, does.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (isThreadFailure(message))
        cannotStartAThread(message);
    if (unloadedPlugin.isEmpty())
        unloadedPlugin = pluginNotLoaded(message);
    if (type == QtFatalMsg) {
        if (!message.startsWith(QLatin1String("This application failed to start")))
            cannotOpenAWindow(message.toLocal8Bit());
        // Where the plugin itself cannot be loaded, the loader's words say why; Qt's own guess
        // may not (Qt 6.8 asks for xcb-cursor, the library that could not be mapped).
        const QByteArray loader = whyThePluginCannotLoad(unloadedPlugin.isEmpty() ? askedPlatform() : unloadedPlugin);
        if (!loader.isEmpty())
            cannotOpenAWindow(loader);
        cannotOpenAWindow(firstComplaint.isEmpty() ? message.toLocal8Bit() : firstComplaint);
    }
    if (firstComplaint.isEmpty() && type != QtDebugMsg && type != QtInfoMsg && !isNoise(message))
        firstComplaint = message.toLocal8Bit();
}

// The file descriptors the game may open itself: it holds 7 to 9 (the X or Wayland connection,
// the buses, Qt's event loop and the end signals' pair) and opens a few more for a moment (a
// plugin, a font file, an image it shares with the X server). Under X with a session bus it
// plays whole with 8 of its own.
constexpr int kDescriptorsOfItsOwn = 16;

// With too few descriptors the start would abort inside GLib, or wait for ever for an X reply
// whose descriptor it could not take. Where the hard limit leaves room the soft limit is raised;
// else the game ends here with one line.
void makeRoomForDescriptors()
{
#ifdef Q_OS_UNIX
    // A limit of a thousand or more (the usual one is 1024) leaves room whatever the parent left open.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 1024)
        return;
    rlim_t open = 0;
    for (int descriptor = 0; static_cast<rlim_t>(descriptor) < limit.rlim_cur; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1)
            ++open;
    }
    const rlim_t wanted = open + kDescriptorsOfItsOwn;
    if (limit.rlim_cur >= wanted)
        return;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted) {
        limit.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return;
    }
    std::fprintf(stderr, "tolmi: too few file descriptors: the limit is %llu (ulimit -n), the game needs %llu\n",
                 static_cast<unsigned long long>(limit.rlim_cur), static_cast<unsigned long long>(wanted));
    std::_Exit(2);
#endif
}

} // namespace

std::unique_ptr<QApplication> StartWindowSystem(int& argc, char** argv)
{
    // An end signal ends the run with status 0 from here to the end of the process.
    CatchEndSignals();
    librarysTerminate = std::set_terminate(onTerminate);
    makeRoomForDescriptors();
    qtsWarningsAskedFor =
        !qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") || !qEnvironmentVariableIsEmpty("QT_LOGGING_CONF");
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
