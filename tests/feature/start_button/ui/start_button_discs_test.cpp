#include "feature/start_button/ui/start_button_discs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

namespace {

// The geometries the button draws at: small and large, the centre on a pixel's middle or edge,
// and one of a fractional pixel ratio whose centre lies anywhere.
struct Case {
    const char* name;
    StartButtonDiscs::Geometry geometry;
};
std::vector<Case> cases() {
    return {
        {"small", {.size = {135, 135}, .centre = {67.5, 67.5}, .pixelsPerUnit = 0.35}},
        {"large", {.size = {496, 496}, .centre = {248, 248}, .pixelsPerUnit = 1.3}},
        {"fractional",
         {.size = {301, 299},
          .centre = {150.3, 149.7},
          .pixelsPerUnit = 0.78,
          .devicePixelRatio = 1.25}},
    };
}

const double discDiameters[] = {StartButtonDiscs::outerDisc, StartButtonDiscs::middleDisc,
                                StartButtonDiscs::innerDisc};

// The discs and ripples as QPainter draws them: antialiased ellipses of the drawing's units, one
// over the other, into a transparent layer.
QImage paintedDiscs(const StartButtonDiscs::Geometry& geometry, const double* seconds) {
    QImage image(geometry.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(geometry.centre);
    painter.scale(geometry.pixelsPerUnit, geometry.pixelsPerUnit);
    painter.setPen(Qt::NoPen);
    const int alphas[] = {0x10, 0x18, 0x24};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor(0x5E, 0x67, 0xB0, alphas[i]));
        painter.drawEllipse(QPointF(), discDiameters[i] / 2, discDiameters[i] / 2);
    }
    if (seconds) {
        for (int wave = 0; wave < StartButtonDiscs::ripples; ++wave) {
            const auto ripple = StartButtonDiscs::ripple(wave, *seconds);
            QColor colour(0x2E, 0xCC, 0x71);
            colour.setAlphaF(static_cast<float>(ripple.alpha));
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(), ripple.radius, ripple.radius);
        }
    }
    return image;
}

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                     std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Compares the picture with QPainter's: the same away from the edges (where no pixel's square
// meets an edge), within a few levels on them; the pixels inside the badge are not compared (the
// badge covers them).
void expectAsPainted(const QImage& picture, const QImage& painted,
                     const StartButtonDiscs::Geometry& geometry, std::vector<double> edges,
                     const std::string& what) {
    ASSERT_EQ(picture.size(), painted.size()) << what;
    const QImage mine = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (double& edge : edges) {
        edge *= geometry.pixelsPerUnit;
    }
    // A little over the picture's hole, whose edge pixels it may leave out.
    const double badge = StartButtonDiscs::badgeDiameter / 2 * geometry.pixelsPerUnit - 1.4;
    int worstOnEdges = 0;
    int differentAway = 0;
    QString firstAway;
    for (int y = 0; y < mine.height(); ++y) {
        for (int x = 0; x < mine.width(); ++x) {
            const double distance =
                std::hypot(x + 0.5 - geometry.centre.x(), y + 0.5 - geometry.centre.y());
            if (distance < badge) {
                continue;
            }
            const bool onEdge = std::any_of(edges.begin(), edges.end(), [&](double edge) {
                return std::abs(distance - edge) < 1.5;
            });
            const int difference = channelDifference(mine.pixel(x, y), painted.pixel(x, y));
            if (onEdge) {
                worstOnEdges = std::max(worstOnEdges, difference);
            } else if (difference > 0) {
                if (differentAway++ == 0) {
                    firstAway = QStringLiteral("(%1, %2) at %3: %4 for %5")
                                    .arg(x)
                                    .arg(y)
                                    .arg(distance)
                                    .arg(mine.pixel(x, y), 8, 16)
                                    .arg(painted.pixel(x, y), 8, 16);
                }
            }
        }
    }
    EXPECT_EQ(differentAway, 0) << what << ", first " << firstAway.toStdString();
    EXPECT_LE(worstOnEdges, 12) << what;
}

std::vector<double> discEdges() {
    return {discDiameters[0] / 2, discDiameters[1] / 2, discDiameters[2] / 2};
}

// The still discs are the ones QPainter draws, at every size.
TEST(StartButtonDiscs, TheStillDiscsAreThoseQPainterDraws) {
    for (const Case& c : cases()) {
        StartButtonDiscs discs;
        discs.setGeometry(c.geometry);
        const QImage& still = discs.still();
        EXPECT_EQ(still.size(), c.geometry.size) << c.name;
        EXPECT_EQ(still.devicePixelRatio(), c.geometry.devicePixelRatio) << c.name;
        expectAsPainted(still, paintedDiscs(c.geometry, nullptr), c.geometry, discEdges(), c.name);
    }
}

