// The window as its description draws it: every control where, how big, in which colours and
// fonts, in which order; the fixed client area; and what the pixels show.

#include "game_window.h"
#include "core/pay_table.h"
#include "platform/font_substitutes.h"
#include "platform/sysutils.h"
#include "support/scripted_source.h"
#include "window/Unit1_form.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QProxyStyle>
#include <QTextBlock>
#include <QStyle>
#include <QTest>

namespace {

// The palette roles that each kind paints its ground and its ink with.
QPalette::ColorRole groundRole(ControlKind kind)
{
    // A control is judged by the palette entry it really draws with. Edit and memo fields fill
    // with Base, while labels and panels fall through to Window. A new kind that paints with
    // another role needs its own case here, or the colour check would read an entry the control
    // does not use.
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::Memo:
        return QPalette::Base;
    case ControlKind::Button:
        return QPalette::Button;
    default:
        return QPalette::Window;
    }
}

// Must pair with groundRole kind for kind: a field that fills with Base writes with Text, and a
// button that fills with Button writes with ButtonText.
QPalette::ColorRole inkRole(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::Memo:
        return QPalette::Text;
    case ControlKind::Button:
        return QPalette::ButtonText;
    default:
        return QPalette::WindowText;
    }
}

// Tries each control class in turn and gives an empty string for any other widget. A memo's lines
// come back joined by '\n', so the described text must separate its lines the same way to compare
// equal.
QString controlText(QWidget* widget)
{
    if (auto* label = dynamic_cast<TLabel*>(widget))
        return label->Caption();
    if (auto* edit = dynamic_cast<TEdit*>(widget))
        return edit->Text();
    if (auto* memo = dynamic_cast<TMemo*>(widget))
        return memo->toPlainText();
    if (auto* panel = dynamic_cast<TPanel*>(widget))
        return panel->Caption();
    if (auto* button = dynamic_cast<TButton*>(widget))
        return button->Caption();
    return {};
}

// Tests the class that was really built, not the object name, so a control created under the right
// name but as another kind is caught.
bool kindMatches(QWidget* widget, ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
        return dynamic_cast<TLabel*>(widget) != nullptr;
    case ControlKind::Edit:
        return dynamic_cast<TEdit*>(widget) != nullptr;
    case ControlKind::Memo:
        return dynamic_cast<TMemo*>(widget) != nullptr;
    case ControlKind::Panel:
        return dynamic_cast<TPanel*>(widget) != nullptr;
    case ControlKind::Button:
        return dynamic_cast<TButton*>(widget) != nullptr;
    }
    // Reached only by a value that is none of the listed kinds. With no default label above, a
    // compiler can warn when a new kind is left out of the switch.
    return false;
}

// Counts the pixels of `image` inside `area` that are exactly `colour`.
int pixelsOf(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=.
    // QRect(88, 152, 12, 41) covers x 88 to 99 and y 152 to 192, which is 492 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    // Pixels blended by antialiasing match neither ink nor ground, so callers ask for a modest
    // minimum of exact ink pixels rather than a full count.
    return count;
}

const QColor kTeal(0, 128, 128), kOlive(128, 128, 0), kRed(255, 0, 0), kPurple(128, 0, 128), kNavy(0, 0, 128);

} // namespace

