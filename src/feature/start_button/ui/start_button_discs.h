#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QSize>

// The start button's three discs, and the ripples that spread over them while it is connected, as
// one picture: three still discs of the button's blue, and three translucent green discs a second
// apart, each growing from the ring to the outer disc in three seconds and fading as it grows.
//
// Every pixel of that picture depends only on its distance from the centre (and, on a disc's
// antialiased edge, on the direction, as a pixel's square crosses the edge), so a frame is a
// table of colours by distance, looked up once a pixel: no path is filled and nothing of the
// paint engine runs for a frame, which the widget then copies whole. The edges take the share of
// each pixel's square inside the disc, as the paint engine's antialiasing does, and the colours
// are painted over each other with the engine's own arithmetic, so the picture is the one
// QPainter draws: the same inside the discs, within a few levels on their edges.
//
// Over a backdrop of one colour the pictures are opaque (that colour painted under them), which
// the widget copies without blending and without its parents painting under it; without one they
// are translucent. The pixels well inside the badge's disc are left as they are: the badge covers
// them.
class StartButtonDiscs final {
public:
    // The drawing's units, shared with StartButton.
    static constexpr double outerDisc = 380;
    static constexpr double middleDisc = 280;
    static constexpr double innerDisc = 180;
    static constexpr double ringDiameter = 106;
    static constexpr double badgeDiameter = 100;
    // A ripple's time from the ring to the outer disc; a new one starts every third of it.
    static constexpr double rippleSeconds = 3.0;
    static constexpr int ripples = 3;

    struct Geometry {
        // The picture's size in device pixels.
        QSize size;
        // Where the centre lies, in device pixels from the picture's top left corner.
        QPointF centre;
        // Device pixels to a unit of the drawing.
        double pixelsPerUnit = 1;
        qreal devicePixelRatio = 1;
        // The colour under the picture, when it is one (opaque).
        std::optional<QRgb> backdrop;

        bool operator==(const Geometry&) const = default;
    };
    // The same geometry again keeps what was made for it.
    void setGeometry(const Geometry& geometry);

    // The layer painted over the ripples' frames (the ring and the badge), premultiplied, its
    // top left corner at `at` (device pixels of the picture): each frame has it painted over it,
    // as QPainter paints a picture over another, so that the widget copies one picture alone.
    void setCover(const QImage& cover, QPoint at);

    // The discs alone.
    const QImage& still() const { return m_still; }
    // The discs with the ripples of the moment `seconds` on the clock (the ripples' phase), and
    // the cover over them; the
    // same moment again returns the same frame without drawing it anew. A frame draws only the
    // square that changed since the one before: the ripples' reach in both, as outside the
    // largest ripple the discs are still.
    const QImage& rippled(double seconds);
    // The part of the picture (device pixels) that the frame of `seconds` changes, or the last
    // one changed, after the frame drawn last.
    QRect changeAt(double seconds) const;
    QRect lastChange() const { return m_lastChange; }

    // The ripples come back every second (one starts each second and grows as the one before), so
    // one second of frames serves for all of them: frame `index` of a cycle of `frames` a second
    // is the picture rippled() draws for `index / frames` seconds. Each is drawn once and kept, as
    // long as the cycle's frames fit in cycleBudget bytes; otherwise each is drawn when asked for.
    // They are kept until the geometry, the cover or the number of frames changes, or until
    // forgetCycle().
    static constexpr std::size_t cycleBudget = std::size_t{32} << 20;
    const QImage& cycleFrame(int index, int frames);
    // The part of the picture (device pixels) in which two frames of the cycle differ.
    QRect cycleChange(int from, int to, int frames) const;
    // Lets the kept frames go (the ripples stopped).
    void forgetCycle();

    // The radius (in the drawing's units) and the opacity of each ripple at `seconds`.
    struct Ripple {
        double radius = 0;
        double alpha = 0;
    };
    static Ripple ripple(int wave, double seconds);

private:
    // A run of pixels of one row that the discs reach, and where its entries start.
    struct Span {
        int y = 0;
        int x0 = 0;
        int x1 = 0;
        std::size_t first = 0;
    };
    void addSpans(int y, int x0, int x1, double hole, std::size_t& lastEntry);
    // The radius in device pixels within which the ripples of `seconds` change the discs.
    double reachAt(double seconds) const;
    QRect squareOfRadius(double radius) const;
    // Writes the pixels of the spans inside `area` from the colours of their entries
    // (premultiplied ARGB), over the backdrop when there is one. `edges` are the radii (device
    // pixels) where the colour changes: between them a row's pixels are of one colour, filled as
    // one run, and only the pixels on an edge are looked up one by one.
    void draw(QImage& picture, std::vector<std::uint32_t>& colours, const QRect& area,
              const std::vector<double>& edges) const;

    // A pixel of the cover that lets the ripples show through, painted over each frame.
    struct CoverPixel {
        int x = 0;
        int y = 0;
        std::uint32_t colour = 0;
    };
    bool inHole(int x, int y) const;

    Geometry m_geometry;
    bool m_made = false;
    std::vector<Span> m_spans;
    // For each row, the pixels left out inside the badge (an empty range for none).
    std::vector<std::pair<int, int>> m_holes;
    std::vector<CoverPixel> m_cover;
    double m_fullReach = 0;
    // For each pixel of the spans, in their order: its entry of the colour tables.
    std::vector<std::uint16_t> m_entryOf;
    // The colours of the discs alone by entry, whether a distance step has no edge of a disc
    // near it (its entries are alike), and the colours of the frame with the ripples; the
    // discs' edges, and those of the frame.
    std::vector<std::uint32_t> m_discs;
    std::vector<bool> m_plainStep;
    std::vector<std::uint32_t> m_frameColours;
    std::vector<double> m_discEdges;
    std::vector<double> m_frameEdges;
    QImage m_still;
    QImage m_frame;
    double m_frameSeconds = -1;
    // The frames of the cycle drawn so far (null where not yet), for m_cycleFrames a second.
    std::vector<QImage> m_cycle;
    int m_cycleFrames = 0;
    // The reach of the ripples in the frame drawn last (the whole picture before the first).
    double m_drawnReach = 0;
    QRect m_lastChange;
};
