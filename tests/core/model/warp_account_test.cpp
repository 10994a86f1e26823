/*
 * Checks reading a WARP registration reply into an account, writing it back, and the values
 * computed from it. The tests start from one stored reply, edit its JSON tree and read the result,
 * so each case differs from a valid reply in a single place.
 */
#include "core/model/warp_account.h"

#include <gtest/gtest.h>
#include <QFile>

#include "base/errors/errors.h"
#include "support/test_paths.h"

namespace {

// A registration reply as the service sends it, with a fractional place and port to be cut.
Json reply() {
    // Read anew at each call, so an edit made by one case cannot reach the next.
    QFile file(testDataPath(u"/warp/registration_reply.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Json::parse(file.readAll().toStdString());
}

TEST(WarpAccount, ReadsTheReplyAndWritesItBackWithTheSameKeys) {
    const Json original = reply();
    const Warp::WarpAccount account = Warp::WarpAccount::fromJson(original);
    EXPECT_EQ(account.place, 3);
    EXPECT_EQ(account.config.peers.at(0).endpoint.ports, (std::vector<std::int64_t>{2408, 500}));
    // Computed from the config's clientId; the last test shows that a clientId which is not Base64
    // makes this call fail.
    EXPECT_EQ(account.config.reserved(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(account.config.peers.at(0).endpoint.ipv4(), "162.159.192.1");
    EXPECT_EQ(account.config.interface.localAddresses(), "172.16.0.2/32,2606:4700:110::1/128");

    // The reply's fractional place and port are cut to integers on reading, so the expected tree
    // needs the cut values before the two can be equal.
    Json expected = original;
    expected["place"] = 3;
    expected["config"]["peers"][0]["endpoint"]["ports"] = Json::array({2408, 500});
    EXPECT_EQ(account.toJson(), expected);
    EXPECT_EQ(Warp::WarpAccount::fromJson(account.toJson()), account);

    const std::string text = toString(account);
    EXPECT_EQ(text.rfind("WarpAccount(id: device-1, ", 0), 0u);
    EXPECT_NE(text.find("Peer(publicKey: serverkey=, endpoint: Endpoint(v4: "), std::string::npos);
    // The text form must not show the token or the licence, which the stored reply carries.
    EXPECT_EQ(text.find("SECRET-TOKEN"), std::string::npos);
    EXPECT_EQ(text.find("LICENSE-KEY"), std::string::npos);
}

TEST(WarpAccount, OptionalPartsMayBeMissingOrNull) {
    struct Case {
        const char* name;
        // Changes a fresh copy of the reply before it is read.
        std::function<void(Json&)> edit;
        // Tells whether the part that was removed or nulled is unset in the account.
        std::function<bool(const Warp::WarpAccount&)> holds;
    };
    const Case cases[] = {
        {"no policy", [](Json& j) { j.erase("policy"); }, [](const auto& a) { return !a.policy; }},
        {"null policy", [](Json& j) { j["policy"] = nullptr; },
         [](const auto& a) { return !a.policy; }},
        {"no ttl", [](Json& j) { j["account"].erase("ttl"); },
         [](const auto& a) { return !a.account.ttl; }},
        {"no ports", [](Json& j) { j["config"]["peers"][0]["endpoint"].erase("ports"); },
         [](const auto& a) { return !a.config.peers[0].endpoint.ports; }},
    };
    for (const Case& c : cases) {
        Json json = reply();
        c.edit(json);
        const Warp::WarpAccount account = Warp::WarpAccount::fromJson(json);
        EXPECT_TRUE(c.holds(account)) << c.name;
        EXPECT_FALSE(account.toJson().dump().empty()) << c.name;
    }
    Json noPolicy = reply();
    noPolicy.erase("policy");
    // A missing policy is written back as null, so the key is there even when the reply had none.
    EXPECT_TRUE(Warp::WarpAccount::fromJson(noPolicy).toJson()["policy"].is_null());
}

TEST(WarpAccount, ReadingFailsWholeOnAMissingOrMistypedKey) {
    // Each edit breaks one rule: a wrong type, a required key removed or nulled, a list replaced
    // by an object, or a part that is present but incomplete, such as the empty policy.
    const std::function<void(Json&)> edits[] = {
        [](Json& j) { j["place"] = "3"; },
        [](Json& j) { j["place"] = true; },
        [](Json& j) { j["account"].erase("quota"); },
        [](Json& j) { j["token"] = nullptr; },
        [](Json& j) { j["warp_enabled"] = 1; },
        [](Json& j) { j["config"]["peers"] = Json::object(); },
        [](Json& j) { j["config"]["peers"][0] = "peer"; },
        [](Json& j) { j["config"]["peers"][0]["endpoint"]["ports"] = Json::array({"2408"}); },
        [](Json& j) { j["policy"] = Json::object(); },
        [](Json& j) { j.erase("config"); },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        Json json = reply();
        edits[i](json);
        // The index is the only label, so it counts the edits above from 0.
        EXPECT_THROW(Warp::WarpAccount::fromJson(json), AppError) << i;
    }
    Warp::Config config = Warp::WarpAccount::fromJson(reply()).config;
    // Changed after reading, because the clientId is decoded when reserved() is called.
    config.clientId = "not base64!";
    EXPECT_THROW(config.reserved(), FormatError);
}

}  // namespace
