#pragma once

#include <QLabel>

// An opaque one-line caption at the top left of its box. With AutoSize (the default) it takes
// the size of its caption whenever the caption or the font changes, from when Qt polishes it
// (before it is first shown).
class TLabel : public QLabel {
    // Its own meta object: findChild<TLabel*> and qobject_cast then find only these.
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    void SetAutoSize(bool autoSize);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The caption is set only through SetCaption, which also fits the label and tells a screen
    // reader of a caption written again.
    using QLabel::setText;

    void fitToCaption();

    bool autoSize_ = true;
};
