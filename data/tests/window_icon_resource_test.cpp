// The window's icon reaches the program through the linked resource library as a PNG with
// transparent corners around the coin.

#include "window_icon.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QTest>

class WindowIconResourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAsA32PixelImageWithItsMask()
    {
        const QImage image(QString::fromLatin1(tolmi::kWindowIconResource));
        QVERIFY2(!image.isNull(), "the resource is missing or Qt cannot read it");
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(31, 31)), 0);
        QCOMPARE(qAlpha(image.pixel(16, 16)), 255);
        // The face of the coin is the palette's yellow.
        QCOMPARE(image.pixelColor(20, 8), QColor(0xFF, 0xFF, 0x00));
    }

    void isAPngThatNeedsNoImagePlugin()
    {
        // PNG is built into Qt; an .ico would load Qt's ICO plugin at every start.
        QCOMPARE(QImageReader(QString::fromLatin1(tolmi::kWindowIconResource)).format(), QByteArray("png"));
    }

    void makesAWindowIcon()
    {
        const QIcon icon(QString::fromLatin1(tolmi::kWindowIconResource));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    }
};

QTEST_MAIN(WindowIconResourceTest)
#include "window_icon_resource_test.moc"
