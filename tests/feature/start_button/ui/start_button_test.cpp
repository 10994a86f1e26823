#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPalette>
#include <QWidget>

#include "feature/start_button/start_button_picture.h"
#include "feature/start_button/ui/start_button.h"
#include "support/event_loop.h"
#include "support/test_clock.h"

namespace {

using namespace std::chrono_literals;

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
public:
    PaintCounter(QWidget* widget, int& paints) : m_paints(paints) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        m_paints += event->type() == QEvent::Paint;
        return false;
    }

private:
    int& m_paints;
};

class StartButtonTest : public ::testing::Test {
protected:
    StartButtonTest() {
        m_window.resize(600, 600);
        m_button = new StartButton(m_clock, &m_window);
        m_button->setGeometry(0, 0, 600, 600);
        m_window.show();
        processEvents();
    }

    QImage picture() { return m_button->grab().toImage(); }

    TestClock m_clock;
    QWidget m_window;
    StartButton* m_button = nullptr;
};

// The frames run only while something moves and the button can be seen: not while idle, not while
// it or its window is hidden, not while the window is minimised; they come back when it shows.
TEST_F(StartButtonTest, FramesRunOnlyWhileSomethingMovesAndTheButtonIsSeen) {
    EXPECT_FALSE(m_button->isAnimated());
    m_button->setStatus(StartButtonStatus::connected, VpnState::started);
    EXPECT_TRUE(m_button->isAnimated());

    m_button->hide();
    EXPECT_FALSE(m_button->isAnimated());
    m_button->show();
    EXPECT_TRUE(m_button->isAnimated());

    m_window.hide();
    EXPECT_FALSE(m_button->isAnimated());
    m_window.show();
    processEvents();
    EXPECT_TRUE(m_button->isAnimated());

    m_window.setWindowState(Qt::WindowMinimized);
    processEvents();
    EXPECT_FALSE(m_button->isAnimated());
    m_window.setWindowState(Qt::WindowNoState);
    processEvents();
    EXPECT_TRUE(m_button->isAnimated());

    // A status that arrives while hidden starts nothing.
    m_window.hide();
    m_button->setStatus(StartButtonStatus::connecting, VpnState::starting);
    EXPECT_FALSE(m_button->isAnimated());
    m_button->setStatus(StartButtonStatus::idle, VpnState::stopped);
    m_window.show();
    processEvents();
    EXPECT_FALSE(m_button->isAnimated());
}

// The cached layers draw the same picture as before: the ring full while connected, an arc while
// connecting, none while idle, and the ripples move with the clock (a resize draws them anew).
TEST_F(StartButtonTest, TheCachedLayersDrawEachStateAndTheRipplesMove) {
    const QRect ringArea(600 / 2 - 80, 600 / 2 - 80, 160, 160);
    const int idle = ringPixels(picture(), ringArea);
    m_button->setStatus(StartButtonStatus::connecting, VpnState::starting);
    const int arc = ringPixels(picture(), ringArea);
    m_button->setStatus(StartButtonStatus::connected, VpnState::started);
    const QImage first = picture();
    const int full = ringPixels(first, ringArea);
    EXPECT_EQ(idle, 0);
    EXPECT_GT(arc, 0);
    EXPECT_GT(full, 2 * arc);

    // The ripples between the ring and the outer disc: greener than the idle discs there.
    m_button->setStatus(StartButtonStatus::idle, VpnState::stopped);
    const QImage still = picture();
    m_button->setStatus(StartButtonStatus::connected, VpnState::started);
    int rippled = 0;
    const auto greenness = [](const QColor& c) { return c.green() - c.red(); };
    for (int x = 300 + 75; x < 300 + 240; ++x) {
        rippled += greenness(first.pixelColor(x, 300)) > greenness(still.pixelColor(x, 300)) + 8;
    }
    EXPECT_GT(rippled, 60);

    m_clock.advance(500ms);
    const QImage later = picture();
    EXPECT_NE(later, first);
    // A ripple starts each second and grows as the one before: a second on, the same picture.
    m_clock.advance(1000ms);
    EXPECT_EQ(picture(), later);
    m_button->setGeometry(0, 0, 400, 400);
    const QImage smaller = picture();
    EXPECT_EQ(smaller.size(), QSize(400, 400) * smaller.devicePixelRatio());
    EXPECT_GT(ringPixels(smaller, QRect(200 - 70, 200 - 70, 140, 140)), 0);
}

