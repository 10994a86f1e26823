#pragma once

#include <QRectF>

class QPainter;

// The frame of the bordered rows and list buttons: corner radius 8, a 1-pixel line in the outline
// colour, drawn just inside `area`.
namespace BorderedFrame {

inline constexpr qreal radius = 8;

void paint(QPainter& painter, const QRectF& area);

}  // namespace BorderedFrame
