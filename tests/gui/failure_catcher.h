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
    };

    FailureCatcher();

    const QVector<Seen>& seen() const { return seen_; }

private:
    void answer();

    QTimer timer_;
    QVector<Seen> seen_;
};
