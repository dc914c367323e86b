// The window as its description draws it: every control where, how big, of which kind, in
// which fonts, with which text and in which order; the fixed client area; and the fonts that
// stand in for the named faces.

#include "core/pay_table.h"
#include "game_window.h"
#include "platform/dialogs/failure_box.h"
#include "platform/font_substitutes.h"
#include "platform/sysutils.h"
#include "support/scripted_source.h"
#include "window/Unit1_form.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QTextBlock>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Where the memo shows line `number` (a block): the top of a caret there, in the memo's viewport.
int lineTop(const TMemo& memo, int number)
{
    return memo.cursorRect(QTextCursor(memo.document()->findBlockByNumber(number))).top();
}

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
    return false;
}

} // namespace

class WindowDescriptionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standInFontsAreInstalled();
    void standInsTakeTheLargestSizeWithinTheDesignedLineHeight_data();
    void standInsTakeTheLargestSizeWithinTheDesignedLineHeight();
    void sizeSearchMeasuresAsTheFontsOwnMetrics();
    void memoLinesAdvanceByTheFontsHeight();
    void everyControlIsBuiltAsDescribed();
    void fittedSizesFollowTheFonts();
    void stackingFollowsTheDescription();
    void clientAreaStaysFixed();
    void messageLineTakesTheSizeOfEachMessage();
    void printedPayTableIsTheGamesPayTable();
    void lookupsByKindFindOnlyThatKind();
};

void WindowDescriptionTest::standInFontsAreInstalled()
{
    // Without these faces the window still comes up, in fontconfig's nearest face, but its
    // fitted sizes change: say which package is missing.
    for (const FontSubstitute& substitute : kFontSubstitutes) {
        const QString family = FamilyFor(substitute.named);
        QFont font(family);
        font.setPixelSize(19);
        font.setBold(true);
        // Qt names the foundry as well ("P052 [UKWN]") where copies of a face differ, and only the
        // family ("P052") where one foundry has it: fonts-urw-base35 in Debian unstable holds no
        // Type 1 copies. Which copy it is, the sizes measured below tell.
        const QString got = QFontInfo(font).family();
        const QString familyAlone = family.section(QStringLiteral(" ["), 0, 0);
        QVERIFY2(got == family || got == familyAlone,
                 qPrintable(QStringLiteral("%1 stands in for %2 but Qt gave %3: install the Debian package %4")
                                .arg(family, Utf8Text(substitute.named), got, Utf8Text(substitute.debianPackage))));
    }
}

void WindowDescriptionTest::standInsTakeTheLargestSizeWithinTheDesignedLineHeight_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("lineHeight"); // the named face's, from the design
    QTest::addColumn<int>("standIn");    // the pixel size measured for the stand-in
    // clang-format off
    QTest::newRow("window font") << "MS Sans Serif" << 11 << false << 13 << 11;
    QTest::newRow("button font") << "MS Sans Serif" << 11 << true << 13 << 11;
    QTest::newRow("caption font") << "MS Sans Serif" << 13 << false << 15 << 13;
    QTest::newRow("roll font") << "Palatino Linotype" << 32 << true << 44 << 31;
    QTest::newRow("coin font") << "Palatino Linotype" << 24 << true << 33 << 23;
    QTest::newRow("pay table font") << "Palatino Linotype" << 19 << true << 26 << 18;
    // A size the design does not show: in proportion to the nearest one (1.375 x 40 = 55).
    QTest::newRow("scaled roll font") << "Palatino Linotype" << 40 << true << 55 << 38;
    // clang-format on
}

