// A paste into a one-line field, the stake prompt's and the window's, is taken up to its first
// line break; a read-only field takes no paste at all.

#include "platform/controls/tedit.h"
#include "platform/dialogs/input_dialog.h"
#include "platform/tapplication.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <memory>

class LinePasteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { application_ = std::make_unique<TApplication>("/usr/games/tolmi"); }
    void cleanupTestCase() { application_.reset(); }

    void takesThePasteUpToItsFirstLineBreak_data();
    void takesThePasteUpToItsFirstLineBreak();
    void theFirstLineThenTheLimit();
    void aReadOnlyFieldTakesNoPaste();
    void theProgramsOwnTextGoesInAsItIs();

private:
    std::unique_ptr<TApplication> application_;
};

void LinePasteTest::takesThePasteUpToItsFirstLineBreak_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectFrom"); // the cursor, with `selected` units selected after it
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    // clang-format off
    QTest::newRow("line feed at the end") << "" << 0 << 0 << "250\n" << "250";
    QTest::newRow("CR LF") << "" << 0 << 0 << "12\r\n34" << "12";
    QTest::newRow("CR alone") << "" << 0 << 0 << "12\r34\n" << "12";
    QTest::newRow("line break first") << "" << 0 << 0 << "\n100" << "";
    QTest::newRow("into the middle") << "15" << 1 << 0 << "0\n9" << "105";
    QTest::newRow("over the selected text") << "100" << 0 << 3 << "7\n" << "7";
    QTest::newRow("over part of it") << "1234" << 1 << 2 << "9\r\n" << "194";
    QTest::newRow("no line break: all of it") << "" << 0 << 0 << " 1\t2 " << " 1\t2 ";
    // Only CR and LF end a line here, as in the fields of the platform the game was designed for.
    QTest::newRow("line separator is a character") << "" << 0 << 0 << "1\u20282" << "1\u20282";
    // clang-format on
}

void LinePasteTest::takesThePasteUpToItsFirstLineBreak()
{
    QFETCH(QString, before);
    QFETCH(int, selectFrom);
    QFETCH(int, selected);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);

    TInputDialog prompt(QStringLiteral("Добро пожаловать!"), QStringLiteral("Введите"), before);
    QWidget window;
    auto* edit = new TEdit(&window);
    edit->SetText(before);
    QLineEdit* fields[] = {prompt.findChild<QLineEdit*>(QStringLiteral("InputBoxField")), edit};
    for (QLineEdit* field : fields) {
        QVERIFY(field != nullptr);
        field->setSelection(selectFrom, selected);
        if (selected == 0)
            field->setCursorPosition(selectFrom);
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), after);
    }
}

void LinePasteTest::theFirstLineThenTheLimit()
{
    TInputDialog prompt(QStringLiteral("Добро пожаловать!"), QStringLiteral("Введите"), QString());
    auto* field = prompt.findChild<QLineEdit*>(QStringLiteral("InputBoxField"));
    QApplication::clipboard()->setText(QString(300, u'9') + QStringLiteral("\n5"));
    field->paste();
    QCOMPARE(field->text(), QString(TInputDialog::kMaxLength, u'9'));
}

void LinePasteTest::aReadOnlyFieldTakesNoPaste()
{
    QWidget window;
    auto* edit = new TEdit(&window);
    edit->SetText(QStringLiteral("777"));
    edit->setReadOnly(true);
    edit->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("100\n"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit->Text(), QStringLiteral("777"));
}

void LinePasteTest::theProgramsOwnTextGoesInAsItIs()
{
    // Only what the player brings in is cut: the program's text is written as given.
    QWidget window;
    auto* edit = new TEdit(&window);
    edit->SetText(QStringLiteral("1\n2"));
    QCOMPARE(edit->Text(), QStringLiteral("1\n2"));
}

QTEST_MAIN(LinePasteTest)
#include "tst_line_paste.moc"
