#include "tmemo.h"

#include "core/whole_characters.h"

#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QRegion>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The text a key puts in, as Qt's text control takes it: a line break for Enter (and Shift+Enter),
// else the key's text when it is one that the control inserts (not a control character, not with
// Ctrl alone). Tab inserts nothing: it moves the focus on.
QString typedText(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::InsertParagraphSeparator) || event.matches(QKeySequence::InsertLineSeparator))
        return QStringLiteral("\n");
    const QString text = event.text();
    if (text.isEmpty())
        return {};
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return text;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return {};
    if (first.isPrint() || first.category() == QChar::Other_PrivateUse ||
        (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate()))
        return text;
    return {};
}

// Qt's plain-text layout, which lays a block out only when it is shown or asked about, with the
// lines of a QTextEdit whose lines are set to the font's height: Qt's own advances by the font's
// line spacing, leading included (30 pixels for the pay table's 25). Each line is the font's
// leading higher than Qt's plain-text line; the caret keeps Qt's height, reaching that far into
// the line below, as in a QTextEdit. Every question about a block's place comes through
// blockBoundingRect, which places the block's lines one under the other. An edit within one block
// breaks that block into lines again here, at the width Qt gave its lines: Qt's own layout would
// keep track of the widest line, for a horizontal scroll bar the memo has not, and looks through
// every block of the text whenever that line gets narrower (a typed character taken away again).
class LinesAtFontHeight : public QPlainTextDocumentLayout {
public:
    explicit LinesAtFontHeight(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (!block.isValid() || !block.isVisible())
            return QPlainTextDocumentLayout::blockBoundingRect(block);
        ensureBlockLayout(block);
        const qreal leading = fontLeading();
        QTextLayout* layout = block.layout();
        qreal y = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            if (line.y() != y)
                line.setPosition(QPointF(line.x(), y));
            y += line.height() - leading;
        }
        QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
        rect.setHeight(block.next().isValid() ? y : y + document()->documentMargin());
        return rect;
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        QTextDocument* text = document();
        const QTextBlock block = text->findBlock(from);
        const bool oneBlock = block.isValid() && block.length() > 0 && block.layout()->lineCount() > 0 &&
                              text->blockCount() == blocks_ &&
                              text->findBlock(std::max(0, from + charsRemoved + charsAdded - 1)) == block;
        if (!oneBlock) {
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
            blocks_ = text->blockCount();
            return;
        }
        const qreal before = blockBoundingRect(block).height();
        const int lines = text->lineCount();
        breakIntoLines(block);
        if (blockBoundingRect(block).height() == before) {
            Q_EMIT updateBlock(block);
            return;
        }
        if (text->lineCount() != lines)
            Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update(QRectF(0., -text->documentMargin(), 1e9, 1e9));
    }

private:
    // The block's lines again, as Qt's plain-text layout breaks them, at the width its lines have.
    void breakIntoLines(const QTextBlock& block) const
    {
        QTextLayout* layout = block.layout();
        const qreal width = layout->lineAt(0).width();
        const qreal margin = document()->documentMargin();
        layout->setTextOption(document()->defaultTextOption());
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(margin, 0)); // placed one under the other by blockBoundingRect
        }
        layout->endLayout();
        QTextBlock(block).setLineCount(layout->lineCount());
    }

    // What Qt's line spacing adds under the font's height, rounded as Qt rounds a line's height.
    qreal fontLeading() const
    {
        const QFont font = document()->defaultFont();
        if (font != font_) {
            font_ = font;
            leading_ = std::ceil(QFontMetricsF(font).lineSpacing()) - QFontMetrics(font).height();
        }
        return leading_;
    }

    int blocks_ = 1; // the block count Qt's layout last saw
    mutable QFont font_;
    mutable qreal leading_ = 0;
};

} // namespace

TMemo::TMemo(QWidget* parent) : PasteGuarded(parent)
{
    auto* text = new QTextDocument(this);
    auto* layout = new LinesAtFontHeight(text);
    layout->setPaintDevice(viewport());
    text->setDocumentLayout(layout);
    text->setDefaultFont(font());
    text->setDocumentMargin(0);
    setDocument(text);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
}

qsizetype TMemo::MaxLength() const
{
    const qsizetype lineHeight = std::max(1, QFontMetrics(font()).height());
    return std::min(kMostUnits, kMostHeight / lineHeight);
}

