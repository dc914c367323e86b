#pragma once

#include <QApplication>

#include <memory>

// Starts Qt's application object. Where no window system can be reached (no display, no usable
// platform plugin) Qt would abort with a core dump; this prints one line saying why and ends the
// process with status 2 instead.
std::unique_ptr<QApplication> StartWindowSystem(int& argc, char** argv);

// Ends the window system once the run is over and gives the status to end the process with.
// Qt 6.4's Wayland connection can wait for ever in its own teardown (its event thread stays
// blocked on a read that no other reader will finish); on Wayland the process therefore ends
// here, with the standard streams flushed, instead of tearing the connection down. Seen on Qt 6.4
// (Debian 12); not looked for on Qt 6.8, where ending so costs nothing either.
int EndWindowSystem(std::unique_ptr<QApplication> application, int status);
