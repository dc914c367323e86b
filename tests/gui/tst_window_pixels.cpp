// What the window's pixels show: the ground, the inks and the pay table's box, selections only
// while focused, long numbers from their start, the classic colours on any desktop palette, the
// same layout on a denser screen, and the coin icon.

#include "game_window.h"
#include "platform/sysutils.h"
#include "window/Unit1_form.h"

#include <QImage>
#include <QMap>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>

namespace {

// Counts the pixels of `image` inside `area` that are exactly `colour`.
int pixelsOf(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

// Counts the pixels of `image` inside `area` within `slack` of `colour` in each channel: the
// antialiased edges of a text blend its ink into the ground, its strokes keep it.
int pixelsNear(const QImage& image, const QRect& area, QColor colour, int slack)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) <= slack &&
                             std::abs(pixel.green() - colour.green()) <= slack &&
                             std::abs(pixel.blue() - colour.blue()) <= slack
                         ? 1
                         : 0;
        }
    return count;
}

const QColor kTeal(0, 128, 128), kOlive(128, 128, 0), kRed(255, 0, 0), kPurple(128, 0, 128), kNavy(0, 0, 128);

} // namespace

class WindowPixelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectionIsHiddenWithoutFocus();
    void everyControlShowsItsDescribedGroundAndInk();
    void pixelsShowTheGroundInksAndBox();
    void panelCaptionNeverShows();
    void memoShowsWhatTheOtherMemoStopsCovering();
    void longNumbersShowFromTheirFirstCharacter();
    void desktopPaletteChangesNoColour();
    void deviceScaleKeepsTheLayout();
    void windowIconIsTheCoin();
};

void WindowPixelsTest::selectionIsHiddenWithoutFocus()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const QColor highlight = window.Edit1->palette().color(QPalette::Active, QPalette::Highlight);
    window.Edit1->setFocus(Qt::TabFocusReason);
    QVERIFY(window.Edit1->hasSelectedText());
    QVERIFY(pixelsOf(window.Edit1->grab().toImage(), window.Edit1->rect(), highlight) > 100);

    // Another window takes the activation: the selection stays, unseen.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!window.isActiveWindow());
    QVERIFY(window.Edit1->hasSelectedText());
    const QImage edit = window.Edit1->grab().toImage();
    QCOMPARE(pixelsOf(edit, edit.rect(), highlight), 0);
    QVERIFY(pixelsOf(edit, edit.rect(), kRed) > 50);

    // A memo's selection once the focus has moved on.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Memo1->setFocus(Qt::TabFocusReason);
    window.Memo1->selectAll();
    QVERIFY(pixelsOf(window.Memo1->grab().toImage(), window.Memo1->rect(), highlight) > 100);
    window.Button2->setFocus(Qt::TabFocusReason);
    QCOMPARE(pixelsOf(window.Memo1->grab().toImage(), window.Memo1->rect(), highlight), 0);
}

