// Placing a window by its frame, offscreen: a window that takes its size only after it was first
// placed (a dialog whose layout settles late) goes where that size puts it.

#include "platform/frame_follower.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

// The client area centred on the primary screen, for the window's size at the time of asking.
QPoint centredFor(const QWidget& window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.center() - QPoint(window.width() / 2, window.height() / 2);
}

} // namespace

class FrameFollowerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsASizeTakenAfterThePlacement();
};

void FrameFollowerTest::followsASizeTakenAfterThePlacement()
{
    QWidget window;
    window.resize(640, 480);
    new FrameFollower(window, [&window](const QMargins&) { return centredFor(window); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.geometry().topLeft(), centredFor(window));

    window.resize(283, 113);
    QTRY_COMPARE(window.geometry().topLeft(), centredFor(window));
}

QTEST_MAIN(FrameFollowerTest)
#include "tst_frame_follower.moc"
