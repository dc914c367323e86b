#include "end_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// How long the event loop has to take a signal before the run ends without it.
constexpr unsigned kSecondsForTheLoop = 3;

// The pair the handler writes a byte into for the event loop, made once and kept for the whole
// process: a handler running on another thread never writes into a descriptor closed under it.
std::array<int, 2> wakePair{-1, -1};

// Whether an EndSignals watch reads the pair; without one, a signal ends the process.
volatile std::sig_atomic_t listening = 0;
volatile std::sig_atomic_t deadlineSet = 0;

extern "C" void onDeadline(int) { ::_exit(0); }

// Writing a byte, setting an alarm and ending the process are all a signal handler may do.
extern "C" void onEndSignal(int number)
{
    if (listening == 0 || wakePair[1] < 0)
        ::_exit(0);
    const int saved = errno;
    const char byte = static_cast<char>(number);
    (void)!::write(wakePair[1], &byte, 1);
    if (deadlineSet == 0) {
        deadlineSet = 1;
        struct sigaction deadline{};
        deadline.sa_handler = onDeadline;
        sigemptyset(&deadline.sa_mask);
        ::sigaction(SIGALRM, &deadline, nullptr);
        ::alarm(kSecondsForTheLoop);
    }
    errno = saved;
}

void drain()
{
    char bytes[16];
    while (::read(wakePair[0], bytes, sizeof bytes) > 0) {}
}

} // namespace

void CatchEndSignals()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakePair.data()) != 0)
        wakePair = {-1, -1};

    struct sigaction action{};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        struct sigaction inherited{};
        if (::sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

struct EndSignals::Watch {
    std::unique_ptr<QSocketNotifier> notifier;
};

EndSignals::EndSignals(std::function<void()> closeRoad) : watch_(std::make_unique<Watch>())
{
    CatchEndSignals();
    if (wakePair[0] < 0)
        return;
    drain();
    watch_->notifier = std::make_unique<QSocketNotifier>(wakePair[0], QSocketNotifier::Read);
    QObject::connect(watch_->notifier.get(), &QSocketNotifier::activated, [closeRoad = std::move(closeRoad)] {
        drain();
        // The loop has the signal: the close road ends the run from here.
        ::alarm(0);
        deadlineSet = 0;
        closeRoad();
    });
    listening = 1;
}

EndSignals::~EndSignals()
{
    listening = 0;
    watch_->notifier.reset();
}