void WindowPixelsTest::everyControlShowsItsDescribedGroundAndInk()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const FormDescription& form = chisDescription();
    const QImage image = window.grab().toImage();
    QMap<QString, QRect> areas; // where each control was drawn with its text: labels fit their text
    for (const ControlDescription& spec : form.controls)
        areas.insert(Utf8Text(spec.name), window.findChild<QWidget*>(Utf8Text(spec.name))->geometry());
    // The same window with every text emptied: what the ink added is what the texts drew, not an
    // edge or a focus frame of the same colour.
    for (TLabel* label : window.findChildren<TLabel*>())
        label->SetCaption(QString());
    for (TEdit* edit : window.findChildren<TEdit*>())
        edit->SetText(QString());
    for (TMemo* memo : window.findChildren<TMemo*>())
        memo->SetLines({});
    for (TButton* button : window.findChildren<TButton*>())
        button->SetCaption(QString());
    const QImage withoutTexts = window.grab().toImage();

    // The colours of the window system's look are the classic ones, whatever the desktop's.
    const QPalette classic = QApplication::style()->standardPalette();
    for (const ControlDescription& spec : form.controls) {
        if (!spec.options.visible)
            continue;
        const QString name = Utf8Text(spec.name);
        const QRect area = areas.value(name);
        // The ground fills most of what is not text or edge, even where a later control lies over it.
        const QColor ground = spec.color.resolve(classic);
        const int groundPixels = pixelsOf(image, area, ground);
        QVERIFY2(groundPixels * 4 >= area.width() * area.height(),
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels are %4")
                                .arg(name)
                                .arg(groundPixels)
                                .arg(area.width() * area.height())
                                .arg(ground.name())));
        // Every text that shows is drawn in its font's colour; the panel's caption never shows.
        if (spec.text.empty() || spec.kind == ControlKind::Panel)
            continue;
        const QColor ink = (spec.font ? *spec.font : *form.font).color.resolve(classic);
        const int inkPixels = pixelsNear(image, area, ink, 48) - pixelsNear(withoutTexts, area, ink, 48);
        QVERIFY2(
            inkPixels >= 20,
            qPrintable(QStringLiteral("%1: its text drew %2 pixels of %3").arg(name).arg(inkPixels).arg(ink.name())));
    }
}

void WindowPixelsTest::pixelsShowTheGroundInksAndBox()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const QImage image = window.grab().toImage();
    QCOMPARE(image.size(), QSize(305, 345));

    for (const QPoint point : {QPoint(2, 2), QPoint(20, 300), QPoint(180, 250), QPoint(302, 342), QPoint(150, 120)})
        QCOMPARE(image.pixelColor(point), kTeal);
    QVERIFY(pixelsOf(image, window.Edit1->geometry(), kRed) > 50);
    QVERIFY(pixelsOf(image, window.Edit3->geometry(), kPurple) > 30);
    QVERIFY(pixelsOf(image, window.Memo1->geometry(), kNavy) > 100);
    QVERIFY(pixelsOf(image, window.Memo2->geometry(), kNavy) > 100);
    QVERIFY(pixelsOf(image, window.Label2->geometry(), Qt::white) > 30);
    // Black text, antialiased: count the dark pixels.
    int dark = 0;
    const QRect message = window.Label1->geometry().adjusted(0, 1, 0, 0); // below Edit3's last row
    for (int y = message.top(); y <= message.bottom(); ++y)
        for (int x = message.left(); x <= message.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 40 ? 1 : 0;
    QVERIFY(dark > 20);
    // The ring of the pay table box: sunken edge, raised bevel, then olive around the memos.
    const QRect panel = window.Panel1->geometry();
    QCOMPARE(image.pixelColor(panel.left() + 4, panel.top() + 4), kOlive);
    QCOMPARE(image.pixelColor(panel.right() - 4, panel.bottom() - 4), kOlive);
    QVERIFY(image.pixelColor(panel.left(), panel.center().y()) != kOlive);
    QVERIFY(image.pixelColor(panel.left() + 2, panel.center().y()) != kOlive);
    QVERIFY(pixelsOf(image, window.Memo1->geometry(), kOlive) > 1000);
}

// Memo1 leaves unpainted its right edge, which Memo2 covers; once Memo2 is hidden, or moved off
// it, that edge shows Memo1's own text, and covered again it shows Memo2's ground.
void WindowPixelsTest::memoShowsWhatTheOtherMemoStopsCovering()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    window.Memo1->SetLines({QStringLiteral("88888888"), QStringLiteral("88888888")});
    window.Memo2->SetLines({});
    const QRect edge = window.Memo1->geometry().intersected(window.Memo2->geometry());
    QCOMPARE(edge.width(), 6);
    QCOMPARE(pixelsNear(window.grab().toImage(), edge, kNavy, 40), 0);
    window.Memo2->hide();
    QVERIFY(pixelsNear(window.grab().toImage(), edge, kNavy, 40) > 10);
    window.Memo2->show();
    QCOMPARE(pixelsNear(window.grab().toImage(), edge, kNavy, 40), 0);
    window.Memo2->move(window.Memo2->pos() + QPoint(6, 0));
    QVERIFY(pixelsNear(window.grab().toImage(), edge, kNavy, 40) > 10);
}

