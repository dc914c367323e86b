/*
 * Undoes the minimising of a window when no other top-level window is visible and unminimised. The
 * event filter only queues the restore, which tests both conditions again because they may have
 * changed before the event loop runs it.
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
        // Qt still reports a minimised window as visible, so that state is tested separately.
        return other != &window && other->isVisible() && !other->isMinimized() && other->windowType() != Qt::Desktop;
    });
}

void restore(QWidget& window)
{
    if (!window.isMinimized() || anotherWindowOnScreen(window))
        return;
    // Clears the minimised bit alone, so a maximised window comes back maximised.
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
        // The window is also the queued call's context: if it is destroyed first, the call is
        // dropped.
        if (event->type() == QEvent::WindowStateChange && window->isMinimized() && !anotherWindowOnScreen(*window)) {
            // Restored once the window system has finished minimising it.
            QMetaObject::invokeMethod(window, [window] { restore(*window); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void KeepOnScreenWhileAlone(QWidget& window) { new Unminimiser(window); }
