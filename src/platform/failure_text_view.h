#pragma once

#include <QLabel>
#include <QTextLayout>

// The failure box's message on the screen. Its text stays the message exactly as it was built
// (what the box holds and a screen reader reads); what it draws is laid out left to right, with
// the part between the first and the last apostrophe (the text the player gave) isolated, so
// that its direction marks and right-to-left letters stay between the apostrophes. Lines wrap at
// word boundaries, or inside a word that is wider than the line.
class FailureText : public QLabel {
public:
    FailureText(const QString& message, QWidget* parent);

    // Lays the text out at most `widest` pixels wide; returns the size it takes.
    QSize layOut(int widest);

    // The text as drawn: the isolated quote, line breaks as line separators.
    static QString displayText(const QString& message);

    const QTextLayout& layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

private:
    QTextLayout layout_;
    QSize size_;
};
