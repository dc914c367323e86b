#pragma once

#include <QWidget>

// A box: from the outside in, a 2-pixel sunken edge, a 1-pixel raised bevel, its colour and its
// caption centred. Not a tab stop.
class TPanel : public QWidget {
public:
    explicit TPanel(QWidget* parent);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};