// Qt Test runs these slots in the order declared, and the functions that need a window build their
// own GameWindow, so scripted throws and edited texts do not carry over. The slot ending in _data
// is not a test itself: it fills the rows for the function of the same name without the suffix.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standInFontsAreInstalled();
    void standInsTakeTheLargestSizeWithinTheDesignedLineHeight_data();
    void standInsTakeTheLargestSizeWithinTheDesignedLineHeight();
    void memoLinesAdvanceByTheFontsHeight();
    void gameEndLeavesNoControlFocused();
    void selectionIsHiddenWithoutFocus();
    void everyControlIsBuiltAsDescribed();
    void fittedSizesFollowTheFonts();
    void stackingFollowsTheDescription();
    void clientAreaStaysFixed();
    void pixelsShowTheGroundInksAndBox();
    void panelCaptionNeverShows();
    void messageLineTakesTheSizeOfEachMessage();
    void printedPayTableIsTheGamesPayTable();
    void memosCanBeEditedWithoutTouchingTheGame();
    void tabOrderAndFocus();
    void escAndEnterOutsideButtonsDoNothing();
    void longNumbersShowFromTheirFirstCharacter();
    void desktopPaletteChangesNoColour();
    void deviceScaleKeepsTheLayout();
    void windowIconIsTheCoin();
};

void WindowLayoutTest::standInFontsAreInstalled()
{
    // Without these faces the window still comes up, in fontconfig's nearest face, but its
    // fitted sizes change: say which package is missing.
    for (const FontSubstitute& substitute : kFontSubstitutes) {
        const QString family = FamilyFor(substitute.named);
        // QFont accepts the name of a family that is not installed. Only QFontInfo, which reports
        // the face actually matched, reveals that another one was taken.
        QFont font(family);
        font.setPixelSize(19);
        font.setBold(true);
        // Qt names the foundry as well ("P052 [UKWN]") where copies of a face differ.
        const QString got = QFontInfo(font).family();
        QVERIFY2(got == family, qPrintable(QStringLiteral("%1 stands in for %2 but Qt gave %3: install the Debian package %4")
                                               .arg(family, Utf8Text(substitute.named), got, Utf8Text(substitute.debianPackage))));
    }
}

void WindowLayoutTest::standInsTakeTheLargestSizeWithinTheDesignedLineHeight_data()
{
    // Names and types here must match the QFETCH lines of the test, which looks each column up by
    // name.
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("lineHeight"); // the named face's, from the design
    QTest::addColumn<int>("standIn");    // the pixel size measured for the stand-in
    QTest::newRow("window font") << "MS Sans Serif" << 11 << false << 13 << 11;
    QTest::newRow("button font") << "MS Sans Serif" << 11 << true << 13 << 11;
    QTest::newRow("caption font") << "MS Sans Serif" << 13 << false << 15 << 13;
    QTest::newRow("roll font") << "Palatino Linotype" << 32 << true << 44 << 31;
    QTest::newRow("coin font") << "Palatino Linotype" << 24 << true << 33 << 23;
    QTest::newRow("pay table font") << "Palatino Linotype" << 19 << true << 26 << 18;
    // A size the design does not show: in proportion to the nearest one (1.375 x 40 = 55).
    QTest::newRow("scaled roll font") << "Palatino Linotype" << 40 << true << 55 << 38;
}

void WindowLayoutTest::standInsTakeTheLargestSizeWithinTheDesignedLineHeight()
{
    QFETCH(QString, face);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(int, lineHeight);
    QFETCH(int, standIn);
    // Owns the bytes that the string_view in spec points to. It must live as long as spec, which
    // is used again for the second FontFor call at the end.
    const QByteArray name = face.toUtf8();
    // The description needs a colour as well; none of the checks below look at it.
    const FontDescription spec{std::string_view(name.constData(), static_cast<std::size_t>(name.size())), pixels, bold,
                        clBlack};
    const QFont font = FontFor(spec);
    QCOMPARE(font.pixelSize(), standIn);
    QCOMPARE(font.bold(), bold);
    // The rule itself: the largest size whose line height is within the designed one.
    QVERIFY(QFontMetrics(font).height() <= lineHeight);
    QFont larger = font;
    larger.setPixelSize(standIn + 1);
    QVERIFY(QFontMetrics(larger).height() > lineHeight);
    // Asked again, the same font.
    QCOMPARE(FontFor(spec), font);
}

