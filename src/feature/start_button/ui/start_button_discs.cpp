#include "feature/start_button/ui/start_button_discs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include <QColor>
#include <QRgba64>

namespace {

// Distances are told apart in eighths of a device pixel, and the directions of an edge through a
// pixel in four classes (from along a row or column to the diagonal).
constexpr int stepsPerPixel = 8;
constexpr int directions = 4;
// The largest distance the 16-bit entries can tell, in device pixels.
constexpr double farthest = 65535.0 / directions / stepsPerPixel - 1;
// How far from an edge a pixel's square may reach it: half its diagonal, and a little more.
constexpr double edgeReach = 0.75;

struct DiscLayer {
    double diameter;
    int alpha;
};
constexpr DiscLayer discLayers[] = {{StartButtonDiscs::outerDisc, 0x10},
                                    {StartButtonDiscs::middleDisc, 0x18},
                                    {StartButtonDiscs::innerDisc, 0x24}};
const QColor discColour(0x5E, 0x67, 0xB0);
const QColor rippleColour(0x2E, 0xCC, 0x71);
// The first ripple's opacity, at the ring.
constexpr double rippleAlpha = 0.45;

// The colour a solid brush paints with, premultiplied as the raster engine does it.
std::uint32_t brushColour(const QColor& colour) {
    return qPremultiply(colour.rgba64()).toArgb32();
}

// Each channel of a premultiplied pixel times a / 255, rounded as the raster engine does.
std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// A premultiplied colour painted over `destination` with a coverage of 0 to 255, as the raster
// engine's source-over of a solid brush does it.
std::uint32_t paintOver(std::uint32_t destination, std::uint32_t colour, int coverage) {
    if (coverage <= 0) {
        return destination;
    }
    const std::uint32_t source = coverage >= 255 ? colour : byteMul(colour, coverage);
    return source + byteMul(destination, 255 - (source >> 24));
}

// The cosine and sine (the larger first) of a direction class's middle.
struct Direction {
    double a;
    double b;
};
Direction directionOf(int index) {
    const double slope = (index + 0.5) / directions;
    const double a = 1.0 / std::sqrt(1.0 + slope * slope);
    return {a, slope * a};
}

int directionClass(double dx, double dy) {
    const double along = std::max(std::abs(dx), std::abs(dy));
    const double across = std::min(std::abs(dx), std::abs(dy));
    const double slope = along > 0 ? across / along : 0;
    return std::min(static_cast<int>(slope * directions), directions - 1);
}

// The share, 0 to 255, of a pixel's square on the inner side of an edge `s` pixels from the
// pixel's centre (positive when the centre is inside), the edge's normal being `direction`: the
// square's extent across the edge is a + b, and the share grows with the area cut off.
int coverage(double s, const Direction& direction) {
    const double a = direction.a;
    const double b = direction.b;
    const double half = (a + b) / 2;
    double share = 0;
    if (s >= half) {
        return 255;
    }
    if (s <= -half) {
        return 0;
    }
    const double flat = (a - b) / 2;
    if (b < 1e-6) {
        share = (s + half) / a;
    } else if (s < -flat) {
        const double t = s + half;
        share = t * t / (2 * a * b);
    } else if (s > flat) {
        const double t = half - s;
        share = 1 - t * t / (2 * a * b);
    } else {
        share = b / (2 * a) + (s + flat) / a;
    }
    return static_cast<int>(share * 255 + 0.5);
}

// A run of pixels of one colour. The stores are the cost of a frame: sixteen bytes at a time
// (std::fill stores four at a time at -O2).
void fillPixels(std::uint32_t* from, std::uint32_t* to, std::uint32_t colour) {
    using FourPixels = std::uint32_t __attribute__((vector_size(16)));
    const FourPixels four = {colour, colour, colour, colour};
    for (; to - from >= 4; from += 4) {
        std::memcpy(from, &four, sizeof four);
    }
    std::fill(from, to, colour);
}

double stepDistance(std::size_t step) {
    return static_cast<double>(step) / stepsPerPixel;
}

}  // namespace

