// The failure display: what the player sees of a failure that escapes a handler, and that the
// program goes on after it.

#include "failure_catcher.h"
#include "game_window.h"
#include "platform/dialogs/failure_box.h"
#include "platform/sysutils.h"
#include "platform/tapplication.h"
#include "wait_bound.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMap>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Shows the failure box for `message` and runs `look` on it once it is up, then presses OK.
void whileTheBoxIsUp(const QString& message, const std::function<void(FailureBox&)>& look)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<FailureBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        look(*box);
        if (box->isVisible())
            box->okButton().click();
    });
    poll.start();
    Application->ShowException(Exception(message));
}

QString notAnInteger(const QString& text)
{
    return QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value");
}

} // namespace

class FailureDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheMessageWithTheFullStopRule_data();
    void showsTheMessageWithTheFullStopRule();
    void captionIsTheApplicationTitle_data();
    void captionIsTheApplicationTitle();
    void aFailingHandlerEndsThereAndTheProgramGoesOn();
    void theWholeMessageShowsWithinTheScreen_data();
    void theWholeMessageShowsWithinTheScreen();
    void thePlayersTextStaysBetweenItsApostrophes_data();
    void thePlayersTextStaysBetweenItsApostrophes();
    void theIconStaysLeftOnARightToLeftDesktop();
    void theBoxBelongsToTheMainWindowActiveOrNot();
    void drawnLikeTheMessageBox();
    void aLongCaptionWidensTheBoxAsAMessageBoxDoes();
    void closesByItsKeys_data();
    void closesByItsKeys();
    void aScreenReaderReadsAnAlert_data();
    void aScreenReaderReadsAnAlert();
#ifdef _WIN32
    void copiesItselfAsWindowsBoxesDo();
#endif
};

void FailureDisplayTest::showsTheMessageWithTheFullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // Where the full stop goes is the core's rule, in its own table; here it is wired once each
    // way, with what only the window can get wrong: the text shown as text, exactly as typed.
    // clang-format off
    QTest::newRow("letter") << "Bad value" << "Bad value.";
    QTest::newRow("exclamation") << "Stop!" << "Stop!";
    QTest::newRow("markup stays text") << "<b>5</b>" << "<b>5</b>.";
    // What the player typed, exactly: a NUL and an unpaired surrogate survive.
    QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.");
    QTest::newRow("unpaired surrogate") << QString(QChar(0xD83D)) << QString(QChar(0xD83D)) + u'.';
    // clang-format on
}

void FailureDisplayTest::showsTheMessageWithTheFullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    TApplication application("/usr/games/tolmi");
    FailureCatcher failures;
    application.ShowException(Exception(message));
    QCOMPARE(failures.seen().size(), 1);
    QCOMPARE(failures.seen().front().text, shown);
    QCOMPARE(failures.seen().front().format, Qt::PlainText);
}

void FailureDisplayTest::captionIsTheApplicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    // The cut at the folders and the first dot is the core's rule, in its own table; the lower
    // case after the first character is Qt's, and the caption's place is the window's.
    // clang-format off
    QTest::newRow("game") << "/usr/games/tolmi" << "tolmi";
    QTest::newRow("upper case") << "/opt/GAME.EXE" << "Game";
    QTest::newRow("Cyrillic") << "/opt/ЁЛКА.exe" << "Ёлка";
    QTest::newRow("Greek") << "/opt/ΑΘΗΝΑ" << "Αθηνα";
    QTest::newRow("combining mark after the first") << "/opt/E\u0301COLE.x" << "E\u0301cole";
    QTest::newRow("lower case longer") << "/opt/AİB" << "Ai\u0307b";
    QTest::newRow("lower case longer in UTF-8") << "/opt/AȺ" << "Aⱥ";
    QTest::newRow("first character outside the BMP") << "/opt/\U00010400\U00010400" << "\U00010400\U00010428";
#ifdef _WIN32
    QTest::newRow("backslash separates") << "/opt/a\\Bc.exe" << "Bc";
