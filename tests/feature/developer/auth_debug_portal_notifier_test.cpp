/*
 * Checks a lock that opens once a typed text contains its code and stays open whatever is typed
 * later.
 */
#include <vector>

#include <gtest/gtest.h>

#include "feature/developer/auth_debug_portal_notifier.h"

namespace {

TEST(AuthDebugPortalNotifierTest, TheCodeAnywhereInTheTextUnlocksForGood) {
    AuthDebugPortalNotifier lock("K@204518q", false);
    std::vector<bool> heard;
    const auto subscription = lock.listen([&heard](bool unlocked) { heard.push_back(unlocked); });
    // Near misses: cut short, first letter in the wrong case, one character replaced. The match
    // must be exact.
    for (const char* text : {"", "K@20451", "k@204518q", "K@204518", "K 204518q"}) {
        lock.onPasswordChanged(text);
        EXPECT_FALSE(lock.state()) << text;
    }
    lock.onPasswordChanged("xxK@204518qyy");
    EXPECT_TRUE(lock.state());
    lock.onPasswordChanged("");
    lock.onPasswordChanged("wrong");
    EXPECT_TRUE(lock.state());
    // Listeners hear the change once, not each later text.
    EXPECT_EQ(heard, std::vector<bool>{true});
}

// An empty string is contained in any text, so a plain search would open this lock at the first
// key press.
TEST(AuthDebugPortalNotifierTest, AnEmptyCodeOpensOnlyThroughTheConfiguration) {
    AuthDebugPortalNotifier locked("", false);
    locked.onPasswordChanged("");
    locked.onPasswordChanged("anything");
    EXPECT_FALSE(locked.state());
    AuthDebugPortalNotifier configured("", true);
    EXPECT_TRUE(configured.state());
}

}  // namespace
