#pragma once

#include <QObject>
#include <QTextLayout>

class QLabel;

// Draws the failure box's message on the box's own label in place of the label's drawing. The
// label keeps the message exactly as it was built (what the box holds and a screen reader reads);
// what it shows is laid out left to right, with the part between the first and the last
// apostrophe (the text the player gave) isolated, so that direction marks and right-to-left
// letters in it stay between the apostrophes. Lines wrap at word boundaries, or inside a word
// that is wider than the line.
class FailureText : public QObject {
    // Its own meta object: findChild<FailureText*> and qobject_cast then find only these.
    Q_OBJECT

public:
    explicit FailureText(QLabel& label);

    // Lays the text out at most `widest` pixels wide and gives the label the size it takes.
    QSize layOut(int widest);

    const QTextLayout& layout() const { return layout_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel& label_;
    QTextLayout layout_;
};
