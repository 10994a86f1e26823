#pragma once

#include <cstdlib>

#include <QColor>
#include <QImage>
#include <QRect>

// How many pixels of `area` in a picture of the start button are in its ring's green: none while
// idle, an arc's worth while connecting, a whole ring's while connected.
inline int ringPixels(const QImage& picture, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - 0x2E) < 24 && std::abs(c.green() - 0xCC) < 24 &&
                std::abs(c.blue() - 0x71) < 24) {
                ++count;
            }
        }
    }
    return count;
}
