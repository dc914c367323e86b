#pragma once

// Makes the stand-in faces that travel with the program (a Windows build: DejaVu Sans and P052 Bold
// in the folder "fonts" beside the program) known to Qt's font database, once a run. Elsewhere the
// system's font packages provide them and this does nothing.
#ifdef _WIN32
void AddBundledFonts();
#else
inline void AddBundledFonts() {}
#endif
