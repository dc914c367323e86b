#include "failure_display_text.h"

namespace {
constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);
} // namespace

QString FailureDisplayText(const QString& message)
{
    QString shown = message;
    const qsizetype open = shown.indexOf(u'\'');
    const qsizetype close = shown.lastIndexOf(u'\'');
    if (open >= 0 && close > open) {
        shown.insert(close, kPopDirectionalIsolate);
        shown.insert(open + 1, kFirstStrongIsolate);
    }
    // An isolate does not end at a line separator, as it would at a paragraph's end.
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(u'\n', QChar::LineSeparator);
    shown.replace(u'\r', QChar::LineSeparator);
    return shown;
}
