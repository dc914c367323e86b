/*
 * Writes zero-length names onto the native X window over Qt's own connection. An event filter that
 * belongs to the watched window decides when: the native window or the title has changed, the
 * title is empty and a native window exists. Without TOLMI_HAS_XCB the filter still runs, but what
 * it calls does nothing.
 */
#include "empty_caption.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#ifdef TOLMI_HAS_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace {

#ifdef TOLMI_HAS_XCB
// Waits for the server's answer on each call. The atom is created if it is missing, and a failed
// request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

// Both names a window manager reads, the UTF-8 one and the old one, empty.
void nameEmpty(const QWidget& window)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t utf8Name = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = atom(connection, "UTF8_STRING");
    // Replacing with length 0 leaves the property present but empty, which is not the same as
    // deleting it.
    if (utf8Name != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, utf8Name, utf8String, 8, 0, "");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    // xcb only queues requests; without the flush the new names could wait in the buffer.
    xcb_flush(connection);
}
#else
void nameEmpty(const QWidget&) {}
#endif

class EmptyCaptionKeeper : public QObject {
public:
    explicit EmptyCaptionKeeper(QWidget& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt names the native window as it creates it, and again at each new caption.
        const auto type = event->type();
        // internalWinId() is 0 while there is no native window. It is tested first because
        // winId(), used in nameEmpty(), would create one.
        if (watched == &window_ && (type == QEvent::WinIdChange || type == QEvent::WindowTitleChange) &&
            window_.windowTitle().isEmpty() && window_.internalWinId() != 0)
            nameEmpty(window_);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

} // namespace

// The window is the keeper's QObject parent and deletes it, so no pointer is kept.
void KeepEmptyCaptionEmpty(QWidget& window) { new EmptyCaptionKeeper(window); }
