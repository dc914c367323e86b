/*
 * Answers assistive technology for the program's single-line fields, buttons and windows, and has
 * a screen reader speak what a handler wrote. Once the factory is installed, Qt asks it for an
 * interface per object; the interfaces keep no copy of the text or state but read the live widget
 * at each question. News takes another path: while a ScreenReaderNews object lives, written
 * controls gather in one shared round, and the outermost object turns them into a single
 * announcement. That announcement is a Qt event from 6.8 on, and before that a notification in a
 * status bar made for readers. A modal box makes the controls behind it count as disabled
 * throughout.
 */
#include "accessible_controls.h"

#include "tbutton.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// --- Text fields -----------------------------------------------------------------------------

// Where the pieces of `text` of a boundary kind begin, with the text's end last: a word piece is
// a word with the spaces after it, as a reader's word start boundary has it. A single-line field
// is a single line, paragraph and sentence of its own only where no sentence ends inside it.
std::vector<int> pieceStarts(const QString& text, QAccessible::TextBoundaryType boundary)
{
    const int length = static_cast<int>(text.size());
    std::vector<int> starts{0};
    QTextBoundaryFinder::BoundaryType kind = QTextBoundaryFinder::Grapheme;
    switch (boundary) {
    case QAccessible::CharBoundary:
        kind = QTextBoundaryFinder::Grapheme;
        break;
    case QAccessible::WordBoundary:
        kind = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        kind = QTextBoundaryFinder::Sentence;
        break;
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
        // An empty text keeps the single entry 0, with no end after it; pieceHolding takes fewer
        // than two entries to mean that there is no piece.
        if (length > 0)
            starts.push_back(length);
        return starts;
    }
    QTextBoundaryFinder finder(kind, text);
    // Every step moves strictly forward and the text's end ends the walk, so it always ends.
    qsizetype previous = 0;
    // For words in "one two" the finder stops at 3, 4 and 7. The stop at 3 ends a word without
    // starting one and is dropped, 4 is kept, and 7 is the text's end, which is added after the
    // loop: 0, 4, 7. The finder's -1 for no further boundary also fails the test against previous.
    for (qsizetype next = finder.toNextBoundary(); next > previous && next < length;
         previous = next, next = finder.toNextBoundary()) {
        if (kind != QTextBoundaryFinder::Word || finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem))
            starts.push_back(static_cast<int>(next));
    }
    if (length > 0)
        starts.push_back(length);
    return starts;
}