#else
    QTest::newRow("backslash in a name") << "/opt/a\\Bc.exe" << "a\\bc";
#endif
    QTest::newRow("dot file") << "/opt/.hidden" << "";
    // clang-format on
}

void FailureDisplayTest::captionIsTheApplicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    TApplication application(path.toStdString());
    QCOMPARE(application.Title(), caption);
    // Qt keeps a name of its own for an empty one: the program's file name.
    if (!caption.isEmpty())
        QCOMPARE(QCoreApplication::applicationName(), caption);
    FailureCatcher failures;
    application.ShowException(EConvertError(QStringLiteral("'x' is not a valid integer value")));
    QCOMPARE(failures.seen().size(), 1);
    QCOMPARE(failures.seen().front().caption, caption);
    QVERIFY(failures.seen().front().stopIcon);
    QCOMPARE(failures.seen().front().buttons, 1);
}

void FailureDisplayTest::aFailingHandlerEndsThereAndTheProgramGoesOn()
{
    TApplication application("/usr/games/tolmi");
    FailureCatcher failures;
    QStringList done;
    const TNotifyEvent handler = [&done](TObject*) {
        done << QStringLiteral("before");
        (void)StrToInt(QStringLiteral("12a"));
        done << QStringLiteral("after");
    };
    DispatchEvent(handler, nullptr);
    DispatchEvent([](TObject*) { throw std::runtime_error("out of memory"); }, nullptr);
    QCOMPARE(done, QStringList{QStringLiteral("before")});
    QCOMPARE(failures.seen().size(), 2);
    QCOMPARE(failures.seen()[0].text, QStringLiteral("'12a' is not a valid integer value."));
    QCOMPARE(failures.seen()[1].text, QStringLiteral("out of memory."));
}

void FailureDisplayTest::theWholeMessageShowsWithinTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scrolls");
    // clang-format off
    QTest::newRow("short") << "abc" << false;
    QTest::newRow("255 digits") << QString(255, u'9') << false;
    QTest::newRow("255 line breaks") << QString(255, u'\n') << true;
    QTest::newRow("255 line separators") << QString(255, QChar::LineSeparator) << true;
    QTest::newRow("long words and spaces") << QStringLiteral("Ж").repeated(120) + u' ' + QStringLiteral("w").repeated(134) << false;
    QTest::newRow("mixed breaks") << QStringLiteral("12\r\n").repeated(60) + QString(15, u'x') << true;
    // clang-format on
}

void FailureDisplayTest::theWholeMessageShowsWithinTheScreen()
{
    QFETCH(QString, text);
    QFETCH(bool, scrolls);
    TApplication application("/usr/games/tolmi");
    const QString message = notAnInteger(text) + u'.';
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(text), [&](FailureBox& box) {
        looked = true;
        // The box holds the message exactly, and so does its text for a screen reader.
        QCOMPARE(box.text(), message);
        QCOMPARE(box.message().text(), message);
        const QRect screen = box.screen()->availableGeometry();
        QVERIFY2(screen.contains(box.frameGeometry()), "the box is larger than the screen");
        // Every character is on a line, every line fits the text, the text is on the box or
        // scrolls inside it, and the button is on the screen.
        QCOMPARE(FailureCatcher::drawingProblem(box), QString());
        // Only a text taller than the screen allows scrolls, and then all of it can be reached.
        const QScrollArea* area = box.scrollArea();
        QCOMPARE(area != nullptr, scrolls);
        if (area != nullptr) {
            QCOMPARE(area->widget(), &box.message());
            QCOMPARE(area->verticalScrollBar()->maximum(), box.message().height() - area->viewport()->height());
            QCOMPARE(box.message().width() + area->verticalScrollBar()->width(), area->width());
        }
    });
    QVERIFY(looked);
}

