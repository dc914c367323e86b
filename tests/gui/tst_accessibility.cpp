// What a screen reader learns of the window: names and roles, and a word whenever the roll, the
// coins or the message change; what it may ask of the fields (every offset and boundary, the
// attribute runs) and what it may not do (write where the player cannot type, act on a window
// that a box blocks).

#include "game_window.h"
#include "platform/dialogs/failure_box.h"
#include "support/scripted_source.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QTest>

namespace {

// An accessibility update cut down to what wasToldOf compares. The pointer serves only as an
// identity and is never followed here, so an entry may outlast the object it names.
struct Heard {
    QObject* object;
    QAccessible::Event type;
};

// The list that listen fills and wasToldOf searches. It lives as long as the process and is shared
// by all the tests, so a test that reads it has to clear it first.
QList<Heard>& heard()
{
    static QList<Heard> events;
    return events;
}

// A plain function, because installUpdateHandler takes a function pointer and has no place for a
// context. It records every type of event; the choice of those that matter is left to wasToldOf.
void listen(QAccessibleEvent* event) { heard().push_back({event->object(), event->type()}); }

// True when at least one recorded event for exactly this object is a change of text, name or
// value. One of the four types is enough, so the tests do not prescribe which of them a field or a
// label sends; a focus or state event does not count.
bool wasToldOf(QObject* object)
{
    return std::any_of(heard().begin(), heard().end(), [object](const Heard& h) {
        return h.object == object && (h.type == QAccessible::TextUpdated || h.type == QAccessible::TextInserted ||
                                      h.type == QAccessible::NameChanged || h.type == QAccessible::ValueChanged);
    });
}

} // namespace

// Qt Test runs the private slots in order, initTestCase before the rest, and calls a slot ending
// in _data to supply the rows of the test with the same name. Each test builds its own GameWindow,
// so no throw or text carries over to the next.
class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QAccessible::installUpdateHandler(listen); }
    void controlsSayWhatTheyAre_data();
    void controlsSayWhatTheyAre();
    void theWindowIsAWindow();
    void aThrowIsAnnounced();
    void fieldsAnswerEveryOffsetAndBoundary_data();
    void fieldsAnswerEveryOffsetAndBoundary();
    void writesOnlyWhereThePlayerTypes();
    void aHiddenControlIsNoChild();
    void aBoxClosesTheWindowToAReader();
};

// Each row gives the object name to look up, the expected role and the expected spoken name. The
// role is stored as an int, and the test casts the real one in the same way before comparing.
void AccessibilityTest::controlsSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    // clang-format off
    QTest::newRow("throw button") << "Button1" << int(QAccessible::Button) << "Кинуть монету";
    QTest::newRow("number display") << "Edit1" << int(QAccessible::EditableText) << "Число броска";
    QTest::newRow("coins") << "Edit3" << int(QAccessible::EditableText) << "Ваши монеты";
    // The label's name is the message it shows, so this row holds only before the first throw;
    // aThrowIsAnnounced expects the result of the throw in the same place.
    QTest::newRow("message") << "Label1" << int(QAccessible::StaticText) << "Кидайте монету";
    QTest::newRow("pay table triples") << "Memo1" << int(QAccessible::EditableText) << "Таблица выплат: комбинации";
    QTest::newRow("pay table coins") << "Memo2" << int(QAccessible::EditableText)
                                     << "Таблица выплат: выигрыш в монетах";
    QTest::newRow("exit button") << "Button2" << int(QAccessible::Button) << "Выход";
    // clang-format on
}