// The piece that holds `offset` (the last one for the text's end), or -1 for an empty text.
int pieceHolding(const std::vector<int>& starts, int offset)
{
    if (starts.size() < 2)
        return -1;
    // The search leaves out the last entry, the text's end, so that an offset there falls to the
    // last piece. With 0, 4, 7: offset 3 gives piece 0, while offsets 4 and 7 both give piece 1.
    const auto after = std::upper_bound(starts.begin(), starts.end() - 1, offset);
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

// Presents a line edit as editable text. Offsets and lengths are in QString's UTF-16 units
// throughout, the same units in which QLineEdit counts its cursor and selection.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

    // The result is an untyped pointer, so each cast must first move to the base that was asked
    // for: with several base classes, a plain this would point at the wrong part of the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return field().text();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString& text) override
    {
        // Setting the value goes through replaceText, so it is refused under the same conditions
        // as an edit of a part of the text.
        if (kind == QAccessible::Value)
            replaceText(0, characterCount(), text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !field().isReadOnly();
        state.readOnly = field().isReadOnly();
        state.selectableText = true;
        // A modal box keeps input from the field without changing isEnabled(), so the base class
        // would still report the field as usable.
        if (BlockedByModalBox(field()))
            state.disabled = true;
        return state;
    }

    QStringList actionNames() const override
    {
        return BlockedByModalBox(field()) ? QStringList() : QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Asked again here, because a reader can hold action names it fetched before the box
        // opened.
        if (!BlockedByModalBox(field()))
            QAccessibleWidget::doAction(action);
    }

    // The text.
    QString text(int start, int end) const override
    {
        const QString all = field().text();
        // A negative or too large end means the text's end: in "hello", 1 to -1 gives "ello". The
        // start is checked after this, so a start past the end yields an empty string.
        if (end < 0 || end > all.size())
            end = static_cast<int>(all.size());
        if (start < 0 || start > end)
            return {};
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(field().text().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return piece(offset, boundary, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return piece(offset, boundary, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        return piece(offset, boundary, 1, start, end);
    }

    // The field draws its whole text in one font and colour: one run over all of it.
    QString attributes(int offset, int* start, int* end) const override
    {
        // The position just after the last character is a valid offset here, as the caret can
        // stand there.
        if (offset < 0 || offset > characterCount()) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = characterCount();
        return {};
    }

    // The caret and the selection.
    int cursorPosition() const override { return field().cursorPosition(); }
    void setCursorPosition(int position) override { field().setCursorPosition(position); }
    // A line edit has at most one selection, so index 0 is the one index that the selection
    // methods act on.
    int selectionCount() const override { return field().hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && field().hasSelectedText()) {
            *start = field().selectionStart();
            *end = *start + static_cast<int>(field().selectedText().size());
        }
    }
    void addSelection(int start, int end) override
    {
        // A range that does not fit is ignored whole, not clipped. A valid one replaces the
        // present selection, as the field cannot hold two.
        if (0 <= start && start <= end && end <= characterCount())
            field().setSelection(start, end - start);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            field().deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            addSelection(start, end);
    }

    // Places on the screen: the field's one line, from the start of its text.
    QRect characterRect(int offset) const override
    {
        const QString all = field().text();
        if (offset < 0 || offset > all.size())
            return {};
        const QFontMetrics metrics(field().font());
        const QRect caret = field().inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Measured from the caret, whose rectangle already includes how far the field has
        // scrolled. With the caret at x 50 after 40 pixels of text, an offset that has 16 pixels
        // before it lies at 50 + 16 - 40 = 26.
        const int x = caret.x() + metrics.horizontalAdvance(all.left(offset)) -
                      metrics.horizontalAdvance(all.left(field().cursorPosition()));
        // The text's end has no character to measure, so it gets a width of one pixel rather than
        // an empty rectangle.
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.mid(offset, 1)) : 1;
        return {field().mapToGlobal(QPoint(x, caret.y())), QSize(width, caret.height())};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return field().cursorPositionAt(field().mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        // A line edit scrolls to keep its caret in view, so the caret is put at the end of the
        // range. This moves the player's caret and drops a selection.
        if (0 <= start && start <= end && end <= characterCount())
            field().setCursorPosition(end);
    }

    // Writing: only where the player could type, and as typing does (the field's own limit and
    // line rule hold).
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        // Every check comes before the first change, so a refused edit leaves text, caret and
        // selection as they were.
        if (!writable() || start < 0 || start > end || end > characterCount())
            return;
        // insert() replaces whatever is selected. For a pure insertion the caret is set instead,
        // which also clears an old selection that would otherwise be overwritten; for a deletion
        // the range is selected and an empty text inserted.
        if (start == end)
            field().setCursorPosition(start);
        else
            field().setSelection(start, end - start);
        field().insert(text);
    }

private:
    QLineEdit& field() const { return *static_cast<QLineEdit*>(widget()); }

    bool writable() const
    {
        // Visibility is asked relative to the window, so a hidden field refuses edits but one in a
        // window that is itself not showing does not for that reason.
        return !field().isReadOnly() && field().isEnabled() && field().isVisibleTo(field().window()) &&
               !BlockedByModalBox(field());
    }

    // The piece holding `offset`, or the one before or after it (`step` -1 or 1).
    QString piece(int offset, QAccessible::TextBoundaryType boundary, int step, int* start, int* end) const
    {
        const QString all = field().text();
        *start = *end = -1;
        // Two kinds of empty answer: -1 and -1 for an offset outside the text, and the offset
        // itself twice where the offset is valid but no such piece exists.
        if (offset < 0 || offset > all.size())
            return {};
        const std::vector<int> starts = pieceStarts(all, boundary);
        const int holding = pieceHolding(starts, offset);
        const int wanted = holding + step;
        // In "one two" by words, with starts 0, 4, 7, offset 5 lies in piece 1. Step -1 gives
        // piece 0, "one "; step 1 asks for piece 2, which would need a fourth entry as its end, so
        // there is none.
        if (holding < 0 || wanted < 0 || wanted + 1 >= static_cast<int>(starts.size())) {
            *start = *end = offset;
            return {};
        }
        *start = starts[wanted];
        *end = starts[wanted + 1];
        return all.mid(*start, *end - *start);
    }
};

// --- Buttons ---------------------------------------------------------------------------------

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(TButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        // A name set on the button wins. The caption stands in for a missing one without its
        // shortcut mark, so "&OK" is read as "OK".
        if (kind == QAccessible::Name && text.isEmpty())
            text = button().text().remove(u'&');
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button().isDown();
        if (BlockedByModalBox(button()))
            state.disabled = true;
        return state;
    }

    QStringList actionNames() const override
    {
        if (!usable())
            return {};
        // Offering the press and carrying it out both depend on usable(), so a disabled or blocked
        // button neither lists the action nor obeys it.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (!usable())
            return;
        // The click is animated: the call returns with the button pressed, and the click itself
        // follows on release, so the reader does not wait for the handler to finish.
        if (action == pressAction())
            button().animateClick();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == pressAction() ? QStringList{} : QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    TButton& button() const { return *static_cast<TButton*>(widget()); }
    bool usable() const { return button().isEnabled() && !BlockedByModalBox(button()); }
};

// --- The announcement road before Qt 6.8 -----------------------------------------------------

// A status bar with one notification in it, objects of no window: assistive technology alone
// sees them. Orca speaks a notification that shows, and names no role for one in a status bar.
class ReaderStatusBar : public QObject {
    Q_OBJECT
public:
    // Ownership runs by parent: the window deletes the bar and the bar deletes the notice, so
    // nothing here deletes either.
    explicit ReaderStatusBar(QWidget* window) : QObject(window), notice_(new QObject(this))
    {
        notice_->setObjectName(QStringLiteral("ReaderNotice"));
    }
    QObject* notice() const { return notice_; }
    // The text to speak, kept on the bar because the notice is a plain QObject; NoticeAccessible
    // fetches it each time its name is asked for.
    QString news;

private:
    QObject* notice_;
};

ReaderStatusBar* statusBarOf(const QWidget& window)
{
    // Null until the first announcement makes a bar. Direct children alone are searched, so that
    // the bar of a dialog owned by this window is not taken for the window's own.
    return window.findChild<ReaderStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// Joins the window to the notice, so that a reader can walk from either to the other. Neighbours
// are asked of QAccessible, which hands out the interface it already holds for an object.
class StatusBarAccessible : public QAccessibleObject {
public:
    explicit StatusBarAccessible(ReaderStatusBar* bar) : QAccessibleObject(bar) {}
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar().parent()); }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(bar().notice()) : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child->object() == bar().notice() ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }

private:
    ReaderStatusBar& bar() const { return *static_cast<ReaderStatusBar*>(object()); }
};

