// A helper of scripts/measure-cold-start and scripts/measure-connected-cpu: it looks at the
// application's window on the X server of DISPLAY as a user would.
//
//   window_watch first-paint [timeout-ms]   waits until the window shows the start button and
//                                           prints that moment (CLOCK_REALTIME, nanoseconds)
//   window_watch press-start [timeout-ms]   waits the same, then clicks the start button
//
// The start button is found by its badge, the one area of the badge's purple on the home screen;
// the empty window of the first frames and the pages before the home screen have none.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include <QColor>
#include <QImage>
#include <QPoint>

#include "app/x_client.h"

namespace {

constexpr QRgb badge = 0xFF8E75B5;
// Well under the badge's inner pixels at the smallest size the button draws (about 1,100), well
// over those of a text in the same colour.
constexpr int badgePixels = 600;

bool isBadge(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && (image.pixel(x, y) | 0xFF000000) == badge;
}

// The centre of the pixels inside an area of the badge's colour: a pixel counts when the pixels
// two away on each side have the colour too, which leaves out the strokes of a text.
std::optional<QPoint> badgeCentre(const QImage& image) {
    long long sumX = 0;
    long long sumY = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xFF000000) == badge && isBadge(image, x - 2, y) &&
                isBadge(image, x + 2, y) && isBadge(image, x, y - 2) && isBadge(image, x, y + 2)) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < badgePixels) {
        return std::nullopt;
    }
    return QPoint(static_cast<int>(sumX / count), static_cast<int>(sumY / count));
}

long long realtimeNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const auto timeout = std::chrono::milliseconds(argc > 2 ? std::atoll(argv[2]) : 30'000);
    if (command != "first-paint" && command != "press-start") {
        std::fprintf(stderr, "usage: window_watch first-paint|press-start [timeout-ms]\n");
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        std::fprintf(stderr, "window_watch: no DISPLAY\n");
        return 2;
    }
    XClient x(QString::fromLocal8Bit(display));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const auto window = x.shownWindow(QStringLiteral("skarnelio"))) {
            const QImage image = x.image(window->id);
            if (const auto centre = badgeCentre(image)) {
                const long long seen = realtimeNanoseconds();
                if (command == "press-start") {
                    x.click(window->geometry.topLeft() + *centre);
                }
                std::printf("%lld\n", seen);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "window_watch: no start button within %lld ms\n",
                 static_cast<long long>(timeout.count()));
    return 1;
}
