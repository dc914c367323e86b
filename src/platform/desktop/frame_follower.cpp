#include "frame_follower.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#ifdef TOLMI_X11
#include <xcb/xcb.h>
#endif

#include <algorithm>

FrameFollower::FrameFollower(QWidget& window, Placement placement)
    : QObject(&window), window_(window), placement_(std::move(placement))
{
    window_.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameFollower::~FrameFollower()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameFollower::eventFilter(QObject* watched, QEvent* event)
{
    // Each show, move, resize or activation may come with a frame the window manager has just
    // told, or a new size. Qt has taken the new place and size in before it sends the event.
    const auto type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate)
        follow();
    return QObject::eventFilter(watched, event);
}

bool FrameFollower::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#ifdef TOLMI_X11
    // The frame's size arrives as a property change on the X window: look again once Qt has
    // taken it in.
    if (eventType != "xcb_generic_event_t" || !window_.isVisible() || movedByPlayer_)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    if ((generic->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
        static_cast<const xcb_property_notify_event_t*>(message)->window == window_.winId())
        QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
#else
    // Other window systems tell the frame with the window's own events (Windows knows it before
    // the window is shown).
    (void)eventType;
    (void)message;
#endif
    return false;
}

void FrameFollower::follow()
{
    if (!window_.isVisible() || movedByPlayer_)
        return;
    // The window's own idea of its frame; the widget's copy of it is renewed only now and then.
    const QWindow* handle = window_.windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    // A window that is given its size after it was placed (a dialog's layout can still be
    // settling when it is first shown) is placed again for that size.
    const QPoint topLeft = window_.geometry().topLeft();
    if (!placed_ || frame != frame_ || window_.size() != size_) {
        remember(topLeft);
        frame_ = frame;
        place();
    } else if (topLeft == target_) {
        arrived_ = true;
    } else if (std::find(earlierPlaces_.begin(), earlierPlaces_.end(), topLeft) != earlierPlaces_.end()) {
        // A late report of a place the window stood at or was sent to before. The window manager
        // answers each move in turn, but Qt reads the place of a resized window afresh, so a
        // newer place can come in before the report of an older one; and Qt itself can apply the
        // place a window was given before it was shown after that window was placed. Not the
        // player's doing: put the window where it belongs.
        place();
    } else if (!arrived_) {
        remember(topLeft); // on its way to the target
    } else if (!frame.isNull()) {
        // Same frame, another place after it had stood where it was put: the player moved it.
        movedByPlayer_ = true;
    }
}

void FrameFollower::remember(const QPoint& place)
{
    if (std::find(earlierPlaces_.begin(), earlierPlaces_.end(), place) != earlierPlaces_.end())
        return;
    if (earlierPlaces_.size() == kEarlierPlacesKept)
        earlierPlaces_.erase(earlierPlaces_.begin());
    earlierPlaces_.push_back(place);
}

void FrameFollower::place()
{
    const QPoint target = placement_(frame_);
    if (placed_ && target != target_)
        remember(target_);
    placed_ = true;
    size_ = window_.size();
    target_ = target;
    arrived_ = window_.geometry().topLeft() == target_;
    if (arrived_)
        return;
    if (QWindow* handle = window_.windowHandle())
        handle->setPosition(target_);
    else
        window_.move(target_ - QPoint(frame_.left(), frame_.top()));
}