// A frame is the discs with the three ripples QPainter draws for that moment, the fading ones
// far out and the strong ones near the ring.
TEST(StartButtonDiscs, AFrameIsTheRipplesQPainterDrawsForItsMoment) {
    for (const Case& c : cases()) {
        StartButtonDiscs discs;
        discs.setGeometry(c.geometry);
        for (const double seconds : {0.0, 0.37, 1.5, 2.999, 47.25}) {
            std::vector<double> edges = discEdges();
            for (int wave = 0; wave < StartButtonDiscs::ripples; ++wave) {
                edges.push_back(StartButtonDiscs::ripple(wave, seconds).radius);
            }
            const std::string what = std::string(c.name) + " at " + std::to_string(seconds);
            expectAsPainted(discs.rippled(seconds), paintedDiscs(c.geometry, &seconds), c.geometry,
                            edges, what);
        }
    }
}

// The ripples move: each moment has its frame, and the same moment the same one.
TEST(StartButtonDiscs, TheRipplesMoveWithTheClock) {
    StartButtonDiscs discs;
    discs.setGeometry(cases()[1].geometry);
    const QImage first = discs.rippled(10.0);
    EXPECT_NE(first, discs.still());
    EXPECT_NE(discs.rippled(10.2), first);
    EXPECT_EQ(discs.rippled(10.2), discs.rippled(10.2));
}

// A frame draws only what changed since the one before; after any run of frames the picture is
// the one drawn whole for that moment, opaque or not.
TEST(StartButtonDiscs, FramesAfterFramesAreTheFrameDrawnWhole) {
    for (Case c : cases()) {
        for (const bool opaque : {false, true}) {
            c.geometry.backdrop = opaque ? std::optional<QRgb>(0xFF141729) : std::nullopt;
            StartButtonDiscs running;
            running.setGeometry(c.geometry);
            for (double seconds = 20.0; seconds < 23.5; seconds += 0.043) {
                const QRect change = running.changeAt(seconds);
                running.rippled(seconds);
                EXPECT_EQ(running.lastChange(), change);
                StartButtonDiscs fresh;
                fresh.setGeometry(c.geometry);
                ASSERT_EQ(running.rippled(seconds), fresh.rippled(seconds))
                    << c.name << (opaque ? " opaque" : "") << " at " << seconds;
            }
            // Outside the largest ripple the discs are still: a frame changes less than the whole.
            EXPECT_LT(running.changeAt(20.5).width(), c.geometry.size.width()) << c.name;
        }
    }
}

// Over a backdrop the picture is opaque, and it is the translucent one painted over that colour.
TEST(StartButtonDiscs, OverABackdropThePictureIsTheTranslucentOneOverIt) {
    for (const Case& c : cases()) {
        StartButtonDiscs translucent;
        translucent.setGeometry(c.geometry);
        StartButtonDiscs::Geometry opaqueGeometry = c.geometry;
        opaqueGeometry.backdrop = 0xFF141729;
        StartButtonDiscs opaque;
        opaque.setGeometry(opaqueGeometry);
        for (const bool still : {true, false}) {
            const QImage& layer = still ? translucent.still() : translucent.rippled(5.5);
            const QImage& picture = still ? opaque.still() : opaque.rippled(5.5);
            EXPECT_FALSE(picture.hasAlphaChannel()) << c.name;
            QImage over(c.geometry.size, QImage::Format_RGB32);
            over.fill(QColor(0x14, 0x17, 0x29));
            QPainter painter(&over);
            painter.drawImage(QRectF(QPointF(), QSizeF(c.geometry.size)), layer,
                              QRectF(layer.rect()));
            painter.end();
            const double badge =
                StartButtonDiscs::badgeDiameter / 2 * c.geometry.pixelsPerUnit - 1.4;
            int different = 0;
            for (int y = 0; y < over.height(); ++y) {
                for (int x = 0; x < over.width(); ++x) {
                    const double distance = std::hypot(x + 0.5 - c.geometry.centre.x(),
                                                       y + 0.5 - c.geometry.centre.y());
                    different += distance >= badge && picture.pixel(x, y) != over.pixel(x, y);
                }
            }
            EXPECT_EQ(different, 0) << c.name << (still ? " still" : " rippled");
        }
    }
}