void WindowLayoutTest::memoLinesAdvanceByTheFontsHeight()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    for (TMemo* memo : {window.Memo1, window.Memo2}) {
        // Measured from the memo's own font, then pinned to 25, so the test fails both when the
        // lines drift from the font and when the font itself changes.
        const int height = QFontMetrics(memo->font()).height();
        QCOMPARE(height, 25);
        QTextDocument* document = memo->document();
        QCOMPARE(document->blockCount(), 8);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QCOMPARE(document->documentLayout()->blockBoundingRect(block).top(),
                     static_cast<qreal>(block.blockNumber() * height));
    }
    // Seven whole lines in the memo's 185 pixels and the top of the eighth.
    QVERIFY(7 * 25 <= window.Memo1->height() && window.Memo1->height() < 8 * 25);
    // A line the player adds advances the same way.
    window.Memo1->setFocus(Qt::TabFocusReason);
    // Return pressed at the very end adds a ninth line. With the cursor elsewhere it would split
    // an existing line, and "999" would not land in the last block.
    window.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    QTest::keyClicks(window.Memo1, QStringLiteral("999"));
    QTextDocument* document = window.Memo1->document();
    QCOMPARE(document->blockCount(), 9);
    QCOMPARE(document->documentLayout()->blockBoundingRect(document->lastBlock()).top(), 8 * 25.0);
    // Emptied and typed anew, or lines pasted in: the same advance.
    QTest::keyClick(window.Memo1, Qt::Key_A, Qt::ControlModifier);
    // Deleting everything leaves one empty block, so this tries whether the line height survives
    // the loss of all the formatted text.
    QTest::keyClick(window.Memo1, Qt::Key_Delete);
    QTest::keyClicks(window.Memo1, QStringLiteral("1"));
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    // After "1" and Return the document holds two blocks, the second empty. The pasted "2" fills
    // that one, and "3" and "4" add two more, which makes the four counted next.
    window.Memo1->insertPlainText(QStringLiteral("2\n3\n4"));
    QCOMPARE(document->blockCount(), 4);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        QCOMPARE(document->documentLayout()->blockBoundingRect(block).top(), block.blockNumber() * 25.0);
}

void WindowLayoutTest::gameEndLeavesNoControlFocused()
{
    // The throw button can be worked by key or by mouse, and the end of the game must leave the
    // same focus state either way. Script and window are built afresh in each pass.
    for (const bool byKeyboard : {true, false}) {
        ScriptedSource script;
        script.thenThrow(digit::k333, 1, 14);
        // The game gets its own copy of the script. A stake of 5 leaves a single coin, so this one
        // losing throw ends the game and disables the button.
        GameWindow game(QStringLiteral("5"), std::make_unique<ScriptedSource>(script));
        Tchis& window = game.window();
        // Without the focus on the button at the start, the check for no focus after the throw
        // would prove nothing.
        QCOMPARE(QApplication::focusWidget(), window.Button1);
        if (byKeyboard)
            QTest::keyClick(window.Button1, Qt::Key_Return);
        else
            QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(!window.Button1->isEnabled());
        // Qt by itself hands the focus of a disabled widget to the next one in the tab chain, here
        // Edit1, whose text would then be selected. Both this check and the next rule that out.
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QVERIFY(!window.Edit1->hasSelectedText());
        // Enter and space reach the window and do nothing; the first Tab enters the number display.
        const QString roll = window.Edit1->Text();
        // Sent to the window itself because no control holds the focus to receive it.
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(window.Edit1->Text(), roll);
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.Edit1);
    }
}

