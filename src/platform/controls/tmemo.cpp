#include "tmemo.h"

#include "core/whole_characters.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QResizeEvent>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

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

} // namespace

TMemo::TMemo(QWidget* parent) : PasteGuarded(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    document()->setDocumentMargin(0);
    fitLineHeight();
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

void TMemo::SetLines(const QStringList& lines)
{
    setPlainText(lines.join(u'\n'));
    fitLineHeight();
}

void TMemo::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitLineHeight();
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
    // QTextEdit inserts pasted or dropped text as a fragment whose lines come in with the default
    // block format, and would advance by the font's line spacing. Text inserted at the cursor
    // takes the format of the line it goes into. Qt takes Markdown that comes first and alone as
    // formatted text even where rich text is refused; the memo takes its plain text.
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
    if (fits.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(fits);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    boundPages();
}

void TMemo::boundPages()
{
    // QTextEdit lays its document out as one page with no bottom (page height -1). Qt 6.4's layout
    // of such a page slows to a crawl once the text is taller than about 8.4 million pixels: a
    // paste of a megabyte of pay rows froze the window for minutes, in a plain QTextEdit too.
    // Pages of 100,000 lines (2.5 million pixels at the window's size) keep the layout fast. A
    // line that would reach past a page's end starts the next page, so from the 100,000th line on
    // the lines stand one line lower for each page: far below anything the memo shows. QTextEdit
    // sets the page again whenever the width changes, so the page height follows each resize.
    // Past the height that Qt's fixed-point coordinates hold (about 33.5 million pixels, 1.3
    // million lines) the layout stalls all the same, pages or not: MaxLength keeps the player's
    // text below it.
    constexpr int kLinesPerPage = 100'000;
    const QSizeF page = document()->pageSize();
    const qreal height = static_cast<qreal>(QFontMetrics(font()).height()) * kLinesPerPage;
    if (page.height() != height)
        document()->setPageSize(QSizeF(page.width(), height));
}

void TMemo::fitLineHeight()
{
    // Qt would add the font's leading under every line. A new line typed or pasted takes the
    // format of the line it was split from, so setting every line now covers later ones too.
    QTextBlockFormat format;
    const QFontMetricsF metrics(font());
    format.setLineHeight(QFontMetrics(font()).height() - std::ceil(metrics.lineSpacing()),
                         QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    document()->clearUndoRedoStacks();
    boundPages();
}
