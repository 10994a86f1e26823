/*
 * Checks how the notifier loads, edits, refuses and stores a server form, with submit running
 * against a database and fakes for DNS and the location service. A form enters through setState,
 * from a protocol or a stored key map, or through updateState, as if typed; submit then checks its
 * fields, resolves the address, asks for its location and writes the row. A successful save resets
 * the form to the none form, while a refused or failed one leaves it as it was, so a test that
 * saves twice must set the form again. The last tests cover the installation key, which is in the
 * preferences once build() has run.
 */
#include "feature/server_forms/vpn_server_form_notifier.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"
#include "core/model/subscription.h"
#include "core/repository/dao/subscription_dao.h"
#include "feature/server_forms/server_form_check.h"
#include "feature/server_forms/server_form_test_bed.h"

namespace {

// A well-formed UUID, because submit refuses a VMess or VLESS id that is not one.
constexpr const char* userId = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";

class VpnServerFormNotifierTest : public ::testing::Test, public ServerFormTestBed {
protected:
    // Stores a server under the fixed id row-1 and returns it as read back from the database. The
    // columns are not derived from config, so whatever address the config names, the row says
    // old.example and port 1.
    Vpn storeServer(std::string config, std::optional<std::string> subscription = std::nullopt) {
        if (subscription) {
            // The subscription goes in before the server row that names it. Its id is copied here
            // because the optional itself is moved into the server row afterwards.
            m_database->subscriptionDao().upsert(
                Model::Subscription{.url = "https://list.example/servers",
                                    .createDate = DateTime::fromSecondsSinceEpoch(1'600'000'000),
                                    .id = subscription});
        }
        m_database->vpnDao().upsert(
            Vpn{.ip = "old.example",
                .port = 1,
                .country = "us",
                .config = std::move(config),
                .createDate = DateTime::fromSecondsSinceEpoch(1'600'000'000),
                .url = "vmess://imported-link",
                .id = "row-1",
                .owner = clientId,
                .subscription = std::move(subscription),
                .protocol = VPNProtocol::vmess});
        return *m_database->vpnDao().watchVpn("row-1").fetch();
    }
};

TEST_F(VpnServerFormNotifierTest, AProtocolChoiceGivesItsBlankFormAndAMapFillsIt) {
    auto notifier = build();
    EXPECT_EQ(notifier->state(), VpnServerFormState(NoneFormState{}));
    notifier->setState({});
    EXPECT_EQ(notifier->state(), VpnServerFormState(NoneFormState{}));

    notifier->setState({.protocol = VPNProtocol::vless});
    EXPECT_EQ(notifier->state(), VpnServerFormState(VlessFormState{}));

    // No protocol is passed along with this map, so its own "protocol" key has to choose the form.
    // "private" is the inverse of isPublic: "true" gives the default, a form that is not public.
    const SpecificationMap map{{"address", "s.example"},
                               {"port", "8388"},
                               {"protocol", "shadowsocks"},
                               {"private", "true"}};
    // The id does not come from the map; it is passed beside it and ends up in the form's uuid,
    // which later makes a save replace that row.
    notifier->setState({.id = "row-7", .vpnSpecification = map});
    EXPECT_EQ(notifier->state(), VpnServerFormState(ShadowsocksFormState{
                                     .address = "s.example", .port = "8388", .uuid = "row-7"}));

    // Picking the protocol again gives a blank form without the stored server's id.
    notifier->setState({.protocol = VPNProtocol::shadowsocks});
    EXPECT_EQ(notifier->state(), VpnServerFormState(ShadowsocksFormState{}));

    // This protocol has no form of its own, and choosing it leaves the current form alone instead
    // of clearing it.
    notifier->setState({.protocol = VPNProtocol::skarnelio});
    EXPECT_EQ(notifier->state(), VpnServerFormState(ShadowsocksFormState{}));
    notifier->setPublic(true);
    EXPECT_TRUE(ServerForm::isPublic(notifier->state()));
    // An absent choice counts as not public, so it undoes the true set above.
    notifier->setPublic(std::nullopt);
    EXPECT_FALSE(ServerForm::isPublic(notifier->state()));
    // Unlike the protocol without a form above, none does replace the current form.
    notifier->setState({.protocol = VPNProtocol::none});
    EXPECT_EQ(notifier->state(), VpnServerFormState(NoneFormState{}));
}

TEST_F(VpnServerFormNotifierTest, AMapNamingNoProtocolThrowsAndKeepsTheState) {
    auto notifier = build();
    // Starting from the SSH form makes a kept state distinguishable from one that fell back to the
    // none form.
    notifier->setState({.protocol = VPNProtocol::ssh});
    for (const char* protocol : {"quic", ""}) {
        EXPECT_THROW(
            notifier->setState({.vpnSpecification = SpecificationMap{{"protocol", protocol}}}),
            ArgumentError);
        EXPECT_EQ(notifier->state(), VpnServerFormState(SshFormState{}));
    }
}

TEST_F(VpnServerFormNotifierTest, SubmitStoresOneRowWithTheLocationOfTheResolvedAddress) {
    // Only the fake resolver knows this address, so finding it in the location request below
    // proves that the name was resolved first.
    m_dns->setAddresses("v.example", {QHostAddress(QStringLiteral("198.51.100.7"))});
    auto notifier = build();
    notifier->updateState(VmessFormState{.address = "v.example",
                                         .port = "443",
                                         .id = userId,
                                         .remark = std::string(90, 'r'),
                                         .isPublic = true});
    // The form has no uuid, so this save must add a row and give it a new id.
    runTask(notifier->submit());

    const std::vector<Vpn> rows = servers();
    ASSERT_EQ(rows.size(), 1u);
    const Vpn& row = rows[0];
    // The row keeps the name as typed; the resolved address serves the location request only.
    EXPECT_EQ(row.ip, "v.example");
    EXPECT_EQ(row.port, 443);
    EXPECT_EQ(row.country, "de");
    EXPECT_EQ(row.city, "Berlin");
    // A server typed by hand has no link to keep, so the url column gets this bare scheme.
    EXPECT_EQ(row.url, "skarnelio://");
    EXPECT_EQ(row.owner, clientId);
    // The column is cut to 80 of the 90 characters typed, while "ps" in the config below keeps all
    // 90.
    EXPECT_EQ(row.remark, std::string(80, 'r'));
    EXPECT_EQ(row.protocol, VPNProtocol::vmess);
    EXPECT_TRUE(row.isPublic);
    EXPECT_EQ(row.subscription, std::nullopt);
    EXPECT_TRUE(row.id.has_value());
    EXPECT_EQ(row.createDate, DateTime::fromClock(m_clock.now()));
    // The comparison is on exact text, so key order matters. Unset options leave no key, the unset
    // security is written as "none", and isPublic = true turns into "private":"false".
    EXPECT_EQ(row.config, R"({"address":"v.example","port":"443","id":")" + std::string(userId) +
                              R"(","network":"tcp",)"
                              R"("ps":")" +
                              std::string(90, 'r') +
                              R"(","usersSecurity":"none","protocol":"vmess","private":"false"})");
    const auto lookups = m_location.requests();
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].queryValue(QStringLiteral("ip")), QStringLiteral("198.51.100.7"));
    EXPECT_EQ(notifier->state(), VpnServerFormState(NoneFormState{}));
}

