#pragma once

#include <QProxyStyle>

// Qt's "Windows" style with its three-dimensional edges drawn in whole logical pixels (edges.h):
// Qt draws them one device pixel wide, which leaves a seam of the ground between an edge and
// the fill on a scaled screen.
class ClassicStyle : public QProxyStyle {
public:
    explicit ClassicStyle(QStyle* windowsStyle) : QProxyStyle(windowsStyle) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