StartButtonDiscs::Ripple StartButtonDiscs::ripple(int wave, double seconds) {
    const double phase =
        std::fmod(seconds + wave * rippleSeconds / ripples, rippleSeconds) / rippleSeconds;
    return {ringDiameter / 2 + phase * (outerDisc - ringDiameter) / 2, rippleAlpha * (1.0 - phase)};
}

void StartButtonDiscs::addSpans(int y, int x0, int x1, double hole, std::size_t& lastEntry) {
    const QPointF centre = m_geometry.centre;
    const double dy = y + 0.5 - centre.y();
    const auto add = [&](int from, int to) {
        if (to <= from) {
            return;
        }
        m_spans.push_back({.y = y, .x0 = from, .x1 = to, .first = m_entryOf.size()});
        for (int x = from; x < to; ++x) {
            const double dx = x + 0.5 - centre.x();
            const double distance = std::min(std::hypot(dx, dy), farthest);
            const auto step = static_cast<std::size_t>(std::lround(distance * stepsPerPixel));
            const std::size_t entry = step * directions + directionClass(dx, dy);
            lastEntry = std::max(lastEntry, entry);
            m_entryOf.push_back(static_cast<std::uint16_t>(entry));
        }
    };
    if (std::abs(dy) >= hole) {
        add(x0, x1);
        return;
    }
    // The pixels whose centre lies inside the hole are left out.
    const double inner = std::sqrt(hole * hole - dy * dy);
    const int h0 = std::clamp(static_cast<int>(std::ceil(centre.x() - inner - 0.5)), x0, x1);
    const int h1 = std::clamp(static_cast<int>(std::floor(centre.x() + inner - 0.5)) + 1, h0, x1);
    m_holes[static_cast<std::size_t>(y)] = {h0, h1};
    add(x0, h0);
    add(h1, x1);
}

bool StartButtonDiscs::inHole(int x, int y) const {
    if (y < 0 || static_cast<std::size_t>(y) >= m_holes.size()) {
        return false;
    }
    const auto [from, to] = m_holes[static_cast<std::size_t>(y)];
    return x >= from && x < to;
}

void StartButtonDiscs::setCover(const QImage& cover, QPoint at) {
    m_cover.clear();
    const QImage layer = cover.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::uint32_t under = m_geometry.backdrop ? (*m_geometry.backdrop | 0xff000000u) : 0u;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const std::uint32_t colour = line[x];
            const QPoint pixel = at + QPoint(x, y);
            if ((colour >> 24) == 0 || !m_frame.rect().contains(pixel)) {
                continue;
            }
            if (inHole(pixel.x(), pixel.y())) {
                // No frame draws here: the cover over what the picture holds there, once.
                auto* target = reinterpret_cast<std::uint32_t*>(m_frame.scanLine(pixel.y()));
                target[pixel.x()] = colour + byteMul(under, 255 - (colour >> 24));
                continue;
            }
            m_cover.push_back({.x = pixel.x(), .y = pixel.y(), .colour = colour});
        }
    }
    // The next frame is drawn whole, with the cover.
    m_frameSeconds = -1;
    m_drawnReach = m_fullReach;
    forgetCycle();
}

