// Where a window's frame goes to stand on the screen: moved just enough where it fits; larger
// than the screen, its title bar on it and its fitting edge inside, even on a scaled screen.

#include "platform/desktop/stay_on_screen.h"

#include <QTest>

class StayOnScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insideArea_data();
    void insideArea();
};

void StayOnScreenTest::insideArea_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("corner");
    // The window's frame, 313 x 379 at 96 dpi; at scale 3 on 1280 x 1024 the screen is 427 x 341
    // in Qt's rounded layout pixels and the frame rounds to 305 x 352.
    // clang-format off
    QTest::newRow("fits where it stands") << QRect(369, 286, 313, 379) << QRect(0, 0, 1024, 768) << 1.0 << QPoint(369, 286);
    QTest::newRow("fits, moved just enough") << QRect(369, 286, 313, 379) << QRect(0, 0, 640, 512) << 2.0 << QPoint(327, 133);
    QTest::newRow("fits on a scaled screen: no room kept") << QRect(369, 286, 313, 379) << QRect(0, 0, 427, 400) << 3.0 << QPoint(114, 21);
    QTest::newRow("taller, scaled: top kept, one pixel clear on the right") << QRect(369, 286, 305, 352) << QRect(0, 0, 427, 341) << 3.0 << QPoint(121, 0);
    QTest::newRow("taller, not scaled: right at the edge") << QRect(369, 286, 305, 352) << QRect(0, 0, 427, 341) << 1.0 << QPoint(122, 0);
    QTest::newRow("wider, scaled: left kept, one pixel clear at the bottom") << QRect(50, 100, 500, 200) << QRect(0, 0, 427, 341) << 3.0 << QPoint(0, 100);
    QTest::newRow("wider and taller: top left kept") << QRect(369, 286, 500, 400) << QRect(0, 0, 427, 341) << 3.0 << QPoint(0, 0);
    QTest::newRow("area not at the origin") << QRect(0, 0, 305, 352) << QRect(10, 30, 427, 341) << 3.0 << QPoint(10, 30);
    // clang-format on
}

void StayOnScreenTest::insideArea()
{
    QFETCH(QRect, outer);
    QFETCH(QRect, area);
    QFETCH(qreal, ratio);
    QFETCH(QPoint, corner);
    QCOMPARE(InsideArea(outer, area, ratio), corner);
}

QTEST_MAIN(StayOnScreenTest)
#include "tst_stay_on_screen.moc"