TEST_F(VpnServerFormNotifierTest, AFailedLocationOrNameLookUpStillStoresTheServer) {
    // Both look-ups fail here: the location service answers 500, and the name was never given an
    // address in the fake resolver.
    m_location.setDefaultReply(FakeHttpServer::Reply::text(500, "down"));
    auto notifier = build();
    notifier->updateState(SshFormState{.address = "unknown.example", .port = "22"});
    runTask(notifier->submit());
    const std::vector<Vpn> rows = servers();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].country, "");
    // A missing city and an empty one are both accepted.
    EXPECT_EQ(rows[0].city.value_or(""), "");
    EXPECT_EQ(rows[0].remark, "");
    // When the name does not resolve, the typed name itself is sent in place of an address.
    EXPECT_EQ(m_location.requests().at(0).queryValue(QStringLiteral("ip")),
              QStringLiteral("unknown.example"));
}

TEST_F(VpnServerFormNotifierTest, EditingKeepsTheLinkAndSubscriptionAndDropsUnknownKeys) {
    // The config has no "usersSecurity" and carries two keys the form does not read, "sid" and
    // "extra". The rewritten config at the end must lack both.
    const Vpn stored =
        storeServer(R"({"address":"old.example","port":"1","id":")" + std::string(userId) +
                        R"(","sid":"x",)"
                        R"("protocol":"vmess","private":"true","extra":"from a link"})",
                    "sub-1");
    auto notifier = build();
    notifier->setState({.id = stored.id, .vpnSpecification = stored.vpnSpecification()});
    const auto loaded = std::get<VmessFormState>(notifier->state());
    EXPECT_EQ(loaded.uuid, "row-1");
    // A missing security loads as auto, although a blank form saves as "none"; the save below
    // therefore writes "usersSecurity":"auto".
    EXPECT_EQ(loaded.security, VmessSecurity::auto_);
    // copyWith changes the two named fields and keeps the rest, including the uuid that ties the
    // form to row-1. Without it the save would add a second row.
    notifier->updateState(loaded.copyWith({.address = "new.example", .port = "2"}));
    m_clock.advance(std::chrono::hours(1));
    runTask(notifier->submit());

    const std::vector<Vpn> rows = servers();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "row-1");
    EXPECT_EQ(rows[0].ip, "new.example");
    EXPECT_EQ(rows[0].url, "vmess://imported-link");
    EXPECT_EQ(rows[0].subscription, "sub-1");
    // An edit moves createDate to the time of the save; the stored date is not kept.
    EXPECT_EQ(rows[0].createDate, DateTime::fromClock(m_clock.now()));
    EXPECT_EQ(rows[0].config, R"({"address":"new.example","port":"2","id":")" +
                                  std::string(userId) +
                                  R"(","network":"tcp",)"
                                  R"("usersSecurity":"auto","protocol":"vmess","private":"true"})");
}

