#include "view/widgets/relative_time_ticker.h"

#include <chrono>
#include <optional>

#include <gtest/gtest.h>
#include <QLabel>

#include "l10n/display_format.h"
#include "support/event_loop.h"
#include "support/test_clock.h"
#include "view/view_test_window.h"

namespace {

using namespace std::chrono_literals;

// A label that says how long ago `then` was, made again by the ticker.
struct TickedLabel {
    explicit TickedLabel(QWidget* window)
        : label(new QLabel(window)),
          ticker(new RelativeTimeTicker(
              label, clock, [this] { return then; }, [this] { show(); })) {
        show();
    }
    void show() {
        ++refreshes;
        label->setText(then ? DisplayFormat::of("en").relativeTime(*then, clock.now()) : QString());
    }

    TestClock clock;
    std::optional<Clock::TimePoint> then = clock.now();
    int refreshes = 0;
    QLabel* label;
    RelativeTimeTicker* ticker;
};

}  // namespace

// The text moves with the clock while it is shown, once at each whole minute; hidden, it waits,
// and it is true again as soon as it shows.
TEST(RelativeTimeTicker, TheTextFollowsTheClockWhileShown) {
    const auto window = makeThemedWindow();
    TickedLabel ticked(window.get());
    ticked.label->show();
    processEvents();
    EXPECT_EQ(ticked.label->text(), QStringLiteral("now"));
    ticked.clock.advance(59s);
    EXPECT_EQ(ticked.label->text(), QStringLiteral("now"));
    ticked.clock.advance(1s);
    EXPECT_EQ(ticked.label->text(), QStringLiteral("1 minute ago"));
    ticked.clock.advance(9min);
    EXPECT_EQ(ticked.label->text(), QStringLiteral("10 minutes ago"));
    ticked.clock.advance(50min);
    EXPECT_EQ(ticked.label->text(), QStringLiteral("1 hour ago"));

    ticked.label->hide();
    const int refreshes = ticked.refreshes;
    ticked.clock.advance(2h);
    processEvents();
    EXPECT_EQ(ticked.refreshes, refreshes) << "nothing runs while it is hidden";
    ticked.label->show();
    EXPECT_EQ(ticked.label->text(), QStringLiteral("3 hours ago"));
}

// A new time followed counts its steps from itself; none stops the steps.
TEST(RelativeTimeTicker, ANewTimeIsFollowedFromItself) {
    const auto window = makeThemedWindow();
    TickedLabel ticked(window.get());
    ticked.label->show();
    processEvents();
    ticked.clock.advance(30s);
    ticked.then = ticked.clock.now();
    ticked.show();
    ticked.ticker->follow();
    ticked.clock.advance(30s);
    EXPECT_EQ(ticked.label->text(), QStringLiteral("now")) << "the old time's minute is not this";
    ticked.clock.advance(30s);
    EXPECT_EQ(ticked.label->text(), QStringLiteral("1 minute ago"));

    ticked.then.reset();
    ticked.show();
    ticked.ticker->follow();
    const int refreshes = ticked.refreshes;
    ticked.clock.advance(10min);
    processEvents();
    EXPECT_EQ(ticked.refreshes, refreshes);
}
