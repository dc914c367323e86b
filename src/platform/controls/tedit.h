#pragma once

#include "border_style.h"

#include <QLineEdit>

// A single-line text field. Its text starts right at the inner edge of its border; with a single
// border and AutoSize (the defaults) its height follows its font: the font's height plus 8. A
// paste is taken up to its first line break; a read-only field takes none at all.
class TEdit : public QLineEdit {
    // Its own meta object: findChild<TEdit*> and qobject_cast then find only these.
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent);

    QString Text() const { return text(); }
    void SetText(const QString& text);

    void SetBorderStyle(BorderStyle border);
    void SetAutoSize(bool autoSize);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The field's text is set only through SetText, which also tells a screen reader of a value
    // written again and shows the text from its start.
    using QLineEdit::setText;

    void fitHeight();

    BorderStyle border_ = BorderStyle::Single;
    bool autoSize_ = true;
};