// Submitting either form ends without a look-up or a row. The WARP form stays in place afterwards,
// since the reset to the none form belongs to a successful save.
TEST_F(VpnServerFormNotifierTest, TheNoneAndWarpFormsSubmitNothing) {
    auto notifier = build();
    runTask(notifier->submit());
    notifier->updateState(
        WarpFormState{.address = "162.159.192.1", .port = "2408", .publicKey = "peer"});
    runTask(notifier->submit());
    EXPECT_TRUE(servers().empty());
    EXPECT_EQ(m_location.requestCount(), 0u);
    EXPECT_TRUE(std::holds_alternative<WarpFormState>(notifier->state()));
}

// A form that cannot connect is refused at its fields before anything is looked up or stored, and
// the form stays as it was typed.
TEST_F(VpnServerFormNotifierTest, AFormThatCannotConnectIsRefusedBeforeAnyLookUpAndKeepsTheForm) {
    using P = FieldProblem;
    // 32 bytes in Base64 make an acceptable key, so the WireGuard case is refused for its secret
    // key and not for its public one.
    const std::string key = Base64::encode(std::string(32, 'k'));
    struct Case {
        const char* name;
        VpnServerFormState form;
        std::vector<FieldRefusal> refused;
    };
    // Refusals are compared as a list, so their order counts, and a form reports all its bad
    // fields at once. An address of one space counts as missing, and port "0" is out of range.
    // Reserved entries are numbered from zero: in "1", "300", "3" the second does not fit a byte
    // and is reported as reserved1.
    const Case cases[] = {
        {"vless without address, id no UUID",
         VlessFormState{.address = "", .port = "443", .id = "not-a-uuid"},
         {{"address", P::addressMissing}, {"id", P::idNotUuid}}},
        {"vmess id zzzz",
         VmessFormState{.address = "v.example", .port = "443", .id = "zzzz"},
         {{"id", P::idNotUuid}}},
        {"trojan without address",
         TrojanFormState{.address = " ", .port = "443", .password = "pw"},
         {{"address", P::addressMissing}}},
        {"ports out of range",
         TrojanFormState{.address = "t.example", .port = "0", .password = ""},
         {{"port", P::portOutOfRange}, {"password", P::passwordMissing}}},
        {"wireguard bad key and reserved byte",
         WireguardFormState{.address = "w.example",
                            .port = "51820",
                            .publicKey = key,
                            .secretKey = "not-a-key",
                            .reserved = std::vector<std::string>{"1", "300", "3"}},
         {{"secretKey", P::keyInvalid}, {"reserved1", P::reservedOutOfRange}}},
    };
    auto notifier = build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier->updateState(c.form);
        try {
            runTask(notifier->submit());
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would end the
            // test.
            ADD_FAILURE() << "stored";
        } catch (const ServerFormRefused& refused) {
            EXPECT_EQ(refused.refusals(), c.refused);
            // Field names only: a typed value may be a password or a key.
            EXPECT_EQ(std::string(refused.what()).find("not-a"), std::string::npos);
        }
        EXPECT_EQ(notifier->state(), c.form);
    }
    // Checked once after the loop, so a single case that got past the field checks would show up
    // here.
    EXPECT_TRUE(servers().empty());
    EXPECT_EQ(m_location.requestCount(), 0u);
    EXPECT_TRUE(m_dns->requests().empty());
}