void WindowLayoutTest::selectionIsHiddenWithoutFocus()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    // The colour of an active selection, read once and used as the mark to look for in the
    // pictures below.
    const QColor highlight = window.Edit1->palette().color(QPalette::Active, QPalette::Highlight);
    // The reason matters: a line edit selects its whole text when entered by Tab, but not for
    // every other focus reason.
    window.Edit1->setFocus(Qt::TabFocusReason);
    QVERIFY(window.Edit1->hasSelectedText());
    QVERIFY(pixelsOf(window.Edit1->grab().toImage(), window.Edit1->rect(), highlight) > 100);

    // Another window takes the activation: the selection stays, unseen.
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation comes from the window system after the call returns, so the picture must wait for
    // it. Otherwise the field could still be drawn as active.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!window.isActiveWindow());
    // The text must still be selected here, so that the missing highlight is a matter of drawing
    // and not of a lost selection.
    QVERIFY(window.Edit1->hasSelectedText());
    const QImage edit = window.Edit1->grab().toImage();
    QCOMPARE(pixelsOf(edit, edit.rect(), highlight), 0);
    // Red strokes show that the text is drawn in its own ink again. An empty field would also have
    // no highlight pixels.
    QVERIFY(pixelsOf(edit, edit.rect(), kRed) > 50);

    // A memo's selection once the focus has moved on.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Memo1->setFocus(Qt::TabFocusReason);
    // Tab focus alone does not select a memo's text as it does a line edit's, so the selection is
    // made explicitly.
    window.Memo1->selectAll();
    QVERIFY(pixelsOf(window.Memo1->grab().toImage(), window.Memo1->rect(), highlight) > 100);
    // Here the focus moves within the active window, unlike the case above where the whole window
    // lost its activation.
    window.Button2->setFocus(Qt::TabFocusReason);
    QCOMPARE(pixelsOf(window.Memo1->grab().toImage(), window.Memo1->rect(), highlight), 0);
}

void WindowLayoutTest::everyControlIsBuiltAsDescribed()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const FormDescription& form = chisDescription();

    QCOMPARE(window.windowTitle(), QStringLiteral("Tolmi v1.0"));
    // The described positions and sizes are compared unscaled below, which holds only at a ratio
    // of 1.
    QCOMPARE(window.ScaleRatio(), 1.0);
    QCOMPARE(QFontMetrics(window.font()).height(), form.textHeight);
    QCOMPARE(window.pos(), QPoint(form.left, form.top));

    // Opening the game writes new texts into these fields, Edit1 showing 777 for one, so their
    // described texts are not compared.
    const QStringList changedByOpening{QStringLiteral("Edit1"), QStringLiteral("Edit2"), QStringLiteral("Edit3")};
    for (const ControlDescription& spec : form.controls) {
        const QString name = Utf8Text(spec.name);
        auto* widget = window.findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        // Positions in the description count from the window. A memo built as a child of the
        // panel, though drawn over it, would have a pos() relative to the panel.
        QVERIFY2(widget->parentWidget() == &window, qPrintable(name));
        QVERIFY2(kindMatches(widget, spec.kind), qPrintable(name));
        QCOMPARE(widget->pos(), QPoint(spec.left, spec.top));
        // isVisibleTo asks whether the control would show if the window did, so the answer does
        // not hang on the window's own state.
        QCOMPARE(widget->isVisibleTo(&window), spec.options.visible);

        // A control without a font of its own takes the form's, so form.font must be set whenever
        // any control leaves its own out.
        const FontDescription& font = spec.font ? *spec.font : *form.font;
        QCOMPARE(widget->font().pixelSize(), FontFor(font).pixelSize());
        QCOMPARE(widget->font().bold(), font.bold);
        QCOMPARE(widget->palette().color(QPalette::Active, groundRole(spec.kind)), spec.color.resolve(widget->palette()));
        QCOMPARE(widget->palette().color(QPalette::Active, inkRole(spec.kind)), font.color.resolve(widget->palette()));

        if (!changedByOpening.contains(name))
            QCOMPARE(controlText(widget), Utf8Text(spec.text));
        // Auto-sized labels and single-bordered edits take their size from the font in use, not
        // from the description. fittedSizesFollowTheFonts checks those.
        const bool fitsItself = (spec.kind == ControlKind::Label && spec.options.autoSize) ||
                                (spec.kind == ControlKind::Edit && spec.options.border == BorderStyle::Single);
        if (!fitsItself)
            QCOMPARE(widget->size(), QSize(spec.width, spec.height));
        // Labels are left out even when they carry a tab order, since they must never take the
        // focus.
        QCOMPARE(widget->focusPolicy() != Qt::NoFocus, spec.tabOrder != kNoTabStop && spec.kind != ControlKind::Label);
    }
    QCOMPARE(window.Edit3->cursor().shape(), Qt::ForbiddenCursor);
    // The other fields keep their kind's text cursor.
    QCOMPARE(window.Edit1->cursor().shape(), Qt::IBeamCursor);
    // A text edit shows its mouse cursor on the viewport, the inner widget that lies under the
    // pointer, so that is where it is read.
    QCOMPARE(window.Memo1->viewport()->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(window.Edit1->isReadOnly());
    QVERIFY(window.Edit3->isReadOnly());
    QVERIFY(!window.Edit3->hasFrame());
    QVERIFY(window.Edit1->hasFrame());
    QVERIFY(!window.Memo1->isReadOnly());
    QVERIFY(!window.Button1->isDefault() && !window.Button1->autoDefault());
}

