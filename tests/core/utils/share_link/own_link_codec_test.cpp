#include "core/utils/share_link/own_link_codec.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"

namespace {

const std::string linkKey = "L1nkK3yForTests0123456789abcdefX";

}  // namespace

TEST(OwnLinkCodec, ServerLinksDifferEachTimeAndOpenToTheSameText) {
    const OwnLinkCodec codec(linkKey);
    const std::string spec =
        R"({"protocol":"vless","address":"192.0.2.10","port":"443","private":"true"})";
    const std::string first = codec.serverLink(spec);
    const std::string second = codec.serverLink(spec);
    EXPECT_NE(first, second);
    for (const std::string& link : {first, second}) {
        EXPECT_TRUE(link.starts_with("skarnelio://"));
        EXPECT_TRUE(OwnLinkCodec::isOwnLink(link));
        EXPECT_FALSE(OwnLinkCodec::isSubscriptionLink(link));
        EXPECT_EQ(OwnLinkCodec(linkKey).open(link), spec);
    }
    // Base64 twice: the body is base64 of the cipher's base64 text.
    const std::string cipherText = Base64::decode(first.substr(12));
    EXPECT_EQ(Base64::decode(cipherText).size(), 16 + spec.size());
}

TEST(OwnLinkCodec, SubscriptionLinksCarryTheirMarker) {
    const OwnLinkCodec codec(linkKey);
    const std::string links =
        "vless://id@192.0.2.1:443?type=ws#a\nss://YWVzLTEyOC1nY206cHc@192.0.2.2:8388#b";
    const std::string link = codec.subscriptionLink(links);
    EXPECT_TRUE(link.ends_with("?skarnelio-subscription"));
    EXPECT_TRUE(OwnLinkCodec::isSubscriptionLink(link));
    EXPECT_EQ(codec.open(link), links);
    EXPECT_EQ(codec.open(codec.subscriptionLink("https://example.com/sub")),
              "https://example.com/sub");
}

TEST(OwnLinkCodec, WhatIsNoOwnLinkFailsCleanly) {
    const OwnLinkCodec codec(linkKey);
    EXPECT_THROW(codec.open("skarnelio://not*base64"), FormatError);
    EXPECT_THROW(codec.open("skarnelio://" + Base64::encode("\xff\xfe\xfd")), FormatError);
    EXPECT_THROW(codec.open("skarnelio://" + Base64::encode("c2hvcnQ=")), RangeError);
    EXPECT_THROW(codec.open("skarnelio://" + Base64::encode("@@@@")), FormatError);
    EXPECT_THROW(codec.open("skarnelio://"), RangeError);
}

TEST(OwnLinkCodec, OversizedLinksFailBeforeAnyWork) {
    const OwnLinkCodec codec(linkKey);
    std::string repeated;
    for (int i = 0; i < 340'000; ++i) {
        repeated += OwnLinkCodec::scheme;
    }
    // 4 MB of the scheme alone: removed in one pass, nothing is left to decrypt.
    EXPECT_THROW(codec.open(repeated), AppError);
    repeated += std::string(200'000, 'A');
    try {
        (void)codec.open(repeated);
        ADD_FAILURE() << "opened";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Own link is longer than 4194304 bytes");
    }
}
