#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

// Answers every failure box that comes up while it lives: records what the box showed, then
// presses its OK button, as a player would. The boxes are modal, so it watches from a timer.
class FailureCatcher : public QObject {
public:
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        int buttons;
        Qt::TextFormat format;
        bool mainWindowBlocked;
        QString drawingProblem; // empty when the box showed the whole message, in order, on the screen
    };

    // What is wrong with how the box draws its message: a box or button off the screen, a
    // character on no line or a line wider than the text, or the player's quoted text drawn
    // outside its apostrophes or moving the message's own words. Empty when nothing is.
    static QString drawingProblem(const QMessageBox& box);

    FailureCatcher();

    const QVector<Seen>& seen() const { return seen_; }

private:
    void answer();

    QTimer timer_;
    QVector<Seen> seen_;
    bool answering_ = false;
};
