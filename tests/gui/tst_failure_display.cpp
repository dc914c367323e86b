// The failure display: what the player sees of a failure that escapes a handler, and that the
// program goes on after it.

#include "failure_catcher.h"
#include "platform/sysutils.h"
#include "platform/tapplication.h"

#include <QTest>

#include <stdexcept>

class FailureDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheMessageWithTheFullStopRule_data();
    void showsTheMessageWithTheFullStopRule();
    void captionIsTheApplicationTitle_data();
    void captionIsTheApplicationTitle();
    void aFailingHandlerEndsThereAndTheProgramGoesOn();
};

void FailureDisplayTest::showsTheMessageWithTheFullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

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
    QTest::newRow("game") << "/usr/games/tolmi" << "tolmi";
    QTest::newRow("upper case") << "/opt/GAME.EXE" << "Game";
    QTest::newRow("two dots") << "/opt/win.big.exe" << "win";
}

void FailureDisplayTest::captionIsTheApplicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    TApplication application(path.toStdString());
    QCOMPARE(application.Title(), caption);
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

QTEST_MAIN(FailureDisplayTest)
#include "tst_failure_display.moc"
