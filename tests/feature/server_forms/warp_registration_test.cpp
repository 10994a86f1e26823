/*
 * Drives a WARP registration from the form notifier through HTTP to the stored row, with a fake
 * server answering. The fixture tests prepare a reply in m_warp, show the WARP form and run
 * generateAndSaveWarpAccount, then compare the requests the server saw, the rows in the database
 * and the state of the form. A failed registration must leave rows and state as they were and let
 * the next press try again, while an account that is already stored must keep any request from
 * being sent. The last test checks the generator of random texts on its own, with no server.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "base/errors/errors.h"
#include "core/repository/warp_repository.h"
#include "core/utils/secret_key_generator.h"
#include "feature/server_forms/server_form_test_bed.h"
#include "feature/server_forms/vpn_server_form_specification.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

// The WARP registration against a local stand-in of the registration service.

namespace {

using Reply = FakeHttpServer::Reply;
const QString path = QStringLiteral("/v0a2158/reg");

// The shared registration reply, with whole numbers where the stored account has them.
Json account() {
    QFile file(testDataPath(u"/warp/registration_reply.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    Json reply = Json::parse(file.readAll().toStdString());
    reply["place"] = 3;
    // The first port is the one that ends up in the row and the form, so 2408 is expected below
    // and 500 never shows.
    reply["config"]["peers"][0]["endpoint"]["ports"] = Json::array({2408, 500});
    return reply;
}

// The default argument is evaluated at each call, so every reply starts from a fresh copy of the
// account.
Reply accountReply(const Json& body = account()) {
    return Reply::json(200, QByteArray::fromStdString(body.dump()));
}

class WarpRegistrationTest : public ::testing::Test, public ServerFormTestBed {
protected:
    // The notifier with the WARP form shown.
    std::unique_ptr<VpnServerFormNotifier> buildWithWarpForm() {
        auto notifier = build();
        notifier->setState({.protocol = VPNProtocol::warp});
        return notifier;
    }
};

TEST_F(WarpRegistrationTest, TheRequestCarriesThePublicKeyOfTheStoredKeyAndFreshIdentifiers) {
    // A refused registration stores no account, which lets the second press at the end of this
    // test send a request of its own.
    m_warp.setReply(path, Reply::text(500, "no"));
    auto notifier = buildWithWarpForm();
    EXPECT_THROW(runTask(notifier->generateAndSaveWarpAccount()), WarpRegistrationError);

    // Stops the test here when the count is wrong, since the next line reads the first element.
    ASSERT_EQ(m_warp.requestCount(), 1u);
    const FakeHttpServer::Request request = m_warp.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, path);
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_EQ(request.header("CF-Client-Version"), "a-6.10-2158");
    EXPECT_EQ(request.header("User-Agent"), "okhttp/3.12.1");

    const Json body = Json::parse(request.body.toStdString());
    std::vector<std::string> keys;
    // The keys are collected in the order of the body and compared as a list. This works because
    // Json keeps that order when parsing; a type that sorts its keys would put fcm_token first.
    for (const auto& [key, value] : body.items()) {
        keys.push_back(key);
        EXPECT_TRUE(value.is_string()) << key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"key", "install_id", "fcm_token", "tos", "model",
                                              "serial_number", "locale"}));
    // The key sent is derived from the private key in the preferences, the same one the form later
    // shows as secretKey. An account registered for another key would not match the form.
    SecretKeyGenerator stored(m_preferences->getUserPrivateKey());
    EXPECT_EQ(body["key"], stored.extractPublicKey());

    const std::string installId = body["install_id"];
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
    EXPECT_EQ(installId.size(), 22u);
    EXPECT_TRUE(alphabet.match(QString::fromStdString(installId)).hasMatch()) << installId;
    EXPECT_EQ(body["serial_number"], installId);
    const std::string token = body["fcm_token"];
    const std::string prefix = installId + ":APA91b";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It has to stop the test on failure, because substr throws when the token is shorter than the
    // prefix. The whole token is 22 + 7 + 134 = 163 characters long.
    ASSERT_EQ(token.rfind(prefix, 0), 0u) << token;
    const std::string tail = token.substr(prefix.size());
    EXPECT_EQ(tail.size(), 134u);
    EXPECT_TRUE(alphabet.match(QString::fromStdString(tail)).hasMatch());
    // An exact match down to the millisecond needs a fixed clock, and the model and locale below
    // need fixed device data in the same way.
    EXPECT_EQ(body["tos"], "2023-11-14T22:13:20.000Z");
    EXPECT_EQ(body["model"], "Test OS 1.0, Test Machine");
    EXPECT_EQ(body["locale"], "en_US");

    // Identifiers are new for every registration.
    EXPECT_THROW(runTask(notifier->generateAndSaveWarpAccount()), WarpRegistrationError);
    ASSERT_EQ(m_warp.requestCount(), 2u);
    EXPECT_NE(Json::parse(m_warp.requests()[1].body.toStdString())["install_id"], installId);
}

TEST_F(WarpRegistrationTest, ARegisteredAccountIsStoredAndShownWithTheInstallationKey) {
    m_warp.setReply(path, accountReply());
    auto notifier = buildWithWarpForm();
    runTask(notifier->generateAndSaveWarpAccount());

    const std::string privateKey = *m_preferences->getUserPrivateKey();
    const std::vector<Vpn> rows = servers();
    ASSERT_EQ(rows.size(), 1u);
    const Vpn& row = rows[0];
    // The configuration is compared as text, so the order of its keys counts, and port, MTU and
    // the private flag must be strings. The row keeps the port a second time as a number.
    EXPECT_EQ(row.config, R"({"address":"162.159.192.1","port":"2408","secretKey":")" + privateKey +
                              R"(","publicKey":"serverkey=","reserved":"1,2,3",)"
                              R"("localAddress":"172.16.0.2/32,2606:4700:110::1/128","mtu":"1280",)"
                              R"("ps":"WARP skarnelio","protocol":"warp","private":"false"})");
    EXPECT_EQ(row.ip, "162.159.192.1");
    EXPECT_EQ(row.port, 2408);
    EXPECT_EQ(row.country, "");
    EXPECT_EQ(row.url, "skarnelio://");
    EXPECT_EQ(row.owner, clientId);
    EXPECT_EQ(row.remark, "WARP skarnelio");
    EXPECT_EQ(row.protocol, VPNProtocol::warp);
    EXPECT_FALSE(row.isPublic);
    // The details hold the account after a pass through WarpAccount, not the reply as received, so
    // fields that WarpAccount does not carry are not expected here.
    EXPECT_EQ(row.details, Warp::WarpAccount::fromJson(account()).toJson().dump());
    EXPECT_EQ(m_location.requestCount(), 0u);

    // The uuid is left out of the expected state: it stays absent although a row exists now.
    EXPECT_EQ(notifier->state(), VpnServerFormState(WarpFormState{.address = "162.159.192.1",
                                                                  .port = "2408",
                                                                  .publicKey = "serverkey=",
                                                                  .secretKey = privateKey,
                                                                  .mtu = "1280"}));
    // The account exists now: another press registers nothing.
    runTask(notifier->generateAndSaveWarpAccount());
    EXPECT_EQ(m_warp.requestCount(), 1u);
    // A new form reads the stored account back.
    notifier.reset();
    auto reopened = buildWithWarpForm();
    EXPECT_EQ(std::get<WarpFormState>(reopened->state()).publicKey, "serverkey=");
    EXPECT_EQ(std::get<WarpFormState>(reopened->state()).secretKey, privateKey);
}

// The failure reaches the caller with what the user can be told: refused (with the status), not
// reached, or no account in the reply.
TEST_F(WarpRegistrationTest, ARefusedOrSilentServiceStoresNothingAndSaysWhy) {
    using Reason = WarpRegistrationError::Reason;
    // One way for the service to fail. The name only labels messages, logged is searched for in
    // the Fine records, and status is set just for the refused case, where an HTTP status explains
    // the failure.
    struct Case {
        const char* name;
        Reply reply;
        const char* logged;
        Reason reason;
        std::optional<int> status;
    };
    const Case cases[] = {
        {"status 500", Reply::text(500, "boom"), "HTTP 500", Reason::refused, 500},
        {"no JSON", Reply::json(200, "<html>"), "WARP registration failed", Reason::unreadable,
         std::nullopt},
        {"a missing field", Reply::json(200, R"({"id":"x"})"), "WARP registration failed",
         Reason::unreadable, std::nullopt},
        {"no answer in time", Reply::stalled(), "WARP registration failed", Reason::unreachable,
         std::nullopt},
    };
    // Ends the stalled case after about 300 ms. It is set before the first notifier is built, so
    // it covers all the cases.
    m_warpTimeout = std::chrono::milliseconds(300);
    for (const Case& c : cases) {
        // A new capture for each case keeps the count below at one. Three cases log the same text
        // and would add up in a shared capture.
        const LogCapture logs;
        m_warp.enqueueReply(path, c.reply);
        auto notifier = buildWithWarpForm();
        // The error is caught by hand because its reason and status are compared, which
        // EXPECT_THROW does not allow.
        try {
            runTask(notifier->generateAndSaveWarpAccount());
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const WarpRegistrationError& error) {
            EXPECT_EQ(error.reason(), c.reason) << c.name;
            EXPECT_EQ(error.status(), c.status) << c.name;
        }
        EXPECT_TRUE(servers().empty()) << c.name;
        EXPECT_EQ(notifier->state(), VpnServerFormState(WarpFormState{})) << c.name;
        const auto records = logs.matching(LogLevel::Fine, c.logged);
        EXPECT_EQ(records.size(), 1u) << c.name << "\n" << logs.dump();
        EXPECT_EQ(logs.dump().find("devicekey"), std::string::npos);
    }
}

// These replies can be read as an account but give no usable endpoint, so they end in FormatError,
// unlike the missing field above that ends in WarpRegistrationError.
TEST_F(WarpRegistrationTest, AReplyWithoutPeerOrPortFailsAndKeepsNothing) {
    Json noPeers = account();
    noPeers["config"]["peers"] = Json::array();
    Json noPorts = account();
    noPorts["config"]["peers"][0]["endpoint"]["ports"] = Json::array();
    Json portless = account();
    // An absent list of ports is a case of its own beside the empty one.
    portless["config"]["peers"][0]["endpoint"].erase("ports");
    // One notifier serves all the presses, so a lock or an account left over from a failure would
    // show up as a missing request.
    auto notifier = buildWithWarpForm();
    for (const Json& reply : {noPeers, noPorts, portless}) {
        m_warp.enqueueReply(path, accountReply(reply));
        EXPECT_THROW(runTask(notifier->generateAndSaveWarpAccount()), FormatError);
        EXPECT_TRUE(servers().empty());
        EXPECT_EQ(notifier->state(), VpnServerFormState(WarpFormState{}));
    }
    // The lock was released and no account was kept: the next press registers.
    m_warp.enqueueReply(path, accountReply());
    runTask(notifier->generateAndSaveWarpAccount());
    // Three failed presses and the one that succeeded.
    EXPECT_EQ(m_warp.requestCount(), 4u);
    EXPECT_EQ(servers().size(), 1u);
}

TEST_F(WarpRegistrationTest, ASecondPressWhileOneRunsSendsNothing) {
    m_warp.setReply(path, accountReply().withDelay(std::chrono::milliseconds(200)));
    auto notifier = buildWithWarpForm();
    bool firstDone = false;
    // The notifier and the flag are parameters, not captures: the closure is a temporary that is
    // gone after this statement, while the suspended coroutine lives on and keeps its parameters
    // in its own frame. A QCoro task starts running at once, so the first registration is under
    // way before the second press.
    auto first = [](VpnServerFormNotifier& n, bool& done) -> QCoro::Task<void> {
        QCoro::Task<void> registering = n.generateAndSaveWarpAccount();
        co_await std::move(registering);
        done = true;
    }(*notifier, firstDone);
    runTask(notifier->generateAndSaveWarpAccount());
    // The second press came back while the first was still waiting for its delayed reply, so it
    // neither queued behind it nor waited for it.
    EXPECT_FALSE(firstDone);
    // The coroutine refers to local variables of this test and has to finish before they go away.
    ASSERT_TRUE(runUntil([&] { return firstDone; }));
    EXPECT_EQ(m_warp.requestCount(), 1u);
    EXPECT_EQ(servers().size(), 1u);
}

TEST_F(WarpRegistrationTest, APressBeforeTheStoredAccountIsReadShowsItInsteadOfRegistering) {
    m_database->vpnDao().upsert(Vpn{
        .ip = "162.159.192.9",
        .port = 2408,
        .country = "",
        .config = R"({"address":"162.159.192.9","port":"2408","secretKey":"k","publicKey":"old",)"
                  R"("protocol":"warp","private":"false"})",
        .createDate = DateTime::fromSecondsSinceEpoch(1'600'000'000),
        .url = "skarnelio://",
        .owner = clientId,
        .protocol = VPNProtocol::warp});
    // With a good reply at hand, a registration started by mistake would succeed and show
    // "serverkey=" in place of "old".
    m_warp.setReply(path, accountReply());
    // The event loop does not run between this line and the press, so the stored row has not
    // reached the form yet. The press itself has to find it.
    auto notifier = std::make_unique<VpnServerFormNotifier>(dependencies());
    notifier->setState({.protocol = VPNProtocol::warp});
    EXPECT_EQ(std::get<WarpFormState>(notifier->state()).publicKey, "");
    runTask(notifier->generateAndSaveWarpAccount());
    EXPECT_EQ(m_warp.requestCount(), 0u);
    EXPECT_EQ(std::get<WarpFormState>(notifier->state()).publicKey, "old");
    EXPECT_EQ(std::get<WarpFormState>(notifier->state()).uuid, std::nullopt);
}

TEST(WarpRepository, RandomTextsUseTheWholeAlphabetEvenly) {
    std::size_t counter = 0;
    const RandomBytes counting = [&counter](std::span<unsigned char> out) {
        for (unsigned char& byte : out) {
            // The counter goes on across calls, so the bytes run 0, 1, 2 and so on even if the
            // text is filled in several pieces. The cast wraps 256 back to 0.
            byte = static_cast<unsigned char>(counter++);
        }
    };
    const std::string text = WarpRepository::randomText(256, counting);
    EXPECT_EQ(text.substr(0, 64),
              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
    // The alphabet has 64 characters and a byte has 256 values, so each character stands for
    // exactly four of them and none is favoured. Byte 64 gives "a" again, like byte 0.
    EXPECT_EQ(text.substr(64, 64), text.substr(0, 64));
}

}  // namespace