// A cover (the ring and the badge) is painted over each frame as QPainter paints it over the
// frame without one, and a frame drawn after frames keeps it.
TEST(StartButtonDiscs, TheCoverIsPaintedOverEachFrame) {
    for (Case c : cases()) {
        c.geometry.backdrop = 0xFF141729;
        QImage cover(QSize(90, 90), QImage::Format_ARGB32_Premultiplied);
        cover.fill(Qt::transparent);
        QPainter coverPainter(&cover);
        coverPainter.setRenderHint(QPainter::Antialiasing);
        coverPainter.setPen(QPen(QColor(0x2E, 0xCC, 0x71), 6));
        coverPainter.setBrush(QColor(0x8E, 0x75, 0xB5));
        coverPainter.drawEllipse(QPointF(45, 45), 40, 40);
        coverPainter.end();
        const QPoint at(c.geometry.centre.toPoint() - QPoint(45, 45));

        StartButtonDiscs bare;
        bare.setGeometry(c.geometry);
        StartButtonDiscs covered;
        covered.setGeometry(c.geometry);
        covered.setCover(cover, at);
        for (const double seconds : {7.0, 7.05, 7.6, 9.3}) {
            QImage expected = bare.rippled(seconds).copy();
            // In the picture's own pixels, whatever its pixel ratio.
            expected.setDevicePixelRatio(1);
            QPainter painter(&expected);
            painter.drawImage(QRectF(QPointF(at), QSizeF(cover.size())), cover,
                              QRectF(cover.rect()));
            painter.end();
            const QImage& frame = covered.rippled(seconds);
            int different = 0;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    different += frame.pixel(x, y) != expected.pixel(x, y);
                }
            }
            EXPECT_EQ(different, 0) << c.name << " at " << seconds;
        }
    }
}

// A second's cycle of frames: each is the frame drawn for its moment, whatever was drawn before,
// and it is kept (asked for again, it is not drawn anew) unless the cycle would outgrow its
// budget; the change between two frames holds every pixel in which they differ.
TEST(StartButtonDiscs, TheCycleKeepsTheFramesDrawnForTheirMoments) {
    std::vector<Case> all = cases();
    // Twenty frames of this one outgrow the budget.
    all.push_back({"huge", {.size = {720, 720}, .centre = {360, 360}, .pixelsPerUnit = 1.88}});
    constexpr int frames = 20;
    for (Case c : all) {
        for (const bool opaque : {false, true}) {
            c.geometry.backdrop = opaque ? std::optional<QRgb>(0xFF141729) : std::nullopt;
            const std::string what = std::string(c.name) + (opaque ? " opaque" : "");
            StartButtonDiscs cycle;
            cycle.setGeometry(c.geometry);
            const bool kept = static_cast<std::size_t>(cycle.still().sizeInBytes()) * frames <=
                              StartButtonDiscs::cycleBudget;
            EXPECT_EQ(kept, std::string(c.name) != "huge") << what;
            std::vector<QImage> shown;
            for (const int index : {0, 7, 1, 19, 8, 2, 13}) {
                StartButtonDiscs fresh;
                fresh.setGeometry(c.geometry);
                const QImage& expected = fresh.rippled(index / double(frames));
                const uchar* bits = cycle.cycleFrame(index, frames).constBits();
                ASSERT_EQ(cycle.cycleFrame(index, frames), expected) << what << " " << index;
                // Kept, a frame has pixels of its own; otherwise each is drawn into one picture.
                const uchar* other = cycle.cycleFrame((index + 1) % frames, frames).constBits();
                EXPECT_EQ(other != bits, kept) << what;
                ASSERT_EQ(cycle.cycleFrame(index, frames), expected) << what << " " << index;
            }
            for (int index = 0; index < frames; ++index) {
                shown.push_back(cycle.cycleFrame(index, frames).copy());
            }
            for (int from = 0; from < frames; ++from) {
                for (const int step : {1, 2}) {
                    const int to = (from + step) % frames;
                    const QRect change = cycle.cycleChange(from, to, frames);
                    int outside = 0;
                    for (int y = 0; y < shown[from].height(); ++y) {
                        for (int x = 0; x < shown[from].width(); ++x) {
                            outside += shown[from].pixel(x, y) != shown[to].pixel(x, y) &&
                                       !change.contains(x, y);
                        }
                    }
                    EXPECT_EQ(outside, 0) << what << " " << from << " to " << to;
                }
            }
            EXPECT_TRUE(cycle.cycleChange(3, 3, frames).isEmpty());
        }
    }
}

// The frames of a second serve for every second: the picture of a later moment is the one of its
// place in the cycle, within two levels of rounding where ripples overlap (they are painted over
// each other in another order).
TEST(StartButtonDiscs, TheCycleServesEverySecond) {
    const Case c = cases()[1];
    StartButtonDiscs cycle;
    cycle.setGeometry(c.geometry);
    StartButtonDiscs drawn;
    drawn.setGeometry(c.geometry);
    for (const int index : {0, 5, 12, 19}) {
        for (const int second : {1, 2, 3, 7}) {
            const QImage& later = drawn.rippled(second + index / 20.0);
            const QImage& kept = cycle.cycleFrame(index, 20);
            int worst = 0;
            for (int y = 0; y < later.height(); ++y) {
                for (int x = 0; x < later.width(); ++x) {
                    worst = std::max(worst, channelDifference(later.pixel(x, y), kept.pixel(x, y)));
                }
            }
            EXPECT_LE(worst, 2) << index << " in second " << second;
        }
    }
}

}  // namespace
