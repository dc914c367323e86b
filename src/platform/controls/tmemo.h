#pragma once

#include "paste_guard.h"

#include <QStringList>
#include <QTextEdit>

// A multi-line text field with no border and no scroll bars that wraps long lines at word
// breaks. Tab moves the focus on; Enter inserts a line break. Editable, and keeps its size; an
// empty or missing clipboard pastes nothing. Its lines are plain text and advance by the font's
// height, with no leading between them. A paste of megabytes takes what it takes in a plain
// QTextEdit whose document has a page height.
class TMemo : public PasteGuarded<QTextEdit> {
    // Its own meta object: findChild<TMemo*> and qobject_cast then find only these.
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent);

    QStringList Lines() const;
    void SetLines(const QStringList& lines);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void fitLineHeight();
    void boundPages();
};