void WindowDescriptionTest::standInsTakeTheLargestSizeWithinTheDesignedLineHeight()
{
    QFETCH(QString, face);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(int, lineHeight);
    QFETCH(int, standIn);
    const QByteArray name = face.toUtf8();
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

void WindowDescriptionTest::sizeSearchMeasuresAsTheFontsOwnMetrics()
{
    // The search measures copies of one loaded face at other sizes; each answer must be what
    // measuring the face at every size through QFontMetrics gives, at the sizes of every screen
    // scale. Each search starts well below its answer and steps through many sizes.
    const auto plainHeight = [](const QString& family, bool bold, int pixels) {
        QFont font(family);
        font.setPixelSize(pixels);
        font.setBold(bold);
        return QFontMetrics(font).height();
    };
    for (const FontSubstitute& substitute : kFontSubstitutes) {
        const QString family = FamilyFor(substitute.named);
        for (const bool bold : {false, true}) {
            for (int lineHeight = 8; lineHeight <= 100; ++lineHeight) {
                int expected = 1;
                while (expected < lineHeight && plainHeight(family, bold, expected + 1) <= lineHeight)
                    ++expected;
                QCOMPARE(PixelSizeWithin(family, bold, lineHeight, lineHeight / 2), expected);
            }
        }
    }
}

void WindowDescriptionTest::memoLinesAdvanceByTheFontsHeight()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    for (TMemo* memo : {window.Memo1, window.Memo2}) {
        const int height = QFontMetrics(memo->font()).height();
        QCOMPARE(height, 25);
        QCOMPARE(memo->document()->blockCount(), 8);
        for (int number = 0; number < 8; ++number)
            QCOMPARE(lineTop(*memo, number), number * height);
    }
    // Seven whole lines in the memo's 185 pixels and the top of the eighth.
    QVERIFY(7 * 25 <= window.Memo1->height() && window.Memo1->height() < 8 * 25);
    // A line the player adds advances the same way, and the memo scrolls by whole lines to show it
    // whole: the second line at the top, the ninth the seventh shown.
    window.Memo1->setFocus(Qt::TabFocusReason);
    window.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    QTest::keyClicks(window.Memo1, QStringLiteral("999"));
    QCOMPARE(window.Memo1->document()->blockCount(), 9);
    for (int number = 0; number < 9; ++number)
        QCOMPARE(lineTop(*window.Memo1, number), (number - 2) * 25);
    QCOMPARE(window.Memo1->cursorRect().top(), 6 * 25);
    // Emptied and typed anew, or lines pasted in: the same advance.
    QTest::keyClick(window.Memo1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.Memo1, Qt::Key_Delete);
    QTest::keyClicks(window.Memo1, QStringLiteral("1"));
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    window.Memo1->insertPlainText(QStringLiteral("2\n3\n4"));
    QCOMPARE(window.Memo1->document()->blockCount(), 4);
    for (int number = 0; number < 4; ++number)
        QCOMPARE(lineTop(*window.Memo1, number), number * 25);
    // A line too long for the memo wraps at its spaces into lines of the same advance.
    window.Memo1->SetLines({QStringLiteral("111 222 333"), QStringLiteral("444")});
    QCOMPARE(lineTop(*window.Memo1, 1), 3 * 25);
    QTextCursor second(window.Memo1->document());
    second.setPosition(4);
    QCOMPARE(window.Memo1->cursorRect(second).top(), 25);
    // Typed into, the line wraps once more and the next line moves down by one line.
    window.Memo1->setTextCursor(second);
    QTest::keyClicks(window.Memo1, QStringLiteral("555 "));
    QCOMPARE(window.Memo1->document()->firstBlock().lineCount(), 4);
    QCOMPARE(lineTop(*window.Memo1, 1), 4 * 25);
    QTest::keyClick(window.Memo1, Qt::Key_Backspace);
    QTest::keyClick(window.Memo1, Qt::Key_Backspace);
    QTest::keyClick(window.Memo1, Qt::Key_Backspace);
    QTest::keyClick(window.Memo1, Qt::Key_Backspace);
    QCOMPARE(lineTop(*window.Memo1, 1), 3 * 25);
}