void FailureDisplayTest::thePlayersTextStaysBetweenItsApostrophes_data()
{
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("right-to-left override") << QChar(0x202E) + QStringLiteral("100");
    QTest::newRow("right-to-left mark first") << QChar(0x200F) + QStringLiteral("100");
    QTest::newRow("Hebrew word") << QStringLiteral("שלום 5");
    QTest::newRow("right-to-left embedding") << QChar(0x202B) + QStringLiteral("abc");
    QTest::newRow("left-to-right then Arabic") << QStringLiteral("12 مرحبا");
    QTest::newRow("unbalanced isolate") << QChar(0x2067) + QStringLiteral("x");
    // clang-format on
}

void FailureDisplayTest::thePlayersTextStaysBetweenItsApostrophes()
{
    QFETCH(QString, text);
    TApplication application("/usr/games/tolmi");
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(text), [&](FailureBox& box) {
        looked = true;
        QCOMPARE(box.text(), notAnInteger(text) + u'.');
        const QTextLayout& layout = box.lines();
        QCOMPARE(layout.lineCount(), 1);
        const QTextLine line = layout.lineAt(0);
        const QString shown = layout.text();
        const int open = static_cast<int>(shown.indexOf(u'\''));
        const int close = static_cast<int>(shown.lastIndexOf(u'\''));
        const auto x = [&line](int index) { return line.cursorToX(index); };
        // Left to right: the opening apostrophe first, the quoted text, the closing one, the rest.
        QCOMPARE(open, 0);
        for (int i = open + 1; i < close; ++i)
            QVERIFY2(x(open) < x(i) && x(i) <= x(close),
                     qPrintable(QStringLiteral("character %1 is outside the quote").arg(i)));
        for (int i = close + 1; i < shown.size(); ++i)
            QVERIFY2(x(i) > x(close), qPrintable(QStringLiteral("character %1 of the message moved").arg(i)));
        QVERIFY(x(shown.indexOf(QStringLiteral("is not"))) < x(shown.indexOf(QStringLiteral("value"))));
    });
    QVERIFY(looked);
}

void FailureDisplayTest::theIconStaysLeftOnARightToLeftDesktop()
{
    TApplication application("/usr/games/tolmi");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const auto leftToRightAgain = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(QStringLiteral("abc")), [&](FailureBox& box) {
        looked = true;
        QVERIFY(FailureCatcher::showsStopIcon(box));
        QVERIFY2(box.icon().geometry().right() < box.message().geometry().left(), "the icon is right of the text");
        // The text itself runs left to right: its apostrophe first.
        QCOMPARE(box.lines().lineAt(0).cursorToX(0), 0.0);
    });
    QVERIFY(looked);
}

void FailureDisplayTest::theBoxBelongsToTheMainWindowActiveOrNot()
{
    // Compositors that place a dialog on its parent put the box over the game only when the box
    // is the main window's transient: also when another window holds the activation.
    GameWindow game(QStringLiteral("100"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    bool looked = false;
    const QWidget* parent = nullptr;
    const QWindow* transientParent = nullptr;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<FailureBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        looked = true;
        parent = box->parentWidget();
        transientParent = box->windowHandle() != nullptr ? box->windowHandle()->transientParent() : nullptr;
        // Modal for the whole program: the main window takes no input while it is up.
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        box->okButton().click();
    });
    poll.start();
    game.application().ShowException(Exception(QStringLiteral("bad throw")));
    QVERIFY(looked);
    QCOMPARE(parent, &game.window());
    QCOMPARE(transientParent, game.window().windowHandle());
}

// The box in the message box's own measures, as the game showed it on Qt's message box (in
// logical pixels, the same at twice the density): the stop icon at the top left inside the
// layout's margin of 11, the text 7 pixels past the layout's spacing of 6 to its right, the OK
// button centred under them, 6 below the icon.
// A caption wider than the text widens the box, as far as a message box would let it: the whole
// screen on a small one (less the frame), else the screen less 480 px and never past 1000. The
// program's name is the caption, so a long name is how a player gets one. Run on the default
// 800 px screen (1024 px under Wine) and, as gui.tst_failure_display.wide, on a 1920 px one.
void FailureDisplayTest::aLongCaptionWidensTheBoxAsAMessageBoxDoes()
{
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    const QMap<int, int> widestBox{{800, 800 - 16}, {1024, 1024 - 16}, {1920, 1000}};
    if (!widestBox.contains(screenWidth))
        QFAIL(qPrintable(QStringLiteral("no width known for a %1 px screen").arg(screenWidth)));
    TApplication application("/usr/games/" + std::string(300, 'W'));
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(QStringLiteral("abc")), [&](FailureBox& box) {
        looked = true;
        QCOMPARE(box.width(), widestBox.value(screenWidth));
    });
    QVERIFY(looked);
}

