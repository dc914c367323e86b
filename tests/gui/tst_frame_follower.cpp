// Placing a window by its frame, offscreen: a window that takes its size only after it was first
// placed (a dialog whose layout settles late) goes where that size puts it, and a late report of
// an earlier placement is not taken for the player's move.

#include "platform/desktop/frame_follower.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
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
    void takesALateReportOfAnEarlierPlaceForItsOwn_data();
    void takesALateReportOfAnEarlierPlaceForItsOwn();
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

void FrameFollowerTest::takesALateReportOfAnEarlierPlaceForItsOwn_data()
{
    QTest::addColumn<bool>("placeBeforeTheFirstPlacement");
    QTest::newRow("where an earlier placement put it") << false;
    QTest::newRow("where it stood before it was first placed") << true;
}

void FrameFollowerTest::takesALateReportOfAnEarlierPlaceForItsOwn()
{
#ifdef _WIN32
    // Windows reports each move as it is made, in order. (Under Wine the reports come through X,
    // late or not, in an order of Wine's own: a case of neither system.)
    QSKIP("late reports of a move are an X window system's");
#endif
    QFETCH(bool, placeBeforeTheFirstPlacement);
    const QPoint beforePlacement(10, 10);
    QWidget window;
    window.setGeometry(QRect(beforePlacement, QSize(640, 480)));
    new FrameFollower(window, [&window](const QMargins&) { return centredFor(window); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.geometry().topLeft(), centredFor(window));
    const QPoint earlier = placeBeforeTheFirstPlacement ? beforePlacement : centredFor(window);
    window.resize(283, 113);
    const QPoint latest = centredFor(window);
    QTRY_COMPARE(window.geometry().topLeft(), latest);

    // Under X a report of the window at an earlier place can come in after the latest one.
    QSignalSpy reports(window.windowHandle(), &QWindow::xChanged);
    window.windowHandle()->setPosition(earlier);
    QTRY_VERIFY(!reports.isEmpty());
    QTRY_COMPARE(window.geometry().topLeft(), latest);

    // Anywhere else it stays where it was put.
    const QPoint elsewhere = latest + QPoint(37, 21);
    window.windowHandle()->setPosition(elsewhere);
    QTRY_COMPARE(window.geometry().topLeft(), elsewhere);
    QCoreApplication::processEvents();
    QCOMPARE(window.geometry().topLeft(), elsewhere);
}

QTEST_MAIN(FrameFollowerTest)
#include "tst_frame_follower.moc"