void WindowDescriptionTest::everyControlIsBuiltAsDescribed()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    const FormDescription& form = chisDescription();

    QCOMPARE(window.windowTitle(), QStringLiteral("Tolmi v1.0"));
    QCOMPARE(window.ScaleRatio(), 1.0);
    QCOMPARE(QFontMetrics(window.font()).height(), form.textHeight);
#ifdef Q_OS_WIN
    // Windows has the frame's outer corner there, its left and right borders counted (Qt's frame
    // leaves out what Windows 10 draws invisible).
    RECT outer{};
    ::GetWindowRect(reinterpret_cast<HWND>(window.winId()), &outer);
    QCOMPARE(QPoint(outer.left, outer.top), QPoint(form.left, form.top));
#else
    QCOMPARE(window.pos(), QPoint(form.left, form.top));
#endif

    const QStringList changedByOpening{QStringLiteral("Edit1"), QStringLiteral("Edit2"), QStringLiteral("Edit3")};
    for (const ControlDescription& spec : form.controls) {
        const QString name = Utf8Text(spec.name);
        auto* widget = window.findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        QVERIFY2(widget->parentWidget() == &window, qPrintable(name));
        QVERIFY2(kindMatches(widget, spec.kind), qPrintable(name));
        QCOMPARE(widget->pos(), QPoint(spec.left, spec.top));
        QCOMPARE(widget->isVisibleTo(&window), spec.options.visible);

        const FontDescription& font = spec.font ? *spec.font : *form.font;
        QCOMPARE(widget->font().pixelSize(), FontFor(font).pixelSize());
        QCOMPARE(widget->font().bold(), font.bold);

        if (!changedByOpening.contains(name))
            QCOMPARE(controlText(widget), Utf8Text(spec.text));
        const bool fitsItself = (spec.kind == ControlKind::Label && spec.options.autoSize) ||
                                (spec.kind == ControlKind::Edit && spec.options.border == BorderStyle::Single);
        if (!fitsItself)
            QCOMPARE(widget->size(), QSize(spec.width, spec.height));
        QCOMPARE(widget->focusPolicy() != Qt::NoFocus, spec.tabOrder != kNoTabStop && spec.kind != ControlKind::Label);
    }
    QCOMPARE(window.Edit3->cursor().shape(), Qt::ForbiddenCursor);
    // The other fields keep their kind's text cursor.
    QCOMPARE(window.Edit1->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(window.Memo1->viewport()->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(window.Edit1->isReadOnly());
    QVERIFY(window.Edit3->isReadOnly());
    QVERIFY(!window.Edit3->hasFrame());
    QVERIFY(window.Edit1->hasFrame());
    QVERIFY(!window.Memo1->isReadOnly());
    QVERIFY(!window.Button1->isDefault() && !window.Button1->autoDefault());
}

void WindowDescriptionTest::fittedSizesFollowTheFonts()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    for (TLabel* label : {window.Label1, window.Label2, window.Label4}) {
        const QFontMetrics metrics(label->font());
        QCOMPARE(label->size(), QSize(metrics.horizontalAdvance(label->Caption()), metrics.height()));
    }
    QCOMPARE(window.Label3->size(), QSize(305, 345));
    for (TEdit* edit : {window.Edit1, window.Edit2})
        QCOMPARE(edit->height(), QFontMetrics(edit->font()).height() + 8);
    // The stand-in faces give the designed heights.
    QCOMPARE(window.Edit1->height(), 52);
    QCOMPARE(window.Edit2->height(), 21);
    QCOMPARE(window.Label2->height(), 15);
    // The caption over the coins shows whole, clear of the pay table's box.
    QVERIFY(window.Label2->geometry().right() < window.Panel1->geometry().left());
    QCOMPARE(window.Edit3->size(), QSize(33, 41));
}

