#pragma once

#include <QString>

#include <optional>
#include <string>

// Holds the whole road of a stake, from the text put into the prompt's field to the failure
// box's message, against the rules: the field's limit (at most 255 units, never half of a
// pair), the conversion of the field's text, the failure message quoting that text exactly
// (NUL characters and unpaired surrogates included), the full stop of the failure display and
// the isolated quote of the message on the screen. Returns the first difference, or nothing.
std::optional<std::string> findQtRoadDisagreement(const QString& put);

// UTF-16 units from bytes, two to a unit (low byte first); an odd last byte is left out.
QString unitsFromBytes(const unsigned char* data, std::size_t size);