class NoticeAccessible : public QAccessibleObject {
public:
    explicit NoticeAccessible(QObject* notice) : QAccessibleObject(notice) {}
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        // The cast relies on controlAccessible, which makes this interface just for objects whose
        // parent is a ReaderStatusBar.
        const auto* bar = static_cast<const ReaderStatusBar*>(object()->parent());
        return kind == QAccessible::Name && bar != nullptr ? bar->news : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

// --- Windows ---------------------------------------------------------------------------------

class WindowAccessibleImpl : public QAccessibleWidget {
public:
    WindowAccessibleImpl(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

    // Count, child and index all come from a list built afresh by children(), so they agree with
    // each other until a control is shown or hidden; an index should not be kept across such a
    // change.
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QObject*> all = children();
        if (index < 0 || index >= static_cast<int>(all.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(all[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        const std::vector<QObject*> all = children();
        const auto found = std::find(all.begin(), all.end(), child->object());
        return found == all.end() ? -1 : static_cast<int>(found - all.begin());
    }

private:
    // The controls that show with the window (a hidden one is not there for a reader either),
    // then the readers' own status bar once the window has one.
    std::vector<QObject*> children() const
    {
        std::vector<QObject*> shown;
        for (QObject* child : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            // Dialogs owned by the window are among its QObject children too, but are windows of
            // their own and are left out. Visibility is relative to the window, so the list does
            // not empty when the window itself is hidden.
            if (control != nullptr && !control->isWindow() && control->isVisibleTo(widget()))
                shown.push_back(control);
        }
        // Placed last, so that the bar's arrival at the first announcement leaves the controls'
        // indexes unchanged.
        if (ReaderStatusBar* bar = statusBarOf(*widget()))
            shown.push_back(bar);
        return shown;
    }
};

QAccessibleInterface* controlAccessible(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<TButton*>(object))
        return new ButtonAccessible(button);
    if (auto* field = qobject_cast<QLineEdit*>(object))
        return new FieldAccessible(field);
    if (auto* bar = qobject_cast<ReaderStatusBar*>(object))
        return new StatusBarAccessible(bar);
    // The notice has no class of its own to recognise, so it is known by its parent.
    if (object != nullptr && qobject_cast<ReaderStatusBar*>(object->parent()) != nullptr)
        return new NoticeAccessible(object);
    // Null tells Qt that this factory has no answer, and Qt goes on to its other ways of making an
    // interface.
    return nullptr;
}

// --- What a handler wrote --------------------------------------------------------------------

struct NewsRound {
    // How many ScreenReaderNews objects are alive; above 0 means that writes are being collected.
    int depth = 0;
    // Guarded pointers, since a handler may delete a control after writing to it; such an entry
    // turns null and Tell passes over it.
    std::vector<QPointer<QWidget>> written;
};

NewsRound& round()
{
    // One round shared by the whole program and not locked, so it belongs to the GUI thread, like
    // the widgets it lists.
    static NewsRound current;
    return current;
}

// A control's part of the news: its accessible name and its text, or a label's caption.
QString newsOf(const QWidget& control)
{
    QString value;
    if (const auto* field = qobject_cast<const QLineEdit*>(&control))
        value = field->text();
    else if (const auto* label = qobject_cast<const QLabel*>(&control))
        value = label->text();
    const QString name = control.accessibleName();
    // A field named "Coins" that holds 9 is told as "Coins 9"; a label whose name is the same as
    // its caption is told once, not twice.
    return name.isEmpty() || name == value ? value : name + u' ' + value;
}

} // namespace

void InstallControlAccessibility()
{
    // The static is initialised on the first call alone, so further calls do not install the
    // factory again. The comma expression is there to give the installation a value to store.
    static const bool installed = (QAccessible::installFactory(controlAccessible), true);
    (void)installed;
}

QAccessibleInterface* WindowAccessible(QWidget* window, int role)
{
    // The role arrives as a plain int and is cast unchecked, so it must be a value of
    // QAccessible::Role. The caller takes over the new object.
    return new WindowAccessibleImpl(window, static_cast<QAccessible::Role>(role));
}

bool BlockedByModalBox(const QWidget& widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    // A widget in the modal window itself is not blocked, so the box's own buttons keep working
    // for a reader.
    return modal != nullptr && modal != widget.window() && !modal->isAncestorOf(&widget);
}

void TellAvailabilityChanged(QWidget& window)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // In this event a set flag means that the state has changed, not that it is now on; the reader
    // then asks state() for the present value.
    changed.disabled = true;
    const auto controls = window.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (control->window() != &window)
            continue;
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// The depth is compared before it is raised: the first object sees 0 and becomes the outermost,
// one made inside it sees 1 and leaves the telling to the first.
ScreenReaderNews::ScreenReaderNews() : outermost_(round().depth++ == 0) {}

ScreenReaderNews::~ScreenReaderNews()
{
    // Told before the depth drops, so that a news object made during the telling still counts as
    // nested and starts no announcement of its own.
    if (outermost_)
        Tell();
    --round().depth;
}

void ScreenReaderNews::Written(QWidget& control)
{
    NewsRound& now = round();
    if (now.depth == 0)
        return;
    // The round notes the control, not its text, which is read when the news is told. A control
    // written twice is therefore mentioned once, with what it holds last.
    const bool known = std::any_of(now.written.begin(), now.written.end(),
                                   [&control](const QPointer<QWidget>& seen) { return seen == &control; });
    if (!known)
        now.written.emplace_back(&control);
}

void ScreenReaderNews::Tell()
{
    if (!outermost_)
        return;
    std::vector<QPointer<QWidget>> written;
    // Emptied before anything is announced: after an early call to Tell, the destructor's call
    // speaks just what was written since, and repeats nothing.
    written.swap(round().written);
    std::vector<QWidget*> shown;
    for (const QPointer<QWidget>& control : written) {
        if (control != nullptr && control->isVisible())
            shown.push_back(control);
    }
    if (shown.empty())
        return;
    // The first visible control that was written decides the window; controls of other windows are
    // dropped below.
    QWidget& window = *shown.front()->window();
    const auto place = [&window](const QWidget* control) {
        const QPoint at = control->mapTo(&window, QPoint(0, 0));
        return std::pair(at.y(), at.x());
    };
    // Sorted by top edge, then left edge, so the news is read as the window is, not in the order
    // of writing: (y 10, x 20), (y 10, x 200), (y 50, x 0). Controls at the same place keep their
    // order of writing.
    std::stable_sort(shown.begin(), shown.end(),
                     [&place](const QWidget* a, const QWidget* b) { return place(a) < place(b); });
    QStringList parts;
    for (const QWidget* control : shown) {
        if (control->window() == &window)
            parts << newsOf(*control);
    }
    AnnounceToScreenReader(window, parts.join(QStringLiteral(", ")));
}

void AnnounceToScreenReader(QWidget& window, const QString& text)
{
    if (text.isEmpty() || !QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(&window, text);
    QAccessible::updateAccessibility(&announcement);
#else
    ReaderStatusBar* bar = statusBarOf(window);
    if (bar == nullptr)
        bar = new ReaderStatusBar(&window);
    // Set before the event goes out, since a reader answers the event by asking the notice for its
    // name, which is this text.
    bar->news = text;
    // Shown anew: a reader speaks a notification each time it shows.
    QAccessibleEvent shown(bar->notice(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

#include "accessible_controls.moc"