// A save says whether it added a server or replaced the stored one it edits.
TEST_F(VpnServerFormNotifierTest, ASaveSaysWhetherItAddedOrUpdated) {
    auto notifier = build();
    notifier->updateState(SshFormState{.address = "198.51.100.8", .port = "22"});
    EXPECT_EQ(runTask(notifier->submit()), VpnServerFormNotifier::Saved::added);
    const Vpn stored = servers().at(0);
    // Loading with the stored id is what turns the next save into an update.
    notifier->setState({.id = stored.id, .vpnSpecification = stored.vpnSpecification()});
    notifier->updateState(std::get<SshFormState>(notifier->state()).copyWith({.port = "2222"}));
    EXPECT_EQ(runTask(notifier->submit()), VpnServerFormNotifier::Saved::updated);
    ASSERT_EQ(servers().size(), 1u);
    EXPECT_EQ(servers()[0].port, 2222);
    // The update reset the form to the none form, so a further submit has nothing to save.
    EXPECT_EQ(runTask(notifier->submit()), VpnServerFormNotifier::Saved::nothing);
}

TEST_F(VpnServerFormNotifierTest, ASecondServerWithTheSameAddressPortAndProtocolIsRefused) {
    auto notifier = build();
    // The form has no uuid, so both saves try to add a row and the second one meets the unique
    // constraint.
    const VpnServerFormState form = SshFormState{.address = "198.51.100.9", .port = "22"};
    notifier->updateState(form);
    runTask(notifier->submit());
    // The first save cleared the form, so it has to be set again.
    notifier->updateState(form);
    try {
        runTask(notifier->submit());
        FAIL() << "the second save was stored";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.isUniqueConstraint());
    }
    // The refusal comes from the database, after the field checks have passed, and still must not
    // clear the form.
    EXPECT_EQ(notifier->state(), form);
    EXPECT_EQ(servers().size(), 1u);
}

TEST_F(VpnServerFormNotifierTest, TheInstallationKeyIsMadeOnceAndStoredSealed) {
    std::string publicKey;
    {
        // The inner scope destroys the first notifier before the preferences are restarted, so the
        // second one can only get the key from what was stored.
        auto first = build();
        publicKey = first->installationPublicKey();
    }
    const std::optional<std::string> stored = m_preferences->getUserPrivateKey();
    ASSERT_TRUE(stored);
    const std::string key = Base64::decode(*stored);
    ASSERT_EQ(key.size(), 32u);
    // X25519 private keys are clamped: the low three bits of the first byte are clear, and in the
    // last byte the top bit is clear and the next one set. A last byte of 0xFF would become 0x7F,
    // and 0x7F & 0xC0 is 0x40.
    EXPECT_EQ(static_cast<unsigned char>(key[0]) & 7, 0);
    EXPECT_EQ(static_cast<unsigned char>(key[31]) & 0xC0, 0x40);
    // The preferences return the key as plain Base64, but that text must not appear in the file.
    EXPECT_EQ(preferenceFile().find(*stored), std::string::npos) << preferenceFile();

    restartPreferences();
    auto second = build();
    EXPECT_EQ(second->installationPublicKey(), publicKey);
    EXPECT_EQ(m_preferences->getUserPrivateKey(), stored);
}

TEST_F(VpnServerFormNotifierTest, AnUnreadableStoredKeyIsReplaced) {
    // The text is no valid Base64, so no key can be read from it. Building the notifier must
    // replace it with a fresh 32-byte key instead of failing.
    m_preferences->setUserPrivateKey("not base64!");
    auto notifier = build();
    const std::optional<std::string> stored = m_preferences->getUserPrivateKey();
    ASSERT_TRUE(stored);
    EXPECT_EQ(Base64::decode(*stored).size(), 32u);
    EXPECT_FALSE(notifier->installationPublicKey().empty());
}

}  // namespace
