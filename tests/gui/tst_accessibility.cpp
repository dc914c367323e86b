// What a screen reader learns of the window: names and roles, and a word whenever the roll, the
// coins or the message change.

#include "game_window.h"
#include "support/scripted_source.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QTest>

namespace {

// Opens the game window and queries Qt's accessibility interfaces for the role and name of each
// listed control and of the window itself. For changes, an update handler installed once before
// the first test appends the events Qt reports to one list shared by the whole run. The throw test
// empties that list after its window is open, clicks, then searches it by widget and reads the new
// texts back through the same interfaces.
struct Heard {
    QObject* object;
    QAccessible::Event type;
};

// The handler is a plain function pointer and can capture nothing, so the list lives in a
// function-local static that both the handler and the tests reach.
QList<Heard>& heard()
{
    static QList<Heard> events;
    return events;
}

// Keeps just the object's address and the event type. The address may outlive its widget, so it is
// fit for comparing, not for dereferencing.
void listen(QAccessibleEvent* event) { heard().push_back({event->object(), event->type()}); }

// Four event types count as an announcement, since a text field and a label report a new text
// differently. Focus or state events for the same object do not.
bool wasToldOf(QObject* object)
{
    return std::any_of(heard().begin(), heard().end(), [object](const Heard& h) {
        return h.object == object && (h.type == QAccessible::TextUpdated || h.type == QAccessible::TextInserted ||
                                      h.type == QAccessible::NameChanged || h.type == QAccessible::ValueChanged);
    });
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QAccessible::installUpdateHandler(listen); }
    void controlsSayWhatTheyAre_data();
    void controlsSayWhatTheyAre();
    void theWindowIsAWindow();
    void aThrowIsAnnounced();
};

void AccessibilityTest::controlsSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("control");
    // Roles travel as int and are compared as int after the fetch.
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    // clang-format off
    QTest::newRow("throw button") << "Button1" << int(QAccessible::Button) << "Кинуть монету";
    QTest::newRow("number display") << "Edit1" << int(QAccessible::EditableText) << "Число броска";
    QTest::newRow("coins") << "Edit3" << int(QAccessible::EditableText) << "Ваши монеты";
    // The label's name is the message it currently shows, so this row holds only before a throw;
    // each row opens its own window.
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
    // Queued before the window takes its copy of the script; a throw added to the local object
    // later would not reach the game.
    script.thenThrow(digit::k555, 0, 24);
    GameWindow game(QStringLiteral("100"), std::make_unique<ScriptedSource>(script));
    Tchis& window = game.window();
    // Drops what opening the window reported, so that a match below can come only from the click.
    heard().clear();

    QTest::mouseClick(window.Button1, Qt::LeftButton);

    QVERIFY(wasToldOf(window.Edit1));
    QVERIFY(wasToldOf(window.Edit3));
    QVERIFY(wasToldOf(window.Label1));
    // What the reader then reads is the new state.
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Edit1)->textInterface()->text(0, 3), QStringLiteral("555"));
    // Stake 100 opens with 20 coins: 20 less 1 for the throw plus the 15 won is 34. The end offset
    // is exclusive, so 0 to 2 reads two characters.
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Edit3)->textInterface()->text(0, 2), QStringLiteral("34"));
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Label1)->text(QAccessible::Name),
             QStringLiteral("Ты выйграл 15 монет!"));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