void AccessibilityTest::controlsSayWhatTheyAre()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);

    GameWindow game(QStringLiteral("100"));
    auto* widget = game.window().findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void AccessibilityTest::theWindowIsAWindow()
{
    GameWindow game(QStringLiteral("100"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&game.window());
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Tolmi v1.0"));
}

void AccessibilityTest::aThrowIsAnnounced()
{
    // Qt sends change events only while a screen reader is attached, which offscreen it never
    // is; the real X session's test listens through AT-SPI instead.
    if (!QAccessible::isActive())
        QSKIP("no screen reader attached to this platform: covered by the AT-SPI test under X");
    ScriptedSource script;
    script.thenThrow(digit::k555, 0, 24);
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();
    // Opening the window may already have sent updates for these controls. Without this they would
    // count as announcements of the throw.
    heard().clear();

    QTest::mouseClick(window.Button1, Qt::LeftButton);

    QVERIFY(wasToldOf(window.Edit1));
    QVERIFY(wasToldOf(window.Edit3));
    QVERIFY(wasToldOf(window.Label1));
    // What the reader then reads is the new state.
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Edit1)->textInterface()->text(0, 3), QStringLiteral("555"));
    // A stake of 100 opens with 20 coins. 34 is 20 less one for the throw plus the 15 won, so the
    // reader must get the count after both changes.
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Edit3)->textInterface()->text(0, 2), QStringLiteral("34"));
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Label1)->text(QAccessible::Name),
             QStringLiteral("Ты выйграл 15 монет!"));
}

void AccessibilityTest::fieldsAnswerEveryOffsetAndBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one digit") << QStringLiteral("7");
    QTest::newRow("a roll") << QStringLiteral("227");
    QTest::newRow("a negative count") << QStringLiteral("-15");
    QTest::newRow("the designed word") << QStringLiteral("Edit3");
    QTest::newRow("words and sentences") << QStringLiteral("12 34. Ёж 5!  Да?");
}

// Asks for the text before, at and after each offset under six boundary types, and holds every
// answer to the same rules whatever the boundary. Only consistency is checked, not where a word or
// sentence ought to end.
void AccessibilityTest::fieldsAnswerEveryOffsetAndBoundary()
{
    QFETCH(QString, text);
    GameWindow game(QStringLiteral("100"));
    TEdit* field = game.window().Edit3;
    field->SetText(text);
    QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(field)->textInterface();
    QVERIFY(reader != nullptr);
    const int length = static_cast<int>(text.size());
    QCOMPARE(reader->characterCount(), length);
    using Ask = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    const Ask asks[] = {&QAccessibleTextInterface::textBeforeOffset, &QAccessibleTextInterface::textAtOffset,
                        &QAccessibleTextInterface::textAfterOffset};
    for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary}) {
        // Runs one step past both ends. For "227" the offsets are -1 to 4: -1 and 4 lie outside,
        // while 3, the position behind the last character, is still valid. For the empty text only
        // 0 is valid.
        for (int offset = -1; offset <= length + 1; ++offset) {
            for (const Ask ask : asks) {
                // No right answer is -2: outside the text both ends must be -1, inside they are 0
                // or more. An output that the call leaves untouched therefore fails the checks.
                int start = -2;
                int end = -2;
                const QString piece = (reader->*ask)(offset, boundary, &start, &end);
                const QByteArray where = QStringLiteral("%1 at %2 by boundary %3, %4..%5")
                                             .arg(text)
                                             .arg(offset)
                                             .arg(int(boundary))
                                             .arg(start)
                                             .arg(end)
                                             .toUtf8();
                if (offset < 0 || offset > length) {
                    QVERIFY2(piece.isEmpty() && start == -1 && end == -1, where.constData());
                    continue;
                }
                // The range is half open and may be empty, as when nothing comes before offset 0.
                // The returned piece must be exactly the text that the reported range covers.
                QVERIFY2(0 <= start && start <= end && end <= length, where.constData());
                QVERIFY2(piece == text.mid(start, end - start), where.constData());
            }
            // The piece at an offset holds it, the text's end belonging to the last piece.
            int start = -2;
            int end = -2;
            reader->textAtOffset(offset, boundary, &start, &end);
            // In "227" offset 3 is clamped to 2, so the piece reported there must cover the last
            // digit, for example 2..3. Empty text is left out because it has no character to
            // cover.
            if (offset >= 0 && offset <= length && length > 0)
                QVERIFY(start <= std::min(offset, length - 1) && std::min(offset, length - 1) < end);
        }
    }
    // One attribute run covers every character, the last included.
    for (int offset = 0; offset < length; ++offset) {
        // For "227" the offsets 0, 1 and 2 must each report the run 0..3. Empty text has no offset
        // to ask about, so the loop does not run for it.
        int start = -2;
        int end = -2;
        reader->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, length);
    }
}

