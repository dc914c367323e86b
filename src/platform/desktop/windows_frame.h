#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// What a Windows build does with its windows through Windows itself, where Qt would do otherwise
// (Windows only).

// The main window as Windows shows it: its outer corner, frame included, at `corner` in the
// screen's device pixels at every resolution (moved just enough to stand inside the work area),
// placed as it is first shown; a frame with a maximise box and no sizing border, the window's
// fixed outer size as its maximised one and a restore at once after maximising, so that
// maximising changes nothing and every window manager (an X one under Wine too) knows the size
// is fixed; and the program's icon resource MAINICON (32 x 32, 16 colours) in its title bar.
void UseWindowsFrame(QWidget& window, QPoint corner);

// The program's task-bar entry: a window of no size that owns every top-level window of the
// program (and gives those without an icon MAINICON), shows `title` and MAINICON on the task bar
// and hands the activation on to the topmost window it owns; Close on the task bar closes that
// window; minimised (from the task bar or the main window's minimise box) it hides its windows,
// restored it brings them back. Made once, before the first window.
void UseTaskBarEntry(const QString& title);