void WindowLayoutTest::fittedSizesFollowTheFonts()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    // An auto-sized label is exactly as wide as its caption's advance and one line high, with no
    // margin.
    for (TLabel* label : {window.Label1, window.Label2, window.Label4}) {
        const QFontMetrics metrics(label->font());
        QCOMPARE(label->size(), QSize(metrics.horizontalAdvance(label->Caption()), metrics.height()));
    }
    // Label3 keeps a fixed size, the whole 305 by 345 client area.
    QCOMPARE(window.Label3->size(), QSize(305, 345));
    // A bordered edit is its font's line height plus 8 pixels. The roll font's 44 gives 52 for
    // Edit1, and the window font's 13 gives 21 for Edit2.
    for (TEdit* edit : {window.Edit1, window.Edit2})
        QCOMPARE(edit->height(), QFontMetrics(edit->font()).height() + 8);
    // The stand-in faces give the designed heights.
    QCOMPARE(window.Edit1->height(), 52);
    QCOMPARE(window.Edit2->height(), 21);
    QCOMPARE(window.Label2->height(), 15);
    // The caption over the coins shows whole, clear of the pay table's box.
    QVERIFY(window.Label2->geometry().right() < window.Panel1->geometry().left());
    // Edit3 has no frame, so it keeps its described size instead of being fitted to its font.
    QCOMPARE(window.Edit3->size(), QSize(33, 41));
}

void WindowLayoutTest::stackingFollowsTheDescription()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    QStringList order;
    // Unnamed children are passed over, so only controls with a described name are compared.
    for (QObject* child : window.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->objectName().isEmpty())
            order << widget->objectName();
    }
    QStringList described;
    for (const ControlDescription& spec : chisDescription().controls)
        described << Utf8Text(spec.name);
    // Qt stacks children in the order of its child list: later ones lie above.
    QCOMPARE(order, described);
    // childAt returns the innermost widget, which for a memo is its viewport. The loop climbs to
    // the direct child of the window so that it can be compared with the control itself.
    const auto topmostAt = [&window](int x, int y) {
        QWidget* child = window.childAt(x, y);
        while (child != nullptr && child->parentWidget() != &window)
            child = child->parentWidget();
        return child;
    };
    QCOMPARE(topmostAt(245, 100), window.Memo2); // Memo2 over the right 6 pixels of Memo1
    QCOMPARE(topmostAt(242, 100), window.Memo1);
    // Edit3 starts at y 152 and is 41 high, so its last row is 192, the very row where Label1
    // begins.
    QCOMPARE(topmostAt(100, 192), window.Edit3); // Edit3's last row over Label1's first
    QCOMPARE(topmostAt(248, 108), window.Memo2); // the memos over the panel's caption
}