void StartButtonDiscs::setGeometry(const Geometry& requested) {
    Geometry geometry = requested;
    geometry.pixelsPerUnit = std::min(geometry.pixelsPerUnit, farthest / (outerDisc / 2 + 2));
    if (m_made && geometry == m_geometry) {
        return;
    }
    m_made = true;
    m_geometry = geometry;
    forgetCycle();
    m_spans.clear();
    m_entryOf.clear();
    m_cover.clear();
    m_holes.assign(static_cast<std::size_t>(std::max(0, geometry.size.height())), {0, 0});
    const QSize size = geometry.size;
    const QPointF centre = geometry.centre;
    const double pixelsPerUnit = geometry.pixelsPerUnit;

    // The pixels an edge of the outer disc reaches, less those deep inside the badge.
    const double reach = outerDisc / 2 * pixelsPerUnit + 1;
    const double hole = std::max(0.0, badgeDiameter / 2 * pixelsPerUnit - 1.5);
    std::size_t lastEntry = 0;
    for (int y = 0; y < size.height(); ++y) {
        const double dy = y + 0.5 - centre.y();
        if (std::abs(dy) >= reach) {
            continue;
        }
        const double half = std::sqrt(reach * reach - dy * dy);
        const int x0 = std::max(0, static_cast<int>(std::floor(centre.x() - half)));
        const int x1 = std::min(size.width(), static_cast<int>(std::ceil(centre.x() + half)));
        addSpans(y, x0, x1, hole, lastEntry);
    }

    // The still discs for each entry, painted one over the other as QPainter does.
    const std::size_t steps = lastEntry / directions + 1;
    m_discs.assign(steps * directions, 0);
    m_plainStep.assign(steps, true);
    Direction classes[directions];
    for (int d = 0; d < directions; ++d) {
        classes[d] = directionOf(d);
    }
    for (std::size_t step = 0; step < steps; ++step) {
        const double distance = stepDistance(step);
        for (const DiscLayer& disc : discLayers) {
            if (std::abs(disc.diameter / 2 * pixelsPerUnit - distance) < edgeReach) {
                m_plainStep[step] = false;
            }
        }
        for (int d = 0; d < directions; ++d) {
            std::uint32_t pixel = 0;
            for (const DiscLayer& disc : discLayers) {
                QColor colour = discColour;
                colour.setAlpha(disc.alpha);
                pixel =
                    paintOver(pixel, brushColour(colour),
                              coverage(disc.diameter / 2 * pixelsPerUnit - distance, classes[d]));
            }
            m_discs[step * directions + d] = pixel;
        }
    }

    const bool opaque = geometry.backdrop.has_value();
    m_still = QImage(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    m_still.setDevicePixelRatio(geometry.devicePixelRatio);
    m_still.fill(opaque ? QColor::fromRgb(*geometry.backdrop) : QColor(Qt::transparent));
    m_frame = m_still.copy();
    m_frameSeconds = -1;
    m_fullReach = reach;
    m_drawnReach = reach;
    m_discEdges.clear();
    for (const DiscLayer& disc : discLayers) {
        m_discEdges.push_back(disc.diameter / 2 * pixelsPerUnit);
    }
    m_frameColours = m_discs;
    draw(m_still, m_frameColours, m_still.rect(), m_discEdges);
}

double StartButtonDiscs::reachAt(double seconds) const {
    double largest = 0;
    for (int wave = 0; wave < ripples; ++wave) {
        largest = std::max(largest, ripple(wave, seconds).radius);
    }
    return largest * m_geometry.pixelsPerUnit + edgeReach + 1;
}

QRect StartButtonDiscs::squareOfRadius(double radius) const {
    const QPointF centre = m_geometry.centre;
    const QRect square(QPoint(static_cast<int>(std::floor(centre.x() - radius)),
                              static_cast<int>(std::floor(centre.y() - radius))),
                       QPoint(static_cast<int>(std::ceil(centre.x() + radius)),
                              static_cast<int>(std::ceil(centre.y() + radius))));
    return square.intersected(QRect(QPoint(), m_geometry.size));
}

QRect StartButtonDiscs::changeAt(double seconds) const {
    if (seconds == m_frameSeconds) {
        return m_lastChange;
    }
    return squareOfRadius(std::max(m_drawnReach, reachAt(seconds)));
}

const QImage& StartButtonDiscs::rippled(double seconds) {
    if (seconds == m_frameSeconds) {
        return m_frame;
    }
    m_lastChange = changeAt(seconds);
    m_frameSeconds = seconds;
    m_drawnReach = reachAt(seconds);
    struct Wave {
        double radius;
        std::uint32_t colour;
    };
    Wave waves[ripples];
    for (int wave = 0; wave < ripples; ++wave) {
        const Ripple r = ripple(wave, seconds);
        QColor colour = rippleColour;
        colour.setAlphaF(static_cast<float>(r.alpha));
        waves[wave] = {r.radius * m_geometry.pixelsPerUnit, brushColour(colour)};
    }
    Direction classes[directions];
    for (int d = 0; d < directions; ++d) {
        classes[d] = directionOf(d);
    }
    m_frameColours.resize(m_discs.size());
    const std::size_t steps = m_plainStep.size();
    for (std::size_t step = 0; step < steps; ++step) {
        const double distance = stepDistance(step);
        std::uint32_t* colours = m_frameColours.data() + step * directions;
        const std::uint32_t* discs = m_discs.data() + step * directions;
        bool plain = m_plainStep[step];
        for (const Wave& wave : waves) {
            plain = plain && std::abs(wave.radius - distance) >= edgeReach;
        }
        if (plain) {
            // Away from every edge: each ripple covers the pixel whole or not at all, in every
            // direction alike.
            std::uint32_t pixel = discs[0];
            for (const Wave& wave : waves) {
                if (distance < wave.radius) {
                    pixel = paintOver(pixel, wave.colour, 255);
                }
            }
            std::fill(colours, colours + directions, pixel);
            continue;
        }
        for (int d = 0; d < directions; ++d) {
            std::uint32_t pixel = discs[d];
            for (const Wave& wave : waves) {
                pixel = paintOver(pixel, wave.colour, coverage(wave.radius - distance, classes[d]));
            }
            colours[d] = pixel;
        }
    }
    m_frameEdges = m_discEdges;
    for (const Wave& wave : waves) {
        m_frameEdges.push_back(wave.radius);
    }
    draw(m_frame, m_frameColours, m_lastChange, m_frameEdges);
    // The cover over the pixels drawn anew, as QPainter paints it over them.
    auto* bits = reinterpret_cast<std::uint32_t*>(m_frame.bits());
    const auto stride = static_cast<std::size_t>(m_frame.bytesPerLine()) / sizeof(std::uint32_t);
    for (const CoverPixel& pixel : m_cover) {
        if (m_lastChange.contains(pixel.x, pixel.y)) {
            std::uint32_t& target = bits[stride * pixel.y + pixel.x];
            target = pixel.colour + byteMul(target, 255 - (pixel.colour >> 24));
        }
    }
    return m_frame;
}

const QImage& StartButtonDiscs::cycleFrame(int index, int frames) {
    frames = std::max(frames, 1);
    index = std::clamp(index, 0, frames - 1);
    if (frames != m_cycleFrames) {
        forgetCycle();
        m_cycleFrames = frames;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (!m_cycle.empty() && !m_cycle[slot].isNull()) {
        return m_cycle[slot];
    }
    const QImage& frame = rippled(static_cast<double>(index) / frames);
    if (static_cast<std::size_t>(frame.sizeInBytes()) * static_cast<std::size_t>(frames) >
        cycleBudget) {
        return frame;
    }
    m_cycle.resize(static_cast<std::size_t>(frames));
    m_cycle[slot] = frame.copy();
    return m_cycle[slot];
}

QRect StartButtonDiscs::cycleChange(int from, int to, int frames) const {
    if (from == to) {
        return {};
    }
    frames = std::max(frames, 1);
    return squareOfRadius(std::max(reachAt(static_cast<double>(from) / frames),
                                   reachAt(static_cast<double>(to) / frames)));
}

void StartButtonDiscs::forgetCycle() {
    m_cycle.clear();
    m_cycle.shrink_to_fit();
    m_cycleFrames = 0;
}

void StartButtonDiscs::draw(QImage& picture, std::vector<std::uint32_t>& colours, const QRect& area,
                            const std::vector<double>& edges) const {
    if (m_geometry.backdrop) {
        // The backdrop under each colour: opaque pixels, as Format_RGB32 holds them.
        const std::uint32_t backdrop = *m_geometry.backdrop | 0xff000000u;
        for (std::uint32_t& colour : colours) {
            colour = colour + byteMul(backdrop, 255 - (colour >> 24));
        }
    }
    const std::uint32_t* pixels = colours.data();
    const std::uint16_t* entryOf = m_entryOf.data();
    // The rows by their first pixel: scanLine() would look at the picture's sharing each time.
    auto* bits = reinterpret_cast<std::uint32_t*>(picture.bits());
    const auto stride = static_cast<std::size_t>(picture.bytesPerLine()) / sizeof(std::uint32_t);
    const double cx = m_geometry.centre.x();
    // A pixel farther than this from every edge has the colour of its run: its square lies on one
    // side of each edge (half its diagonal), with an eighth of a pixel for the distance steps.
    constexpr double band = 0.85;
    // The edges from the largest: each row's pixels near them then come in order from the left,
    // the largest's first on the left side and last on the right.
    std::vector<double> largestFirst = edges;
    std::sort(largestFirst.begin(), largestFirst.end(), std::greater<>());
    std::vector<std::pair<int, int>> onEdges;
    std::vector<std::pair<double, double>> rightSides;
    const auto pixelAt = [](double position) {
        return static_cast<int>(std::floor(position - 0.5));
    };
    for (const Span& span : m_spans) {
        if (span.y < area.top() || span.y > area.bottom()) {
            continue;
        }
        const int x0 = std::max(span.x0, area.left());
        const int x1 = std::min(span.x1, area.right() + 1);
        if (x1 <= x0) {
            continue;
        }
        // The pixels of the row near an edge: on each side of the centre, those between the
        // edge's circles a band inside and outside it (all across the middle where the inner one
        // misses the row), a pixel more on each side.
        const double dy = span.y + 0.5 - m_geometry.centre.y();
        onEdges.clear();
        rightSides.clear();
        for (const double edge : largestFirst) {
            const double outer = (edge + band) * (edge + band) - dy * dy;
            if (outer <= 0) {
                continue;
            }
            const double outerHalf = std::sqrt(outer);
            const double inner = edge > band ? (edge - band) * (edge - band) - dy * dy : -1;
            if (inner <= 0) {
                onEdges.emplace_back(pixelAt(cx - outerHalf) - 1, pixelAt(cx + outerHalf) + 2);
                continue;
            }
            const double innerHalf = std::sqrt(inner);
            onEdges.emplace_back(pixelAt(cx - outerHalf) - 1, pixelAt(cx - innerHalf) + 2);
            rightSides.emplace_back(innerHalf, outerHalf);
        }
        for (auto side = rightSides.rbegin(); side != rightSides.rend(); ++side) {
            onEdges.emplace_back(pixelAt(cx + side->first) - 1, pixelAt(cx + side->second) + 2);
        }
        std::uint32_t* line = bits + stride * span.y;
        const std::uint16_t* entries = entryOf + span.first - span.x0;
        int x = x0;
        for (const auto& [from, to] : onEdges) {
            const int runEnd = std::clamp(from, x, x1);
            if (runEnd > x) {
                fillPixels(line + x, line + runEnd, pixels[entries[x]]);
                x = runEnd;
            }
            const int edgeEnd = std::clamp(to, x, x1);
            for (; x < edgeEnd; ++x) {
                line[x] = pixels[entries[x]];
            }
        }
        if (x < x1) {
            fillPixels(line + x, line + x1, pixels[entries[x]]);
        }
    }
}
