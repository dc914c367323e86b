// The start-up floor: a plain Qt program that shows a dialog of the stake prompt's shape and,
// once it is accepted, a window of the game window's shape, then runs until that is closed.

#include "floor_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    useFloorLook();
    FloorPrompt prompt;
    if (prompt.exec() != QDialog::Accepted)
        return 0;
    FloorWindow window;
    window.show();
    return QApplication::exec();
}