void WindowLayoutTest::clientAreaStaysFixed()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    QCOMPARE(window.size(), QSize(305, 345));
    window.resize(600, 500);
    window.showMaximized();
    // Gives the window system time to answer both requests. Checked at once, a size change still
    // on its way would be missed.
    QTest::qWait(20);
    QCOMPARE(window.size(), QSize(305, 345));
    QCOMPARE(window.Edit3->geometry(), QRect(88, 152, 33, 41));
    QCOMPARE(window.Button2->geometry(), QRect(216, 312, 75, 25));
}

void WindowLayoutTest::pixelsShowTheGroundInksAndBox()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const QImage image = window.grab().toImage();
    QCOMPARE(image.size(), QSize(305, 345));

    // Points clear of the texts, fields and buttons, two of them near opposite corners; the last
    // pixel of the window is (304, 344).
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
    // Four pixels in from two opposite corners lies past both edges, so the panel's own fill must
    // show. Offsets 0 and 2 on the left side, checked below, fall on the edges and must differ
    // from it.
    QCOMPARE(image.pixelColor(panel.left() + 4, panel.top() + 4), kOlive);
    QCOMPARE(image.pixelColor(panel.right() - 4, panel.bottom() - 4), kOlive);
    QVERIFY(image.pixelColor(panel.left(), panel.center().y()) != kOlive);
    QVERIFY(image.pixelColor(panel.left() + 2, panel.center().y()) != kOlive);
    // Olive must be the ground of the memo too: more than 1000 of its 41 x 185 = 7585 pixels, a
    // bound that leaves room for text, edges and the strip under Memo2.
    QVERIFY(pixelsOf(image, window.Memo1->geometry().adjusted(0, 0, 0, 0), kOlive) > 1000);
}

void WindowLayoutTest::panelCaptionNeverShows()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    // Both pictures come from one window and only the caption changes between them, so any pixel
    // of it that showed would make them differ.
    const QImage withCaption = window.grab().toImage();
    window.Panel1->SetCaption(QString());
    const QImage withoutCaption = window.grab().toImage();
    QCOMPARE(withCaption, withoutCaption);
}

void WindowLayoutTest::messageLineTakesTheSizeOfEachMessage()
{
    ScriptedSource script;
    // One winning and one losing throw, used up in this order by the two clicks below.
    script.thenThrow(digit::k888, 0, 24).thenThrow(digit::k333, 3, 63);
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();
    const QFontMetrics metrics(window.Label1->font());

    QStringList seen;
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        // The label must be refitted after each message. Its left edge stays at x 48, so a change
        // of length moves only its right end.
        QCOMPARE(window.Label1->width(), metrics.horizontalAdvance(window.Label1->Caption()));
        QCOMPARE(window.Label1->pos(), QPoint(48, 192));
        seen << window.Label1->Caption();
    }
    QCOMPARE(seen, QStringList({QStringLiteral("Ты выйграл 40 монет!"), QStringLiteral("Ты ничего не выйграл!")}));
    QCOMPARE(window.size(), QSize(305, 345));
}

void WindowLayoutTest::printedPayTableIsTheGamesPayTable()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    QStringList triples, multipliers;
    // The expected lines are built from the table the game pays by, row by row in its order. A
    // change to either side alone, or a swapped row, fails here.
    for (const tolmi::PayRow& row : tolmi::kPayTable) {
        triples << QString::number(row.triple);
        multipliers << QStringLiteral("x %1").arg(row.coinsWon);
    }
    QCOMPARE(window.Memo1->Lines(), triples);
    QCOMPARE(window.Memo2->Lines(), multipliers);
}

