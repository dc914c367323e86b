#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <string_view>

// Failures and conversions as the window's handlers use them.

// A failure that a handler lets escape. The platform catches it where it dispatched the event
// and shows its message in the failure box. The message is kept as the text it is: it may quote
// what the player typed, NUL characters and unpaired UTF-16 halves included.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    const QString& Message() const noexcept { return message_; }

private:
    QString message_;
    QByteArray utf8_;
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

// The game's own texts are UTF-8 views; the window shows QStrings.
inline QString Utf8Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
