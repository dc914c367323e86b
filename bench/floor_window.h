#pragma once

#include <QDialog>
#include <QWidget>

#include <random>

class QLabel;
class QLineEdit;
class QPushButton;

// The floors that the game's window and stake prompt are measured against: plain Qt Widgets,
// written the ordinary way, of the same shape as the game's own. The window has the game's
// twelve controls of the same kinds, places and fonts; its throw button sets the same three
// texts (roll, coins, message) from a generator. The prompt is a dialog with a label, a line
// edit and two buttons.

// The look both floors and the game share: the classic style with its own palette.
void useFloorLook();

class FloorWindow : public QWidget {
public:
    FloorWindow();
    QPushButton* throwButton() const { return throw_; }
    // What a click on the throw button does.
    void throwOnce();

private:
    QLineEdit* roll_;
    QLineEdit* coinsField_;
    QLabel* message_;
    QPushButton* throw_;
    std::mt19937 engine_{20240611u};
    int coins_ = 50;
};

class FloorPrompt : public QDialog {
public:
    FloorPrompt();
};
