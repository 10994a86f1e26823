// A helper of scripts/measure-cold-start and scripts/measure-connected-cpu: it looks at the
// application's window on the X server of DISPLAY as a user would, and minimises it, beside a
// window manager (a desktop's) by asking the manager, and without one as one would.
//
//   window_watch first-paint [timeout-ms]   waits until the window shows the start button and
//                                           prints that moment (CLOCK_REALTIME, nanoseconds)
//   window_watch press-start [timeout-ms]   waits the same, then clicks the start button until it
//                                           shows its green ring (or the arc of connecting): a
//                                           click in the first moments may find the window not
//                                           yet taking input
//   window_watch minimise [timeout-ms]      waits for the window, then has the window manager
//                                           minimise it, or where none runs takes it off the
//                                           screen and marks it iconic (ICCCM WM_STATE), which
//                                           Qt reads as minimised
//   window_watch restore [timeout-ms]       shows a window so minimised again
//   window_watch resize <w>x<h> [timeout-ms] gives the shown window that size, at the top left,
//                                           and prints the size it got (a window manager may
//                                           keep it smaller, to fit its frame on the screen)
//   window_watch picture <file> [timeout-ms] saves what the shown window shows (a PNG)
//
// The start button is found by its badge: the largest round area of the badge's purple on the
// screen, whatever its size (the button draws itself to fit the window). The empty window of the
// first frames and the pages before the home screen have none; a text in the same colour has no
// area of it, only strokes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include "app/x_client.h"

namespace {

constexpr QRgb badge = 0xFF8E75B5;
// The smallest badge taken for one: a disc of about ten pixels across, inner pixels only. A text
// of the colour has a few inner pixels at most, where strokes meet.
constexpr int smallestBadgeArea = 60;

bool isBadgeColour(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && (image.pixel(x, y) | 0xFF000000) == badge;
}

// An inner pixel of an area of the badge's colour: the pixels two away on each side have the
// colour too, which leaves out the strokes of a text and the antialiased edge.
bool isInner(const QImage& image, int x, int y) {
    return isBadgeColour(image, x, y) && isBadgeColour(image, x - 2, y) &&
           isBadgeColour(image, x + 2, y) && isBadgeColour(image, x, y - 2) &&
           isBadgeColour(image, x, y + 2);
}

struct Area {
    QRect bounds;
    int pixels = 0;
};

// The areas of inner pixels, each a set of pixels joined side by side.
std::vector<Area> innerAreas(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    std::vector<char> inner(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            inner[static_cast<std::size_t>(y) * width + x] = isInner(image, x, y) ? 1 : 0;
        }
    }
    std::vector<Area> areas;
    std::vector<QPoint> stack;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!inner[static_cast<std::size_t>(y) * width + x]) {
                continue;
            }
            Area area{.bounds = QRect(x, y, 1, 1)};
            inner[static_cast<std::size_t>(y) * width + x] = 0;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++area.pixels;
                area.bounds |= QRect(p, QSize(1, 1));
                for (const QPoint next :
                     {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                    if (next.x() < 0 || next.y() < 0 || next.x() >= width || next.y() >= height) {
                        continue;
                    }
                    char& seen = inner[static_cast<std::size_t>(next.y()) * width + next.x()];
                    if (seen) {
                        seen = 0;
                        stack.push_back(next);
                    }
                }
            }
            areas.push_back(area);
        }
    }
    return areas;
}

// Round enough for the badge: about as wide as high, and filling most of its square (a disc
// fills 79 %, the rocket inside the badge takes some of that).
bool isRound(const Area& area) {
    const int w = area.bounds.width();
    const int h = area.bounds.height();
    const double fill = static_cast<double>(area.pixels) / (static_cast<double>(w) * h);
    return area.pixels >= smallestBadgeArea && 4 * w >= 3 * h && 4 * h >= 3 * w && fill > 0.5 &&
           fill < 0.85;
}

// The largest round area of the badge's colour.
std::optional<QRect> badgeBounds(const QImage& image) {
    std::optional<Area> largest;
    for (const Area& area : innerAreas(image)) {
        if (isRound(area) && (!largest || area.pixels > largest->pixels)) {
            largest = area;
        }
    }
    if (!largest) {
        return std::nullopt;
    }
    return largest->bounds;
}

