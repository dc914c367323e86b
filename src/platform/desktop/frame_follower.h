#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

class QWidget;

// Places a top-level window by its frame. The window manager tells the frame's size only after
// the window is mapped, in a property of its own that comes with no event of Qt's, and may tell
// another one later; so whenever the frame arrives or changes, or the window's size does, the
// window goes where `placement` puts its client area for that frame, however long the window
// manager takes. Once the player has moved the window it stays where the player put it.
class FrameFollower : public QObject, private QAbstractNativeEventFilter {
public:
    // The client area's top-left corner on the screen, for the frame given.
    using Placement = std::function<QPoint(const QMargins& frame)>;

    FrameFollower(QWidget& window, Placement placement);
    ~FrameFollower() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void follow();
    void place();
    void remember(const QPoint& place);

    QWidget& window_;
    Placement placement_;
    QMargins frame_; // the frame the window was last placed for
    QSize size_;     // and its size then
    QPoint target_;  // where that put the client area
    // Places the window stood at or was sent to before the latest, latest last: under load their
    // reports can come in after the report of the latest.
    static constexpr std::size_t kEarlierPlacesKept = 8;
    std::vector<QPoint> earlierPlaces_;
    bool placed_ = false;
    bool arrived_ = false; // the window has stood at the target since
    bool movedByPlayer_ = false;
};
