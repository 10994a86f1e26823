/*
 * Checks that channel answers held in a QVariant are matched by type and exact value, with no help
 * from conversion.
 */
#include <gtest/gtest.h>

#include "shared_channel/channel_answers.h"

namespace {

TEST(ChannelAnswersTest, OnlyTheExactTextMeansConnected) {
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(QStringLiteral("connected")), true},
        {QVariant(QStringLiteral("Connected")), false},
        {QVariant(QStringLiteral("connected ")), false},
        {QVariant(QStringLiteral("")), false},
        {QVariant(), false},
        {QVariant(true), false},
    };
    for (const auto& [answer, connected] : cases) {
        EXPECT_EQ(ChannelAnswers::isConnected(answer), connected)
            << answer.toString().toStdString();
    }
}

TEST(ChannelAnswersTest, OnlyTheBooleanTrueIsTrue) {
    EXPECT_TRUE(ChannelAnswers::isTrue(QVariant(true)));
    EXPECT_FALSE(ChannelAnswers::isTrue(QVariant(false)));
    // QVariant::toBool() would turn both the text "true" and the number 1 into true, so these two
    // cases fail if the check stops looking at the type.
    EXPECT_FALSE(ChannelAnswers::isTrue(QVariant(QStringLiteral("true"))));
    EXPECT_FALSE(ChannelAnswers::isTrue(QVariant(1)));
    EXPECT_FALSE(ChannelAnswers::isTrue(QVariant()));
}

}  // namespace
