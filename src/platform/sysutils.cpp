#include "sysutils.h"

#include "core/integer_text.h"

std::int32_t StrToInt(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (const auto value = tolmi::parseInteger(view))
        return *value;
    throw EConvertError(tolmi::invalidIntegerMessage(view));
}

QString IntToStr(std::int32_t value) { return QString::fromStdString(tolmi::formatInteger(value)); }
