#pragma once

#include <QValidator>

// Holds a line field to at most `limit` UTF-16 units without ever splitting a character: what an
// edit brings in beyond the limit is left out from the end of the inserted part, and a character
// of two units that does not fit whole is left out whole. Lone surrogates that were typed or
// pasted as they are stay as they are.
class WholeCharacterLimit : public QValidator {
public:
    WholeCharacterLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

    State validate(QString& input, int& pos) const override;

private:
    int limit_;
};