// Whether the ring around the badge shows: pixels near the ring's green (0x2ECC71) within twice
// the badge's size, as the full ring and the spinning arc have and the idle button has not.
bool showsRing(const QImage& image, const QRect& badgeArea) {
    QRect square(QPoint(), badgeArea.size() * 2);
    square.moveCenter(badgeArea.center());
    square = square.intersected(image.rect());
    int green = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (std::abs(c.red() - 0x2E) < 24 && std::abs(c.green() - 0xCC) < 24 &&
                std::abs(c.blue() - 0x71) < 24) {
                ++green;
            }
        }
    }
    return green >= 8;
}

// The application's window: the largest shown one of its title (Qt maps a 1x1 window of the same
// title beside it).
std::optional<XClient::Window> applicationWindow(XClient& x, const QString& title) {
    std::optional<XClient::Window> largest;
    for (const auto& window : x.topLevelWindows()) {
        if (window.viewable && window.title == title &&
            (!largest || window.geometry.width() * window.geometry.height() >
                             largest->geometry.width() * largest->geometry.height())) {
            largest = window;
        }
    }
    return largest;
}

long long realtimeNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

int usage() {
    std::fprintf(stderr,
                 "usage: window_watch first-paint|press-start|minimise|restore [timeout-ms]\n"
                 "       window_watch resize <w>x<h> [timeout-ms]\n"
                 "       window_watch picture <file> [timeout-ms]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool withArgument = command == "picture" || command == "resize";
    if (command != "first-paint" && command != "press-start" && command != "minimise" &&
        command != "restore" && !withArgument) {
        return usage();
    }
    if (withArgument && argc < 3) {
        return usage();
    }
    const QString argument = withArgument ? QString::fromLocal8Bit(argv[2]) : QString();
    QSize size;
    if (command == "resize") {
        const QStringList sides = argument.split(QLatin1Char('x'));
        size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
        if (size.isEmpty()) {
            return usage();
        }
    }
    const int timeoutArgument = withArgument ? 3 : 2;
    const auto timeout = std::chrono::milliseconds(
        argc > timeoutArgument ? std::atoll(argv[timeoutArgument]) : 30'000);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        std::fprintf(stderr, "window_watch: no DISPLAY\n");
        return 2;
    }
    XClient x(QString::fromLocal8Bit(display));
    const QString title = QStringLiteral("skarnelio");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<std::chrono::steady_clock::time_point> clicked;
    long long seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (command == "restore") {
            if (const auto window = x.minimisedWindow(title)) {
                x.restore(window->id);
                return 0;
            }
        } else if (const auto window = applicationWindow(x, title)) {
            if (command == "minimise") {
                x.minimise(window->id);
                return 0;
            }
            if (command == "resize") {
                const QSize got = x.resize(window->id, size);
                std::printf("%dx%d\n", got.width(), got.height());
                return 0;
            }
            const QImage image = x.image(window->id);
            if (command == "picture") {
                if (image.isNull() || !image.save(argument)) {
                    std::fprintf(stderr, "window_watch: cannot save %s\n", argv[2]);
                    return 1;
                }
                return 0;
            }
            if (const auto badgeArea = badgeBounds(image)) {
                if (command == "first-paint") {
                    std::printf("%lld\n", realtimeNanoseconds());
                    return 0;
                }
                if (clicked && showsRing(image, *badgeArea)) {
                    std::printf("%lld\n", seen);
                    return 0;
                }
                // A click, and another while the button still shows no ring three seconds on.
                const auto now = std::chrono::steady_clock::now();
                if (!clicked || now - *clicked > std::chrono::seconds(3)) {
                    if (!clicked) {
                        seen = realtimeNanoseconds();
                    }
                    x.click(window->geometry.topLeft() + badgeArea->center());
                    clicked = now;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(command == "press-start" ? 50 : 2));
    }
    std::fprintf(stderr, "window_watch: %s within %lld ms\n",
                 command == "restore"                                   ? "no minimised window"
                 : command == "press-start" && clicked                  ? "no ring after the click"
                 : command == "first-paint" || command == "press-start" ? "no start button"
                                                                        : "no window",
                 static_cast<long long>(timeout.count()));
    return 1;
}
