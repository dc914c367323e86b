#include "sysutils.h"

#include "core/integer_text.h"

std::int32_t StrToInt(const QString& text)
{
    // A text that UTF-8 cannot carry whole (an unpaired surrogate) is no number. It fails here
    // before the conversion: Qt 6.4 and 6.8 write a replacement character in the surrogate's
    // place, but Qt 6.11 drops it, and "\uD83D1" would read as 1. The message quotes the original.
    if (text.isValidUtf16()) {
        const QByteArray utf8 = text.toUtf8();
        if (const auto value =
                tolmi::parseInteger(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))))
            return *value;
    }
    QString message = QString::fromUtf8(tolmi::kInvalidIntegerFormat.data(),
                                        static_cast<qsizetype>(tolmi::kInvalidIntegerFormat.size()));
    message.replace(message.indexOf(QLatin1String("%s")), 2, text);
    throw EConvertError(message);
}

QString IntToStr(std::int32_t value) { return QString::fromStdString(tolmi::formatInteger(value)); }
