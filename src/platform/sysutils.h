#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

// Failures and conversions as the window's handlers use them.

// A failure that a handler lets escape. The platform catches it where it dispatched the event
// and shows its message in the failure box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& utf8Message) : std::runtime_error(utf8Message) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// A text that is not an integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Text to integer by the game's rules; throws EConvertError quoting the whole text.
std::int32_t StrToInt(const QString& text);

// Integer to plain decimal text.
QString IntToStr(std::int32_t value);
