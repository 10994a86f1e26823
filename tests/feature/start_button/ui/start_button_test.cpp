#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "feature/start_button/start_button_picture.h"
#include "feature/start_button/ui/start_button.h"
#include "support/event_loop.h"
#include "support/test_clock.h"

namespace {

using namespace std::chrono_literals;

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

    m_clock.advance(500ms);
    EXPECT_NE(picture(), first);
    m_button->setGeometry(0, 0, 400, 400);
    const QImage smaller = picture();
    EXPECT_EQ(smaller.size(), QSize(400, 400) * smaller.devicePixelRatio());
    EXPECT_GT(ringPixels(smaller, QRect(200 - 70, 200 - 70, 140, 140)), 0);
}

}  // namespace
