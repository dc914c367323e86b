#include "bundled_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

#include <cstdio>

void AddBundledFonts()
{
    static const bool added = [] {
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        // Without them the named faces fall to the system's nearest: the window still opens, with
        // other sizes, so the program says why.
        const QStringList names = folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
        if (names.isEmpty())
            std::fprintf(stderr, "tolmi: no fonts in %s\n", qPrintable(QDir::toNativeSeparators(folder.path())));
        for (const QString& name : names) {
            if (QFontDatabase::addApplicationFont(folder.filePath(name)) < 0)
                std::fprintf(stderr, "tolmi: the font %s could not be loaded\n", qPrintable(name));
        }
        return true;
    }();
    (void)added;
}
