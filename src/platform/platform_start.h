#pragma once

#include <QApplication>

#include <memory>

// Starts Qt's application object. Where no window system can be reached (no display, no usable
// platform plugin) Qt would abort with a core dump; this prints one line saying why and ends the
// process with status 2 instead.
std::unique_ptr<QApplication> StartWindowSystem(int& argc, char** argv);
