#include "desktop_buses.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QGuiApplication>

#ifdef Q_OS_UNIX
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace {

constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kAccessibilityBus = "AT_SPI_BUS_ADDRESS";

bool withoutSessionBus = false;

#ifdef Q_OS_UNIX
// How long a bus has to answer the first word of its handshake. A bus answers in well under a
// millisecond, a loaded one in some; one that has not answered in this time is taken as gone.
constexpr std::chrono::milliseconds kTimeToAnswer{2000};

enum class Answer { Speaks, Silent, NotThere, NotAsked };

// The value of `key` in one entry of a D-Bus address ("unix:path=/run/bus,guid=..."), with its
// %-escapes undone; empty where the entry has none.
QByteArray addressValue(const QByteArray& entry, const QByteArray& key)
{
    const qsizetype colon = entry.indexOf(':');
    for (const QByteArray& pair : entry.mid(colon + 1).split(',')) {
        if (pair.startsWith(key + '='))
            return QByteArray::fromPercentEncoding(pair.mid(key.size() + 1));
    }
    return {};
}

// Whether the bus of one entry of a D-Bus address answers: the D-Bus library connects to a Unix
// socket and waits for the bus's answer to its handshake without end. This asks the way it does
// (the nul byte, then the first authentication line) and waits for any answer at all. Entries of
// other transports are left to the library.
Answer unixBusAnswers(const QByteArray& entry)
{
    if (!entry.startsWith("unix:"))
        return Answer::NotAsked;
    sockaddr_un place{};
    place.sun_family = AF_UNIX;
    QByteArray name = addressValue(entry, "path");
    qsizetype offset = 0;
    if (name.isEmpty()) {
        name = addressValue(entry, "abstract");
        offset = 1; // an abstract name starts with a nul byte
    }
    if (name.isEmpty())
        return Answer::NotAsked;
    if (offset + name.size() > static_cast<qsizetype>(sizeof place.sun_path))
        return Answer::NotThere;
    std::copy(name.cbegin(), name.cend(), place.sun_path + offset);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return Answer::NotAsked;
    Answer answer = Answer::Silent;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&place), length) != 0) {
        // A socket whose queue of connections is full (nobody takes them) says EAGAIN here; the
        // library's own connect would wait for room.
        if (errno != EAGAIN && errno != EINPROGRESS)
            answer = Answer::NotThere;
    } else {
        const QByteArray hello =
            QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
        if (::send(socket, hello.constData(), static_cast<size_t>(hello.size()), MSG_NOSIGNAL) == hello.size()) {
            pollfd wait{socket, POLLIN, 0};
            int ready = 0;
            do
                ready = ::poll(&wait, 1, static_cast<int>(kTimeToAnswer.count()));
            while (ready < 0 && errno == EINTR);
            // Any answer, or the bus closing the connection, is a bus that does not leave the
            // library waiting.
            if (ready > 0)
                answer = Answer::Speaks;
        } else {
            answer = Answer::NotThere;
        }
    }
    ::close(socket);
    return answer;
}
#endif

#if QT_CONFIG(xcb)
// The address that the accessibility bus launcher writes to the root window's AT_SPI_BUS.
QByteArray addressOnTheDisplay(xcb_connection_t* connection)
{
    const char name[] = "AT_SPI_BUS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr),
        &std::free);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!atom || atom->atom == XCB_ATOM_NONE || screen == nullptr)
        return {};
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 4096), nullptr),
        &std::free);
    if (!property || property->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())),
                      xcb_get_property_value_length(property.get()));
}
#endif

} // namespace

void SettleTheSessionBus()
{
    bool goWithout = qEnvironmentVariableIsEmpty(kSessionBus);
#ifdef Q_OS_UNIX
    // The library tries the entries in turn and keeps the first that connects.
    if (!goWithout) {
        for (const QByteArray& entry : qgetenv(kSessionBus).split(';')) {
            const Answer answer = unixBusAnswers(entry);
            if (answer == Answer::NotThere)
                continue;
            goWithout = answer == Answer::Silent;
            break;
        }
    }
#endif
    // The D-Bus library's address that never connects and never starts a bus.
    if (goWithout)
        withoutSessionBus = qputenv(kSessionBus, "disabled:");
}

void FindAccessibilityBusOnTheDisplay()
{
    if (!withoutSessionBus || !qEnvironmentVariableIsEmpty(kAccessibilityBus))
        return;
#if QT_CONFIG(xcb)
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    const QByteArray address = addressOnTheDisplay(x11->connection());
    if (!address.isEmpty())
        qputenv(kAccessibilityBus, address);
#endif
}