void WindowLayoutTest::memosCanBeEditedWithoutTouchingTheGame()
{
    ScriptedSource script;
    script.thenThrow(digit::k777, 0, 24);
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();

    window.Memo2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.Memo2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.Memo2, Qt::Key_Delete);
    QCOMPARE(window.Memo2->toPlainText(), QString());
    // The keys go straight to Memo1 although Memo2 has the focus, because Qt Test delivers them to
    // the widget it is given.
    QTest::keyClicks(window.Memo1, QStringLiteral("x 1000"));
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    QVERIFY(window.Memo1->toPlainText().contains(u'\n'));
    // Twelve steps down are more than the lines in the memo, so the cursor reaches the last line
    // and the text scrolls if it can. The size check at the end shows that the memo did not grow.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(window.Memo1, Qt::Key_Down);

    QTest::mouseClick(window.Button1, Qt::LeftButton);
    // The win is still 30 although Memo2 is empty and Memo1 altered: the payout does not come from
    // the printed texts. The coins fit one for each 5 staked and one paid per throw: 20 - 1 + 30 =
    // 49.
    QCOMPARE(window.Label1->Caption(), QStringLiteral("Ты выйграл 30 монет!"));
    QCOMPARE(window.Edit3->Text(), QStringLiteral("49"));
    QCOMPARE(window.size(), QSize(305, 345));
    QCOMPARE(window.Memo1->size(), QSize(41, 185));
}

