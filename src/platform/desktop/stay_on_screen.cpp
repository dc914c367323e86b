/*
 * Turns a window's minimising back through an event filter and a queued restore, and separately
 * computes, by clamping each axis, where a frame should stand.
 */
#include "stay_on_screen.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

bool anotherWindowOnScreen(const QWidget& window)
{
    const auto others = QApplication::topLevelWidgets();
    return std::any_of(others.begin(), others.end(), [&window](const QWidget* other) {
        // A minimised widget still counts as visible in Qt, so both tests are needed.
        return other != &window && other->isVisible() && !other->isMinimized();
    });
}

void restore(QWidget& window)
{
    // Asked again because this runs from the event queue: by now the window may be back or another
    // one shown.
    if (!window.isMinimized() || anotherWindowOnScreen(window))
        return;
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

class Unminimiser : public QObject {
public:
    explicit Unminimiser(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && window->isMinimized() && !anotherWindowOnScreen(*window)) {
            // Restored once the window system has finished minimising it.
            QMetaObject::invokeMethod(window, [window] { restore(*window); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The window, as the filter's parent, owns it and deletes it.
void KeepOnScreenWhileAlone(QWidget& window) { new Unminimiser(window); }

QPoint InsideArea(const QRect& outer, const QRect& area, qreal devicePixelRatio)
{
    const bool fits = outer.width() <= area.width() && outer.height() <= area.height();
    const int roundingRoom = !fits && devicePixelRatio != 1.0 ? 1 : 0;
    const auto within = [roundingRoom](int start, int length, int areaStart, int areaLength) {
        // The near edge is applied last and so wins for an oversized window: start 50, length 1000
        // in an area of 0 to 800 gives min(50, -200), then 0.
        return std::max(areaStart, std::min(start, areaStart + areaLength - length - roundingRoom));
    };
    return QPoint(within(outer.x(), outer.width(), area.x(), area.width()),
                  within(outer.y(), outer.height(), area.y(), area.height()));
}