QString TMemo::fitting(const QString& text, qsizetype replaced) const
{
    // The limit counts the text after the edit: what the edit replaces (the selection, and what an
    // input method takes back) makes room.
    const QTextCursor cursor = textCursor();
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype kept = length - (cursor.selectionEnd() - cursor.selectionStart()) - replaced;
    const auto room = static_cast<std::size_t>(std::max<qsizetype>(0, MaxLength() - kept));
    const std::size_t fits = tolmi::wholeCharactersWithin(
        std::u16string_view(QStringView(text).utf16(), static_cast<std::size_t>(text.size())), room);
    if (fits < static_cast<std::size_t>(text.size()))
        QApplication::beep();
    return text.left(static_cast<qsizetype>(fits));
}

QStringList TMemo::Lines() const { return toPlainText().split(u'\n'); }

void TMemo::SetLines(const QStringList& lines) { setPlainText(lines.join(u'\n')); }

bool TMemo::event(QEvent* event)
{
    const bool handled = PasteGuarded::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        leaveOutCoveredPart();
        break;
    default:
        break;
    }
    return handled;
}

bool TMemo::eventFilter(QObject* watched, QEvent* event)
{
    // The siblings (and the parent, for siblings added or taken away) whose place decides what
    // the memo shows.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        if (watched == parent() || watched->parent() == parent())
            leaveOutCoveredPart();
        break;
    default:
        break;
    }
    return PasteGuarded::eventFilter(watched, event);
}

void TMemo::leaveOutCoveredPart()
{
    // A sibling that paints all of itself and is stacked above the memo (later among the parent's
    // children) hides what lies under it; the viewport's mask leaves that out, so that the memo's
    // updates stop at the sibling's edge instead of having it painted again over them.
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    parent->removeEventFilter(this);
    parent->installEventFilter(this);
    const QRect whole = viewport()->rect();
    QRegion shown(whole);
    const QObjectList& siblings = parent->children();
    const qsizetype own = siblings.indexOf(this);
    for (qsizetype i = 0; i < siblings.size(); ++i) {
        auto* sibling = qobject_cast<QWidget*>(siblings[i]);
        if (sibling == nullptr || sibling == this || sibling->isWindow())
            continue;
        sibling->removeEventFilter(this); // once only, and any sibling may be raised over the memo
        sibling->installEventFilter(this);
        const bool paintsItsWhole = qobject_cast<TMemo*>(sibling) != nullptr || sibling->autoFillBackground();
        if (i < own || sibling->isHidden() || !paintsItsWhole)
            continue;
        const QRegion covered = sibling->mask().isEmpty() ? QRegion(sibling->rect()) : sibling->mask();
        shown -= covered.translated(viewport()->mapFrom(parent, sibling->pos()));
    }
    if (shown == QRegion(whole))
        viewport()->clearMask();
    else if (viewport()->mask() != shown)
        viewport()->setMask(shown);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    const QString typed = isReadOnly() ? QString() : typedText(*event);
    if (typed.isEmpty()) {
        PasteGuarded::keyPressEvent(event);
        return;
    }
    const QString fits = fitting(typed);
    if (fits.size() == typed.size()) {
        PasteGuarded::keyPressEvent(event);
        return;
    }
    if (!fits.isEmpty())
        insertPlainText(fits);
    event->accept();
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    const QString fits = committed.isEmpty() ? committed : fitting(committed, event->replacementLength());
    if (fits.size() == committed.size()) {
        PasteGuarded::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
    PasteGuarded::inputMethodEvent(&cut);
    event->accept();
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    // Qt takes Markdown that comes first and alone as formatted text even in a plain-text field;
    // the memo takes its plain text.
    QString text;
    if (source != nullptr && source->hasText())
        text = source->text();
    else if (source != nullptr && !source->formats().isEmpty() &&
             source->formats().front() == QStringLiteral("text/markdown"))
        text = QTextDocumentFragment::fromMarkdown(QString::fromUtf8(source->data(QStringLiteral("text/markdown"))))
                   .toPlainText();
    if (text.isEmpty()) {
        PasteGuarded::insertFromMimeData(source);
        return;
    }
    const QString fits = fitting(text);
    cut_ = fits.size() < text.size();
    if (fits.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(fits);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TMemo::dropEvent(QDropEvent* event)
{
    // Text moved here from another control or program would be taken from its source whole; what
    // the limit cut off would be lost. A drop that is cut is a copy: the source keeps its text.
    cut_ = false;
    PasteGuarded::dropEvent(event);
    if (cut_ && event->isAccepted() && event->dropAction() == Qt::MoveAction)
        event->setDropAction(Qt::CopyAction);
}