void WindowPixelsTest::panelCaptionNeverShows()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const QImage withCaption = window.grab().toImage();
    window.Panel1->SetCaption(QString());
    const QImage withoutCaption = window.grab().toImage();
    QCOMPARE(withCaption, withoutCaption);
}

void WindowPixelsTest::longNumbersShowFromTheirFirstCharacter()
{
    // The smallest stake opens with -429496730 coins: far wider than the coin field.
    GameWindow game(QStringLiteral("-2147483648"));
    Tchis& window = game.window();
    QCOMPARE(window.Edit3->Text(), QStringLiteral("-429496730"));
    QCOMPARE(window.Edit3->size(), QSize(33, 41));
    QCOMPARE(window.Edit3->cursorPosition(), 0);
    // The minus sign and the first digit show at the field's left edge.
    const QImage image = window.grab().toImage();
    QVERIFY(pixelsOf(image, QRect(88, 152, 12, 41), kPurple) > 5);
}

void WindowPixelsTest::desktopPaletteChangesNoColour()
{
    // A dark desktop theme hands Qt a palette like this one before the game starts.
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(20, 20, 30));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    QApplication::setPalette(dark);

    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const QPalette classic = QApplication::style()->standardPalette();
    const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(proxy != nullptr);
    QCOMPARE(proxy->baseStyle()->name().toLower(), QStringLiteral("windows"));
    const QImage image = window.grab().toImage();
    QCOMPARE(image.pixelColor(10, 300), kTeal);
    QCOMPARE(image.pixelColor(window.Edit1->geometry().topLeft() + QPoint(4, 4)), classic.color(QPalette::Base));
    QCOMPARE(image.pixelColor(window.Button1->geometry().topLeft() + QPoint(4, 4)), classic.color(QPalette::Button));
    QCOMPARE(window.Button1->palette().color(QPalette::ButtonText), QColor(Qt::black));
    QVERIFY(pixelsOf(image, window.Edit1->geometry(), kRed) > 50);
}

void WindowPixelsTest::deviceScaleKeepsTheLayout()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const qreal ratio = window.devicePixelRatioF();
    if (ratio == 1.0)
        QSKIP("needs a scaled screen: this function runs again under QT_SCALE_FACTOR=2");
    // The layout stays in logical pixels; the screen draws it with more device pixels.
    QCOMPARE(window.size(), QSize(305, 345));
    QCOMPARE(window.Edit3->geometry(), QRect(88, 152, 33, 41));
    const QImage image = window.grab().toImage();
    QCOMPARE(image.size(), QSize(qRound(305 * ratio), qRound(345 * ratio)));
    QCOMPARE(image.pixelColor(qRound(10 * ratio), qRound(300 * ratio)), kTeal);
    const QRect display(window.Edit1->pos() * ratio, window.Edit1->size() * ratio);
    QVERIFY(pixelsOf(image, display, kRed) > 200);
    // The edges are whole pixels of the layout: no ground between an edge and the fill.
    const QRect box(window.Panel1->pos() * ratio, window.Panel1->size() * ratio);
    QCOMPARE(pixelsOf(image, display, kTeal), 0);
    QCOMPARE(pixelsOf(image, box, kTeal), 0);
}

void WindowPixelsTest::windowIconIsTheCoin()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the window shows the icon resource MAINICON, set through Windows: the Wine leg reads it");
#endif
    GameWindow game(QStringLiteral("100"));
    const QImage icon = game.window().windowIcon().pixmap(QSize(32, 32)).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    // A round coin cut out of its square: clear corners, a gold face.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(31, 31)), 0);
    QCOMPARE(icon.pixelColor(20, 8), QColor(0xFF, 0xFF, 0x00));
}

QTEST_MAIN(WindowPixelsTest)
#include "tst_window_pixels.moc"
