// The failure display: what the player sees of a failure that escapes a handler, and that the
// program goes on after it.

#include "failure_catcher.h"
#include "game_window.h"
#include "platform/dialogs/failure_text_view.h"
#include "platform/sysutils.h"
#include "platform/tapplication.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

// Shows the failure box for `message` and runs `look` on it once it is up, then presses OK.
void whileTheBoxIsUp(const QString& message, const std::function<void(QMessageBox&)>& look)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        look(*box);
        box->button(QMessageBox::Ok)->click();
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
};

void FailureDisplayTest::showsTheMessageWithTheFullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("letter") << "Bad value" << "Bad value.";
    QTest::newRow("question mark") << "Really?" << "Really?.";
    QTest::newRow("colon") << "Reason:" << "Reason:.";
    QTest::newRow("digit") << "Code 7" << "Code 7.";
    QTest::newRow("Cyrillic") << "Ошибка" << "Ошибка.";
    QTest::newRow("exclamation") << "Stop!" << "Stop!";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("apostrophe") << "'x'" << "'x'";
    QTest::newRow("line break") << "Two\nlines\n" << "Two\nlines\n";
    QTest::newRow("space") << "Trailing " << "Trailing ";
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
    // clang-format off
    QTest::newRow("game") << "/usr/games/tolmi" << "tolmi";
    QTest::newRow("upper case") << "/opt/GAME.EXE" << "Game";
    QTest::newRow("two dots") << "/opt/win.big.exe" << "win";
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
    QTest::newRow("dots only") << "/opt/..." << "";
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
    QCOMPARE(failures.seen().front().icon, QMessageBox::Critical);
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
    // clang-format off
    QTest::newRow("short") << "abc";
    QTest::newRow("255 digits") << QString(255, u'9');
    QTest::newRow("255 line breaks") << QString(255, u'\n');
    QTest::newRow("long words and spaces") << QStringLiteral("Ж").repeated(120) + u' ' + QStringLiteral("w").repeated(134);
    QTest::newRow("mixed breaks") << QStringLiteral("12\r\n").repeated(60) + QString(15, u'x');
    // clang-format on
}

void FailureDisplayTest::theWholeMessageShowsWithinTheScreen()
{
    QFETCH(QString, text);
    TApplication application("/usr/games/tolmi");
    const QString message = notAnInteger(text) + u'.';
    bool looked = false;
    whileTheBoxIsUp(notAnInteger(text), [&](QMessageBox& box) {
        looked = true;
        // The box holds the message exactly.
        QCOMPARE(box.text(), message);
        const QRect screen = box.screen()->availableGeometry();
        QVERIFY2(screen.contains(box.frameGeometry()), "the box is larger than the screen");
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QVERIFY(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));

        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* drawn = label->findChild<FailureText*>();
        QVERIFY(drawn != nullptr);
        QCOMPARE(label->text(), message); // what a screen reader reads
        const QTextLayout& layout = drawn->layout();
        // Every character is on a line, and every line fits the label.
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        QCOMPARE(last.textStart() + last.textLength(), layout.text().size());
        for (int i = 0; i < layout.lineCount(); ++i)
            QVERIFY2(layout.lineAt(i).naturalTextWidth() <= label->width(), qPrintable(QString::number(i)));
        QVERIFY(layout.boundingRect().height() <= label->height());
        // The label is on the box, or scrolls inside it where the box could not hold it.
        if (!QRect(QPoint(0, 0), box.size()).contains(QRect(label->mapTo(&box, QPoint(0, 0)), label->size()))) {
            auto* area = box.findChild<QScrollArea*>();
            QVERIFY2(area != nullptr && area->widget() == label, "the message is cut off");
            QVERIFY(QRect(QPoint(0, 0), box.size()).contains(area->geometry()));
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
    whileTheBoxIsUp(notAnInteger(text), [&](QMessageBox& box) {
        looked = true;
        QCOMPARE(box.text(), notAnInteger(text) + u'.');
        auto* drawn = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->findChild<FailureText*>();
        QVERIFY(drawn != nullptr);
        const QTextLayout& layout = drawn->layout();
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
    whileTheBoxIsUp(notAnInteger(QStringLiteral("abc")), [&](QMessageBox& box) {
        looked = true;
        const QLabel* icon = nullptr;
        const QLabel* text = nullptr;
        for (const QLabel* label : box.findChildren<QLabel*>())
            (label->pixmap().isNull() ? text : icon) = label;
        QVERIFY(icon != nullptr && text != nullptr);
        QVERIFY2(icon->geometry().right() < text->geometry().left(), "the icon is right of the text");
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
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        looked = true;
        parent = box->parentWidget();
        transientParent = box->windowHandle() != nullptr ? box->windowHandle()->transientParent() : nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    game.application().ShowException(Exception(QStringLiteral("bad throw")));
    QVERIFY(looked);
    QCOMPARE(parent, &game.window());
    QCOMPARE(transientParent, game.window().windowHandle());
}

QTEST_MAIN(FailureDisplayTest)
#include "tst_failure_display.moc"
