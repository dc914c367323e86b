#pragma once

#include "paste_guard.h"

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line text field with no border and no scroll bars that wraps long lines at word
// breaks. Tab moves the focus on; Enter inserts a line break. Editable, and keeps its size; an
// empty or missing clipboard pastes nothing.
class TMemo : public PasteGuarded<QPlainTextEdit> {
public:
    explicit TMemo(QWidget* parent);

    QStringList Lines() const;
    void SetLines(const QStringList& lines);
};