// The ripples get a frame about every three pixels they grow, at most 15 and at least 10 a second.
TEST_F(StartButtonTest, RippleFramesFollowTheSize) {
    EXPECT_EQ(m_button->rippleFrameMs(), StartButton::shortestRippleFrameMs);
    m_button->setGeometry(0, 0, 140, 140);
    EXPECT_EQ(m_button->rippleFrameMs(), StartButton::longestRippleFrameMs);
    m_button->setGeometry(0, 0, 300, 300);
    EXPECT_GT(m_button->rippleFrameMs(), StartButton::shortestRippleFrameMs);
    EXPECT_LT(m_button->rippleFrameMs(), StartButton::longestRippleFrameMs);
    m_button->setStatus(StartButtonStatus::connected, VpnState::started);
    EXPECT_TRUE(m_button->isAnimated());
}

// Over one colour the button paints opaquely, so that nothing under it is painted for a frame,
// and looks as it does translucent: here a widget under it keeps it translucent.
TEST_F(StartButtonTest, PaintsOpaquelyOverOneColourAndLooksTheSame) {
    m_window.setAutoFillBackground(true);
    QPalette palette = m_window.palette();
    palette.setColor(QPalette::Window, QColor(0x14, 0x17, 0x29));
    m_window.setPalette(palette);
    processEvents();
    EXPECT_TRUE(m_button->paintsOpaquely());
    m_button->setStatus(StartButtonStatus::connected, VpnState::started);
    m_clock.advance(1234ms);
    const QImage opaque = m_window.grab().toImage();

    // A widget under the button (made before it, so lower), that paints nothing.
    QWidget second;
    second.setAutoFillBackground(true);
    second.setPalette(palette);
    second.resize(600, 600);
    auto* under = new QWidget(&second);
    under->setGeometry(10, 10, 20, 20);
    StartButton button(m_clock, &second);
    button.setGeometry(0, 0, 600, 600);
    second.show();
    processEvents();
    EXPECT_FALSE(button.paintsOpaquely());
    button.setStatus(StartButtonStatus::connected, VpnState::started);
    // The same picture, but for a level of rounding where the ring's edges are painted over
    // the ripples in a translucent picture rather than an opaque one.
    const QImage translucent = second.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = opaque.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), translucent.size());
    int worst = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = translucent.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, 2);

    // Another colour is seen after a change of the palette; a background of more than one colour
    // keeps it translucent.
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF5, 0xFA));
    m_window.setPalette(palette);
    processEvents();
    EXPECT_TRUE(m_button->paintsOpaquely());
    EXPECT_EQ(m_window.grab().toImage().pixelColor(2, 2), QColor(0xF4, 0xF5, 0xFA));
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    palette.setBrush(QPalette::Window, gradient);
    m_window.setPalette(palette);
    processEvents();
    EXPECT_FALSE(m_button->paintsOpaquely());
}

// A second's news of the connection that changes nothing of the button does not repaint it.
TEST_F(StartButtonTest, TheSameStatusAgainRepaintsNothing) {
    m_button->setStatus(StartButtonStatus::idle, VpnState::stopped);
    processEvents();
    int paints = 0;
    PaintCounter counter(m_button, paints);
    m_button->setStatus(StartButtonStatus::idle, VpnState::stopped);
    processEvents();
    EXPECT_EQ(paints, 0);
    m_button->setStatus(StartButtonStatus::connecting, VpnState::starting);
    processEvents();
    EXPECT_GT(paints, 0);
}

}  // namespace