void AccessibilityTest::writesOnlyWhereThePlayerTypes()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    // The read-only roll and coins, and the hidden net loss, take nothing.
    for (TEdit* field : {window.Edit1, window.Edit3, window.Edit2}) {
        const QString before = field->Text();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        // A field that refuses writing still has to offer this interface, since it is called
        // without a null check. The refusal is expected from the calls themselves, through all
        // four ways of writing.
        accessible->editableTextInterface()->insertText(0, QStringLiteral("9"));
        accessible->editableTextInterface()->deleteText(0, 1);
        accessible->editableTextInterface()->replaceText(0, static_cast<int>(before.size()), QStringLiteral("999"));
        accessible->setText(QAccessible::Value, QStringLiteral("abc"));
        QCOMPARE(field->Text(), before);
    }
    // A field the player types into takes a reader's write as typing: up to its first line break.
    TEdit open(&window);
    // A child made after its parent was shown stays hidden until it is shown itself, and the
    // hidden Edit2 above must take nothing.
    open.show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&open);
    accessible->editableTextInterface()->replaceText(0, static_cast<int>(open.text().size()), QStringLiteral("12\n34"));
    QCOMPARE(open.text(), QStringLiteral("12"));
    // Offset 2 is the end of "12", so the insertion appends and leaves what is there alone.
    accessible->editableTextInterface()->insertText(2, QStringLiteral("5"));
    QCOMPARE(open.text(), QStringLiteral("125"));
}

// Edit2 still exists and can be queried directly, but the window must leave it out both when its
// children are counted through and when it is asked for the child's index.
void AccessibilityTest::aHiddenControlIsNoChild()
{
    GameWindow game(QStringLiteral("100"));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&game.window());
    QList<QObject*> listed;
    for (int index = 0; index < window->childCount(); ++index)
        listed << window->child(index)->object();
    QVERIFY(!listed.contains(game.window().Edit2));
    QVERIFY(listed.contains(game.window().Edit1));
    QVERIFY(listed.contains(game.window().Edit3));
    QCOMPARE(window->indexOfChild(QAccessible::queryAccessibleInterface(game.window().Edit2)), -1);
}

// The button interfaces are fetched once, before the box, and used again while it is up and after
// it has gone. Their state and actions must therefore follow the window at each call and not be
// fixed when the interface is made.
void AccessibilityTest::aBoxClosesTheWindowToAReader()
{
    GameWindow game(QStringLiteral("100"));
    Tchis& window = game.window();
    QAccessibleInterface* throwButton = QAccessible::queryAccessibleInterface(window.Button1);
    QAccessibleInterface* exitButton = QAccessible::queryAccessibleInterface(window.Button2);
    QVERIFY(throwButton->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    const QString roll = window.Edit1->Text();
    {
        // The box lives only in this block. Its destruction at the closing brace is what unblocks
        // the window for the checks that follow.
        FailureBox box(QStringLiteral("tolmi"), QStringLiteral("'Edit3' is not a valid integer value."), &window);
        box.show();
        QCOMPARE(QApplication::activeModalWidget(), &box);
        for (QAccessibleInterface* button : {throwButton, exitButton}) {
            QVERIFY(button->state().disabled);
            QVERIFY(button->actionInterface()->actionNames().isEmpty());
            // Pressing is tried even though no action is offered, since a reader may call it
            // regardless. A throw that got through would show in the roll compared below, and an
            // exit in the window's visibility.
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QVERIFY(QAccessible::queryAccessibleInterface(window.Edit3)->state().disabled);
        // A click that went round the reader's check (an animated click started before the box
        // came up) does nothing either.
        window.Button1->click();
        QCOMPARE(window.Edit1->Text(), roll);
        QVERIFY(window.isVisible());
    }
    // Blocking must leave nothing behind: the same interfaces report the buttons enabled again,
    // and the throw button offers its press action as before.
    QVERIFY(!throwButton->state().disabled);
    QVERIFY(throwButton->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QVERIFY(!exitButton->state().disabled);
}

// Supplies a main that creates the QApplication before the tests run, which the widgets they build
// require.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