void FailureDisplayTest::drawnLikeTheMessageBox()
{
    TApplication application("/usr/games/tolmi");
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(QStringLiteral("abc")), [&](FailureBox& box) {
        looked = true;
        QCOMPARE(box.icon().geometry(), QRect(11, 11, 32, 32));
        QVERIFY(FailureCatcher::showsStopIcon(box));
        const QRect text = box.message().geometry();
        QCOMPARE(text.topLeft(), QPoint(62, 11));
#ifndef _WIN32
        // Linux's rendering of the window's font, in which the box was measured.
        QCOMPARE(text.size(), QSize(180, 13));
#endif
        QCOMPARE(box.size(), QSize(text.right() + 1 + 11, 85));
        const int buttonLeft = 11 + (box.width() - 2 * 11 - 77) / 2;
        QCOMPARE(QRect(box.okButton().mapTo(&box, QPoint(0, 0)), box.okButton().size()), QRect(buttonLeft, 49, 77, 25));
        QCOMPARE(box.okButton().text(), QStringLiteral("OK"));
        QCOMPARE(box.focusWidget(), &box.okButton());
    });
    QVERIFY(looked);
}

void FailureDisplayTest::closesByItsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("space on OK") << int(Qt::Key_Space);
}

void FailureDisplayTest::closesByItsKeys()
{
    QFETCH(int, key);
    TApplication application("/usr/games/tolmi");
    bool pressed = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<FailureBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        pressed = true;
        // To the widget that has the box's focus, whether the window system has activated it yet.
        QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, static_cast<Qt::Key>(key));
    });
    poll.start();
    const WaitBound bound(WaitBound::closeTheModal);
    application.ShowException(Exception(QStringLiteral("bad throw")));
    QVERIFY(pressed);
    QVERIFY2(!bound.fired(), "the key left the box up");
}

void FailureDisplayTest::aScreenReaderReadsAnAlert_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("named by its caption") << "/usr/games/tolmi" << "tolmi";
    QTest::newRow("by the message without one") << "/opt/.hidden" << "'x' is not a valid integer value.";
}

void FailureDisplayTest::aScreenReaderReadsAnAlert()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    TApplication application(path.toStdString());
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(QStringLiteral("x")), [&](FailureBox& box) {
        looked = true;
        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(alert != nullptr);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), name);
        QCOMPARE(alert->text(QAccessible::Value), box.text());
        // Its message is a label that reads the message as it was built, its icon an image.
        QAccessibleInterface* message = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(&box.message()));
        QCOMPARE(message->role(), QAccessible::StaticText);
        QCOMPARE(message->text(QAccessible::Name), box.text());
        QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<QLabel*>(&box.icon()))->role(), QAccessible::Graphic);
    });
    QVERIFY(looked);
}

#ifdef _WIN32
void FailureDisplayTest::copiesItselfAsWindowsBoxesDo()
{
    TApplication application("C:/Games/Tolmi.exe");
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(QStringLiteral("x")), [&](FailureBox& box) {
        looked = true;
        QApplication::clipboard()->clear();
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        const QString rule = QStringLiteral("---------------------------\n");
        QTRY_COMPARE(QApplication::clipboard()->text(),
                     rule + "Tolmi\n" + rule + "'x' is not a valid integer value.\n" + rule + "OK   \n" + rule);
        QVERIFY(box.isVisible());
    });
    QVERIFY(looked);
}
#endif

QTEST_MAIN(FailureDisplayTest)
#include "tst_failure_display.moc"
