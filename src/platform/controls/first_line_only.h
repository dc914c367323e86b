#pragma once

#include <QValidator>

// A one-line field takes what an edit brings in up to its first line break (CR or LF), as
// one-line fields take a paste on the platform the game was designed for: "100" copied with its
// line end gives "100", and "12\r\n34" gives "12". Only a paste or a drop can bring a line break
// (typed, Enter leaves the field), so the field's own text never holds one and the first break
// is always in the part just brought in, which ends at the cursor. Then `next`, if given, has its
// say on what is left.
class FirstLineOnly : public QValidator {
public:
    explicit FirstLineOnly(QObject* parent, const QValidator* next = nullptr) : QValidator(parent), next_(next) {}

    State validate(QString& input, int& pos) const override;

private:
    const QValidator* next_;
};
