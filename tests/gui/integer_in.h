#pragma once

#include "platform/sysutils.h"

#include <QString>

#include <cstdint>
#include <optional>

// The integer that the game reads in `text`, or nothing where its reading fails.
inline std::optional<std::int32_t> integerIn(const QString& text)
{
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}