void WindowDescriptionTest::stackingFollowsTheDescription()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    QStringList order;
    for (QObject* child : window.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->objectName().isEmpty())
            order << widget->objectName();
    }
    QStringList described;
    for (const ControlDescription& spec : chisDescription().controls)
        described << Utf8Text(spec.name);
    // Qt stacks children in the order of its child list: later ones lie above.
    QCOMPARE(order, described);
    const auto topmostAt = [&window](int x, int y) {
        QWidget* child = window.childAt(x, y);
        while (child != nullptr && child->parentWidget() != &window)
            child = child->parentWidget();
        return child;
    };
    QCOMPARE(topmostAt(245, 100), window.Memo2); // Memo2 over the right 6 pixels of Memo1
    QCOMPARE(topmostAt(242, 100), window.Memo1);
    QCOMPARE(topmostAt(100, 192), window.Edit3); // Edit3's last row over Label1's first
    QCOMPARE(topmostAt(248, 108), window.Memo2); // the memos over the panel's caption
}

void WindowDescriptionTest::clientAreaStaysFixed()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    QCOMPARE(window.size(), QSize(305, 345));
    window.resize(600, 500);
    window.showMaximized();
    QTest::qWait(20);
    QCOMPARE(window.size(), QSize(305, 345));
    QCOMPARE(window.Edit3->geometry(), QRect(88, 152, 33, 41));
    QCOMPARE(window.Button2->geometry(), QRect(216, 312, 75, 25));
}

void WindowDescriptionTest::messageLineTakesTheSizeOfEachMessage()
{
    ScriptedSource script;
    script.thenThrow(digit::k888, 0, 24).thenThrow(digit::k333, 3, 63);
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();
    const QFontMetrics metrics(window.Label1->font());

    QStringList seen;
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QCOMPARE(window.Label1->width(), metrics.horizontalAdvance(window.Label1->Caption()));
        QCOMPARE(window.Label1->pos(), QPoint(48, 192));
        seen << window.Label1->Caption();
    }
    QCOMPARE(seen, QStringList({QStringLiteral("Ты выйграл 40 монет!"), QStringLiteral("Ты ничего не выйграл!")}));
    QCOMPARE(window.size(), QSize(305, 345));
}

void WindowDescriptionTest::printedPayTableIsTheGamesPayTable()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    QStringList triples, multipliers;
    for (const tolmi::PayRow& row : tolmi::kPayTable) {
        triples << QString::number(row.triple);
        multipliers << QStringLiteral("x %1").arg(row.coinsWon);
    }
    QCOMPARE(window.Memo1->Lines(), triples);
    QCOMPARE(window.Memo2->Lines(), multipliers);
}

// Each kind of control beside a plain Qt object of its base class: a lookup by the kind finds
// the one of that kind. (A class without its own meta object answers with its base class's, and
// the lookup then hands out the plain object as one of the kind.)
void WindowDescriptionTest::lookupsByKindFindOnlyThatKind()
{
    QWidget box;
    auto* label = new TLabel(&box);
    new QLabel(&box);
    auto* edit = new TEdit(&box);
    new QLineEdit(&box);
    auto* memo = new TMemo(&box);
    new QTextEdit(&box);
    auto* button = new TButton(&box);
    new QPushButton(&box);
    new QDialog(&box);
    auto* failure = new FailureBox(QStringLiteral("tolmi"), QStringLiteral("x"), &box);

    QCOMPARE(box.findChildren<TLabel*>(), QList<TLabel*>{label});
    QCOMPARE(box.findChildren<TEdit*>(), QList<TEdit*>{edit});
    QCOMPARE(box.findChildren<TMemo*>(), QList<TMemo*>{memo});
    QCOMPARE(box.findChildren<TButton*>(), QList<TButton*>{button});
    QCOMPARE(box.findChildren<FailureBox*>(), QList<FailureBox*>{failure});
}

QTEST_MAIN(WindowDescriptionTest)
#include "tst_window_description.moc"
