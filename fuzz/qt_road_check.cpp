#include "qt_road_check.h"

#include "core/failure_text.h"
#include "integer_text_rules.h"
#include "platform/dialogs/failure_box.h"
#include "platform/dialogs/whole_character_limit.h"
#include "platform/sysutils.h"

#include <cstdio>

namespace {

constexpr int kFieldLimit = 255;
const QString kTail = QStringLiteral("' is not a valid integer value");

// The text with everything outside printable ASCII as \uXXXX, for reports.
std::string shown(const QString& text)
{
    std::string out = "\"";
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\') {
            out += static_cast<char>(c.unicode());
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c.unicode());
            out += escaped;
        }
    }
    return out + "\"";
}

// The rules look at ASCII characters only; every other unit is a character no rule accepts.
std::string asRulesSee(const QString& text)
{
    std::string out;
    for (const QChar c : text)
        out += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x80';
    return out;
}

// What the field keeps of a text put into it whole: 255 units, less the first half of a pair
// that the limit would cut.
QString fieldKeeps(const QString& put)
{
    QString kept = put.left(kFieldLimit);
    if (kept.size() < put.size() && kept.back().isHighSurrogate() && put[kept.size()].isLowSurrogate())
        kept.chop(1);
    return kept;
}

} // namespace

QString unitsFromBytes(const unsigned char* data, std::size_t size)
{
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

std::optional<std::string> findQtRoadDisagreement(const QString& put)
{
    // The field, as a paste of the whole text at its end leaves it.
    QString field = put;
    int cursor = static_cast<int>(field.size());
    WholeCharacterLimit limit(kFieldLimit, nullptr);
    if (limit.validate(field, cursor) != QValidator::Acceptable)
        return "the field refused " + shown(put);
    if (field != fieldKeeps(put))
        return "the field kept " + shown(field) + " of " + shown(put) + ", expected " + shown(fieldKeeps(put));

    const std::optional<std::int32_t> expected = integer_text_rules::readInteger(asRulesSee(field));
    std::optional<std::int32_t> got;
    QString message;
    try {
        got = StrToInt(field);
    } catch (const EConvertError& failure) {
        message = failure.Message();
    }
    if (expected != got)
        return "the value of " + shown(field) + " is " + (got ? std::to_string(*got) : "a failure") + ", expected " +
               (expected ? std::to_string(*expected) : "a failure");
    if (got)
        return std::nullopt;

    if (message != QLatin1Char('\'') + field + kTail)
        return "the message for " + shown(field) + " is " + shown(message);
    // The failure display adds the full stop after the message's last letter.
    const QString displayed = tolmi::wantsFullStop(message.back().unicode()) ? message + u'.' : message;
    if (displayed != message + u'.')
        return "the failure display shows " + shown(displayed);

    // On the screen: the quote isolated right after the opening apostrophe and closed right before
    // the last one, the message's own words after it, nothing lost.
    const QString screen = FailureDisplayText(displayed);
    const QString words = QChar(0x2069) + kTail + u'.';
    const qsizetype breaks = displayed.count(QStringLiteral("\r\n"));
    if (!screen.startsWith(QStringLiteral("'") + QChar(0x2068)) || !screen.endsWith(words) ||
        screen.size() != displayed.size() + 2 - breaks || screen.count(QChar(0)) != displayed.count(QChar(0)))
        return "the screen shows " + shown(screen) + " for " + shown(displayed);
    return std::nullopt;
}
