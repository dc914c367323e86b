/*
 * Carries a signal out of its handler and into Qt's event loop through a socket pair. The handler
 * writes one byte to one end; a notifier on the other end empties it and calls the callback, where
 * ordinary code may run. The pair is ready before the handlers are installed, and the former
 * handlers are back before it is closed.
 */
#include "end_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pair, for the handler: writing a byte is all a signal handler may do.
volatile int wakeFd = -1;

extern "C" void onEndSignal(int number)
{
    // write() may change errno, and the interrupted code must find its own value again.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    if (wakeFd >= 0)
        (void)!::write(wakeFd, &byte, 1);
    errno = saved;
}

} // namespace

struct EndSignals::Watch {
    std::array<int, 2> fds{-1, -1};
    std::array<struct sigaction, kSignals.size()> previous{};
    std::unique_ptr<QSocketNotifier> notifier;
};

EndSignals::EndSignals(std::function<void()> closeRoad) : watch_(std::make_unique<Watch>())
{
    // On failure both descriptors stay -1, no handler is installed and the destructor has nothing
    // to undo.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, watch_->fds.data()) != 0)
        return;
    ::fcntl(watch_->fds[1], F_SETFL, ::fcntl(watch_->fds[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(watch_->fds[0], F_SETFL, ::fcntl(watch_->fds[0], F_GETFL) | O_NONBLOCK);
    wakeFd = watch_->fds[1];

    watch_->notifier = std::make_unique<QSocketNotifier>(watch_->fds[0], QSocketNotifier::Read);
    QObject::connect(watch_->notifier.get(), &QSocketNotifier::activated, [read = watch_->fds[0], closeRoad] {
        char bytes[16];
        // The socket does not block, so the loop ends once it is empty; signals that arrived
        // together give one call.
        while (::read(read, bytes, sizeof bytes) > 0) {}
        closeRoad();
    });

    struct sigaction action{};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &watch_->previous[i]);
}

EndSignals::~EndSignals()
{
    if (watch_->fds[0] < 0)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &watch_->previous[i], nullptr);
    wakeFd = -1;
    watch_->notifier.reset();
    ::close(watch_->fds[0]);
    ::close(watch_->fds[1]);
}
