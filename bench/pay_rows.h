#pragma once

#include <QString>

// `units` UTF-16 units of pay rows, lines of three digits as a doubled pay table grows.
inline QString payRows(qsizetype units)
{
    const QString rows = QStringLiteral("111\n222\n333\n444\n555\n666\n777\n888\n");
    QString text;
    text.reserve(units + rows.size());
    while (text.size() < units)
        text += rows;
    text.truncate(units);
    return text;
}