void WindowLayoutTest::tabOrderAndFocus()
{
    ScriptedSource script;
    script.thenThrow(digit::k333, 1, 14);
    GameWindow game(QStringLiteral("5"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();
    QCOMPARE(QApplication::focusWidget(), window.Button1);

    // A full round from Button1 back to itself. The order differs from the names' numbering: Memo2
    // comes before Memo1, and Edit2 has no place in it.
    const QList<QWidget*> chain{window.Edit1, window.Edit3, window.Memo2, window.Memo1, window.Button2, window.Button1};
    for (QWidget* next : chain) {
        // Each Tab goes to the control reached by the one before, so a memo that kept Tab as text
        // would stop the round there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window.Button2);
    // Returns to Button1, so that the next Tab enters Edit1 from outside and selects its text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Entering a field by the keyboard selects its text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(window.Edit1->selectedText(), QStringLiteral("777"));

    // The last coin lost: the disabled throw button drops out of the chain.
    window.Button1->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    QVERIFY(!window.Button1->isEnabled());
    // Button2 stands just before Button1 in the chain, so a Tab from here has to skip the disabled
    // button and wrap round to Edit1.
    window.Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.Button2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.Edit1);
}

void WindowLayoutTest::escAndEnterOutsideButtonsDoNothing()
{
    // An empty script makes any draw of a number a failure, which turns an unwanted throw into a
    // visible error.
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>());
    Tchis& window = game.window();
    for (QWidget* field : {static_cast<QWidget*>(window.Edit1), static_cast<QWidget*>(window.Edit3)}) {
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    // Esc closes an ordinary dialog by default. The checks below hold that neither the window nor
    // the application ends.
    QTest::keyClick(&window, Qt::Key_Escape);
    // The scripted source has no words: a throw would have failed the test.
    QCOMPARE(window.Edit1->Text(), QStringLiteral("777"));
    QVERIFY(window.isVisible());
    QVERIFY(!Application->Terminated());
}

void WindowLayoutTest::longNumbersShowFromTheirFirstCharacter()
{
    // The smallest stake opens with -429496730 coins: far wider than the coin field.
    GameWindow game(QStringLiteral("-2147483648"));
    Tchis& window = game.window();
    // -2147483648 / 5 is -429496729.6, rounded to the nearest whole coin.
    QCOMPARE(window.Edit3->Text(), QStringLiteral("-429496730"));
    QCOMPARE(window.Edit3->size(), QSize(33, 41));
    // A line edit scrolls to keep its cursor in view. With the cursor left at the end, the field
    // would show the last digits and hide the minus sign.
    QCOMPARE(window.Edit3->cursorPosition(), 0);
    // The minus sign and the first digit show at the field's left edge.
    const QImage image = window.grab().toImage();
    // Only the leftmost 12 of the field's 33 columns are searched, so ink further right cannot
    // satisfy the check.
    QVERIFY(pixelsOf(image, QRect(88, 152, 12, 41), kPurple) > 5);
}

void WindowLayoutTest::desktopPaletteChangesNoColour()
{
    // A dark desktop theme hands Qt a palette like this one before the game starts.
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(20, 20, 30));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    // Must come before the window is built, since it plays the part of a theme already in force at
    // start.
    QApplication::setPalette(dark);

    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    // The style's own palette, which does not follow the dark one set above, serves as the
    // reference for the expected colours.
    const QPalette classic = QApplication::style()->standardPalette();
    const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(proxy != nullptr);
    QCOMPARE(proxy->baseStyle()->name().toLower(), QStringLiteral("windows"));
    const QImage image = window.grab().toImage();
    QCOMPARE(image.pixelColor(10, 300), kTeal);
    // Four pixels in from the corner is past the frame and short of the text, so the bare ground
    // is read.
    QCOMPARE(image.pixelColor(window.Edit1->geometry().topLeft() + QPoint(4, 4)), classic.color(QPalette::Base));
    QCOMPARE(image.pixelColor(window.Button1->geometry().topLeft() + QPoint(4, 4)), classic.color(QPalette::Button));
    QCOMPARE(window.Button1->palette().color(QPalette::ButtonText), QColor(Qt::black));
    QVERIFY(pixelsOf(image, window.Edit1->geometry(), kRed) > 50);
}

void WindowLayoutTest::deviceScaleKeepsTheLayout()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const qreal ratio = window.devicePixelRatioF();
    // At a ratio of 1 logical and device pixels are the same and the checks below would add
    // nothing to the other tests.
    if (ratio == 1.0)
        QSKIP("needs a scaled screen: this function runs again under QT_SCALE_FACTOR=2");
    // The layout stays in logical pixels; the screen draws it with more device pixels.
    QCOMPARE(window.size(), QSize(305, 345));
    QCOMPARE(window.Edit3->geometry(), QRect(88, 152, 33, 41));
    const QImage image = window.grab().toImage();
    // At a ratio of 2 the picture is 610 x 690, while the window still reports 305 x 345.
    // Positions looked up in the picture must therefore be multiplied, as (10, 300) becomes (20,
    // 600).
    QCOMPARE(image.size(), QSize(qRound(305 * ratio), qRound(345 * ratio)));
    QCOMPARE(image.pixelColor(qRound(10 * ratio), qRound(300 * ratio)), kTeal);
    const QRect display(window.Edit1->pos() * ratio, window.Edit1->size() * ratio);
    // Doubling the scale gives about four times the ink, so the bound of 50 used at normal scale
    // becomes 200.
    QVERIFY(pixelsOf(image, display, kRed) > 200);
    // The edges are whole pixels of the layout: no ground between an edge and the fill.
    const QRect box(window.Panel1->pos() * ratio, window.Panel1->size() * ratio);
    // An edge placed at a fraction of a pixel would leave a seam through which the teal behind
    // shows; a single such pixel fails.
    QCOMPARE(pixelsOf(image, display, kTeal), 0);
    QCOMPARE(pixelsOf(image, box, kTeal), 0);
}

void WindowLayoutTest::windowIconIsTheCoin()
{
    GameWindow game(QStringLiteral("100"));
    // Asks the icon for its 32 pixel picture as the window carries it, so a missing icon fails at
    // the size check.
    const QImage icon = game.window().windowIcon().pixmap(QSize(32, 32)).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    // A round coin cut out of its square: clear corners, a gold face.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(31, 31)), 0);
    QCOMPARE(icon.pixelColor(20, 8), QColor(0xFF, 0xFF, 0x00));
}

// Creates the one QApplication that all the functions share, so application-wide settings such as
// the palette outlive the function that changes them unless something sets them again.
QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
