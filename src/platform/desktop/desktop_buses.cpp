/*
 * Prepares the process environment in two steps, one on each side of creating the application
 * object. The first shuts off the session bus when none is named and records that it did; the
 * second acts only on that record, copying an address from an X root-window property into the
 * environment. Without xcb support the second step changes nothing.
 */
#include "desktop_buses.h"

#include <QByteArray>
#include <QGuiApplication>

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

#if QT_CONFIG(xcb)
// The address that the accessibility bus launcher writes to the root window's AT_SPI_BUS.
QByteArray addressOnTheDisplay(xcb_connection_t* connection)
{
    const char name[] = "AT_SPI_BUS";
    // The 1 asks for the atom only if it exists, so a display where nothing made it answers
    // XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr),
        &std::free);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!atom || atom->atom == XCB_ATOM_NONE || screen == nullptr)
        return {};
    // The length is counted in four-byte units: 4096 allows up to 16384 bytes.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 4096), nullptr),
        &std::free);
    // A property that is not set comes back with format 0 and ends here too.
    if (!property || property->format != 8)
        return {};
    // The value has no terminating zero, so its length is passed; the bytes are copied before the
    // reply is freed.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.get())),
                      xcb_get_property_value_length(property.get()));
}
#endif

} // namespace

void AskForNoBusOfOurOwn()
{
    if (!qEnvironmentVariableIsEmpty(kSessionBus))
        return;
    // The D-Bus library's address that never connects and never starts a bus.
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
