/*
 * Drives the server form's screen through its own controls and checks three things against each
 * other: what the widgets show, what the notifier's state holds and what ends up in the database.
 * The screen and the notifier meet in the test bed's provider container, so a test can change the
 * form from either side. Saving and registering finish on later turns of the event loop, so the
 * tests wait for a visible result before they look at the rest. The interface language is shared
 * by the whole process; a test that changes it sets English again at its end, because the others
 * compare English texts.
 */
#include "feature/server_forms/ui/vpn_servers_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include <QCheckBox>
#include <QDir>

#include "base/text/base64.h"
#include "core/repository/dao/vpn_dao.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/server_forms/ui/form_screen_test_bed.h"
#include "feature/server_forms/ui/protocol_form_view.h"
#include "feature/server_forms/ui/reserved_text_form_field.h"
#include "feature/server_forms/vpn_server_form_specification.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/full_disk.h"
#include "view/components/raised_button.h"

namespace {

// A well-formed UUID, since the vmess and vless forms refuse to save with another kind of id.
constexpr const char* userId = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";

// The test framework makes a new fixture object for each test, so each one starts with an empty
// database, no recorded messages and its own container. Inheriting from the bed lets the tests
// call pick, type and shown without naming it.
class VpnServersScreenTest : public ::testing::Test, public FormScreenTestBed {
protected:
    template <class Variant>
    Variant formState() {
        // Gives a copy of the state as it is now, so call it again after each edit. If the form is
        // on another protocol, std::get throws and the test fails there.
        return std::get<Variant>(notifier().state());
    }
    // The look-up is not checked for null, so the screen must already have its Save button. The
    // click only starts the save; wait with runUntil before checking what it did.
    void clickSave(const QWidget& screen) { control<RaisedButton>(screen, "save")->click(); }
};

// Before a protocol is picked there is no protocol view at all, and the two controls that act on a
// server stay hidden.
TEST_F(VpnServersScreenTest, AFreshFormShowsOnlyTheProtocolChoice) {
    const auto form = screen();
    EXPECT_EQ(selection(*form, "vpnProtocol"), QStringLiteral("Choose a protocol"));
    EXPECT_EQ(form->view(), nullptr);
    EXPECT_FALSE(shown(*form, "share"));
    EXPECT_FALSE(shown(*form, "save"));
    // The order of the entries is checked too. The prompt is an entry of its own, the last one
    // after the eight protocols, which is how the drop-down can show it as its selection.
    auto* combo = control<BorderedDropDown>(*form, "vpnProtocol")->comboBox();
    QStringList choices;
    for (int i = 0; i < combo->count(); ++i) {
        choices << combo->itemText(i);
    }
    EXPECT_EQ(choices.join(QLatin1Char(',')),
              QStringLiteral("vmess,trojan,vless,shadowsocks,socks,wireguard,warp,ssh,"
                             "Choose a protocol"));
}

// A WARP form has no fields to type in; its one button either registers an account or, when there
// is one, leads to the server list.
TEST_F(VpnServersScreenTest, WarpShowsItsButtonAloneAndAnExistingAccountPointsToTheList) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("warp"));
    ASSERT_NE(form->view(), nullptr);
    EXPECT_FALSE(shown(*form, "share"));
    EXPECT_FALSE(shown(*form, "save"));
    EXPECT_EQ(form->view()->findChildren<FormTextField*>().size(), 0);
    auto* button = control<RaisedButton>(*form, "warpButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Create your WARP account"));

    // The public key is what tells the button that an account exists. The pointer taken above is
    // still used afterwards: the label changes on the same button while the form stays on screen.
    notifier().updateState(WarpFormState{.publicKey = "peer"});
    EXPECT_EQ(
        button->text(),
        QStringLiteral("Your Warp account already exists. Please select it from your VPN list"));
    // With an account present the click only selects the servers tab. It asks nothing of the WARP
    // service and leaves the route open.
    button->click();
    EXPECT_EQ(m_container.read(homeTabProvider)->state(), HomeTab::servers);
    EXPECT_EQ(m_warp.requestCount(), 0u);
    EXPECT_EQ(m_navigation.pops, 0);
}

// Goes through 3 protocols, 8 networks and 4 security choices, 96 combinations in all. The network
// alone decides about the head type and the security alone about the seven secured fields; host
// and path show throughout.
TEST_F(VpnServersScreenTest, TheTransportSectionShowsTheControlsOfTheNetworkAndSecurity) {
    // The flag says whether the head type drop-down shows: ws, h2 and httpupgrade have none.
    const std::pair<NetworkType, bool> networks[] = {
        {NetworkType::tcp, true},   {NetworkType::kcp, true},          {NetworkType::ws, false},
        {NetworkType::h2, false},   {NetworkType::quic, true},         {NetworkType::grpc, true},
        {NetworkType::xhttp, true}, {NetworkType::httpupgrade, false},
    };
    // Which of sni, fingerprint, alpn, allowInsecure, publicKey, shortId, spiderX show.
    const std::pair<std::optional<TLSType>, std::array<bool, 7>> securities[] = {
        {std::nullopt, {false, false, false, false, false, false, false}},
        {TLSType::none, {false, false, false, false, false, false, false}},
        {TLSType::tls, {true, true, true, true, false, false, false}},
        {TLSType::reality, {true, true, false, false, true, true, true}},
    };
    // In the same order as the flags above, since one index reads both: for tls the flag at 3 is
    // true, so allowInsecure must show, and the one at 4 is false, so publicKey must not.
    const char* secured[] = {"sni",       "fingerprint", "alpn",   "allowInsecure",
                             "publicKey", "shortId",     "spiderX"};
    // One screen serves all combinations, so the controls have to appear and vanish as the state
    // changes, not only when a view is made.
    const auto form = screen();
    for (VPNProtocol protocol : {VPNProtocol::vmess, VPNProtocol::vless, VPNProtocol::trojan}) {
        notifier().setState({.protocol = protocol});
        for (const auto& [network, hasHeadType] : networks) {
            for (const auto& [tls, visible] : securities) {
                std::visit(
                    [&](const auto& s) {
                        // std::visit compiles this for each form type, also for those without a
                        // tls member, which have nothing to set here. The three protocols of the
                        // loop do have it.
                        if constexpr (requires { s.tls; }) {
                            // From the second network on, the row without a security follows a
                            // reality row, so it also shows that clearing the choice hides the
                            // fields again.
                            notifier().updateState(s.copyWith({.network = network, .tls = tls}));
                        }
                    },
                    notifier().state());
                const std::string where = enumText(protocol) + " " + enumText(network) + " " +
                                          (tls ? enumText(*tls) : "no tls");
                EXPECT_EQ(shown(*form, "headType"), hasHeadType) << where;
                EXPECT_TRUE(shown(*form, "requestHost")) << where;
                EXPECT_TRUE(shown(*form, "path")) << where;
                // An unset security and TLSType::none read the same in the drop-down. Comparing an
                // empty optional with a value gives false, so both fall through to "none".
                const char* security = tls == TLSType::reality ? "reality"
                                       : tls == TLSType::tls   ? "tls"
                                                               : "none";
                EXPECT_EQ(selection(*form, "tls"), QString::fromLatin1(security)) << where;
                for (std::size_t i = 0; i < visible.size(); ++i) {
                    EXPECT_EQ(shown(*form, secured[i]), visible[i]) << where << " " << secured[i];
                }
            }
        }
    }
}

// Head types belong to a network, so one picked for the old network must not be carried over to
// the new one.
TEST_F(VpnServersScreenTest, APickedNetworkClearsTheHeadTypeAndItsDropDownStartsAtNone) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("vmess"));
    pick(*form, "headType", QStringLiteral("http"));
    EXPECT_EQ(formState<VmessFormState>().headType, "http");
    pick(*form, "network", QStringLiteral("kcp"));
    EXPECT_EQ(formState<VmessFormState>().network, NetworkType::kcp);
    // The state holds no head type at all here, which differs from a stored "none", though the
    // drop-down reads "none".
    EXPECT_EQ(formState<VmessFormState>().headType, std::nullopt);
    EXPECT_EQ(selection(*form, "headType"), QStringLiteral("none"));
    pick(*form, "headType", QStringLiteral("wechat-video"));
    // The label and the stored name differ: "wechat-video" is what the user sees, "wechatVideo" is
    // what the form keeps.
    EXPECT_EQ(formState<VmessFormState>().headType, "wechatVideo");
    pick(*form, "network", QStringLiteral("grpc"));
    EXPECT_EQ(selection(*form, "headType"), QStringLiteral("<none>"));
    pick(*form, "network", QStringLiteral("h2"));
    EXPECT_EQ(formState<VmessFormState>().network, NetworkType::h2);
    EXPECT_FALSE(shown(*form, "headType"));
}

// The members stored as an empty text read "none" in their drop-downs; picking it stores the empty
// text as before.
TEST_F(VpnServersScreenTest, NoDropDownHasABlankEntry) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("vless"));
    // Fingerprint and alpn show only with a security chosen, alpn only with tls, so this comes
    // before the drop-downs are gone through.
    pick(*form, "tls", QStringLiteral("tls"));
    for (const char* name : {"network", "headType", "tls", "fingerprint", "alpn", "flow"}) {
        auto* dropDown = control<BorderedDropDown>(*form, name);
        ASSERT_TRUE(dropDown) << name;
        for (int i = 0; i < dropDown->comboBox()->count(); ++i) {
            // Trimmed first, so an entry made of spaces counts as blank as well.
            EXPECT_FALSE(dropDown->comboBox()->itemText(i).trimmed().isEmpty()) << name << " " << i;
        }
    }
    pick(*form, "flow", QStringLiteral("none"));
    EXPECT_EQ(formState<VlessFormState>().flow, VlessFlow::none);
    pick(*form, "tls", QStringLiteral("none"));
    EXPECT_EQ(formState<VlessFormState>().tls, TLSType::none);
    // The form state holds the none members of the enums; the specification map is where they turn
    // into texts, so the empty text is checked there.
    const auto specification = ServerFormSpecification::toSpecification(notifier().state());
    ASSERT_TRUE(specification);
    for (const char* key : {"flow", "settingsSecurity"}) {
        const std::string* stored = specification->find(key);
        // The key must be present with an empty value. A missing key would mean that nothing was
        // picked, which is another case.
        ASSERT_NE(stored, nullptr) << key;
        EXPECT_EQ(*stored, "") << key;
    }
}

// Whether the wire value of a none is "none" (a security, a head type) or empty (TLS, flow), its
// entry reads the language's word, and picking it stores the wire value.
TEST_F(VpnServersScreenTest, EveryNoneReadsTheLanguagesWord) {
    struct Case {
        const char* protocol;
        const char* dropDown;
        const char* key;     // of the specification map
        const char* stored;  // what a pick of none stores there
    };
    const Case cases[] = {
        {"vmess", "security", "usersSecurity", "none"},
        {"vmess", "headType", "type", "none"},
        {"vmess", "tls", "settingsSecurity", ""},
        {"shadowsocks", "security", "method", "none"},
        {"vless", "flow", "flow", ""},
    };
    // English comes last of the three. Each language goes through all five drop-downs, so 15 forms
    // are made.
    for (const char* language : {"ar", "zh", "en"}) {
        InterfaceLanguage::set(language);
        // The expected word comes from the language's own table, so the test holds no
        // translations.
        const QString none = lookupAppLocalizations(language)->none();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.protocol + " " + c.dropDown);
            // Puts the shared notifier back to no protocol, so the picks of the case before do not
            // show up in this one.
            notifier().updateState(NoneFormState{});
            const auto form = screen();
            pick(*form, "vpnProtocol", QString::fromLatin1(c.protocol));
            auto* combo = control<BorderedDropDown>(*form, c.dropDown)->comboBox();
            QStringList entries;
            for (int i = 0; i < combo->count(); ++i) {
                entries << combo->itemText(i);
            }
            // Exactly one entry may carry the word: none at all would mean it was left
            // untranslated, two would mean that two entries cannot be told apart.
            EXPECT_EQ(entries.count(none), 1) << entries.join(u',').toStdString();
            // In English the language's word is itself "none", so this can only be asked of the
            // other languages.
            if (std::string_view(language) != "en") {
                EXPECT_FALSE(entries.contains(QStringLiteral("none")));
            }
            pick(*form, c.dropDown, none);
            EXPECT_EQ(selection(*form, c.dropDown), none);
            const auto specification = ServerFormSpecification::toSpecification(notifier().state());
            ASSERT_TRUE(specification);
            const std::string* stored = specification->find(c.key);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(*stored, c.stored);
        }
    }
    // Tests that run later in this process look up entries and messages by their English texts.
    InterfaceLanguage::set("en");
}

// With xhttp a stored "none" and a picked none are two different things: the first is shown as
// auto, the second is kept as the empty text and shown as none.
TEST_F(VpnServersScreenTest, XhttpShowsAutoForAStoredNoneUntilNoneIsPicked) {
    const auto form = screen();
    notifier().setState({.vpnSpecification = SpecificationMap{
                             {"protocol", "vless"}, {"network", "xhttp"}, {"type", "none"}}});
    EXPECT_EQ(selection(*form, "headType"), QStringLiteral("auto"));
    // Showing auto does not rewrite the form: the stored "none" stays until the user picks
    // something.
    EXPECT_EQ(formState<VlessFormState>().headType, "none");
    pick(*form, "headType", QStringLiteral("none"));
    // The empty text is what marks the user's own pick. Were "none" stored instead, the drop-down
    // would jump back to auto.
    EXPECT_EQ(formState<VlessFormState>().headType, "");
    EXPECT_EQ(selection(*form, "headType"), QStringLiteral("none"));
}

// Changing the security hides fields but does not empty them, so a user who switches back finds
// what was typed, and a save in between writes it too.
TEST_F(VpnServersScreenTest, FieldsHiddenByTheSecurityChoiceAreStillSaved) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("vless"));
    // A new vless form starts with these two readings. The encryption is a filled field, while the
    // flow only reads none and holds no pick yet.
    EXPECT_EQ(fieldText(*form, "encryption"), QStringLiteral("none"));
    EXPECT_EQ(selection(*form, "flow"), QStringLiteral("none"));
    type(*form, "address", QStringLiteral("198.51.100.20"));
    type(*form, "port", QStringLiteral("443"));
    type(*form, "id", QString::fromLatin1(userId));
    pick(*form, "tls", QStringLiteral("reality"));
    type(*form, "publicKey", QStringLiteral("pbk"));
    type(*form, "shortId", QStringLiteral("sid"));
    // The public key and the short id belong to reality, so with tls they go out of sight, though
    // their values stay in the form.
    pick(*form, "tls", QStringLiteral("tls"));
    EXPECT_FALSE(shown(*form, "publicKey"));
    clickSave(*form);
    // The save looks up the location and writes on later turns, so the row is waited for before it
    // is read.
    ASSERT_TRUE(runUntil([&] { return !servers().empty(); }));
    const SpecificationMap stored = servers()[0].vpnSpecification();
    EXPECT_EQ(stored.value("settingsSecurity"), "tls");
    EXPECT_EQ(stored.value("publicKey"), "pbk");
    EXPECT_EQ(stored.value("shortId"), "sid");
    // The flow was never picked, so it is left out of the stored map although its drop-down reads
    // none. Picking none would have stored an empty text.
    EXPECT_FALSE(stored.contains("flow"));
}

// The three fields edit one list in place. An edit of one field has to give the list the elements
// it lacks, without touching those the user did not edit.
TEST_F(VpnServersScreenTest, TheReservedFieldsFillTheListAroundTheEditedOne) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("wireguard"));
    EXPECT_EQ(fieldText(*form, "mtu"), QStringLiteral("1420"));
    auto* reserved = control<ReservedTextFormField>(*form, "reserved");
    ASSERT_TRUE(reserved);
    // Before the first edit the fields are blank and the list is absent, not a list of zeros.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reserved->field(i)->text(), QString());
    }
    EXPECT_EQ(formState<WireguardFormState>().reserved, std::nullopt);
    // The first edit makes the whole list: the middle field gets 5 and both its neighbours become
    // "0".
    typeInto(reserved->field(1), QStringLiteral("5"));
    EXPECT_EQ(formState<WireguardFormState>().reserved, (std::vector<std::string>{"0", "5", "0"}));

    // A stored list shows in order, and its elements beyond the third stay.
    notifier().setState({.id = "w1",
                         .vpnSpecification = SpecificationMap{{"protocol", "wireguard"},
                                                              {"reserved", "7,8,9,10"}}});
    // Another id means another view, so the row has to be looked up again; the earlier pointer
    // belongs to the view that was replaced.
    reserved = control<ReservedTextFormField>(*form, "reserved");
    EXPECT_EQ(reserved->field(0)->text(), QStringLiteral("7"));
    EXPECT_EQ(reserved->field(2)->text(), QStringLiteral("9"));
    // Typing first empties the field and then enters the digit, so the list passes through an
    // empty third element. The 10 behind it must survive both steps.
    typeInto(reserved->field(2), QStringLiteral("1"));
    EXPECT_EQ(formState<WireguardFormState>().reserved,
              (std::vector<std::string>{"7", "8", "1", "10"}));

    // A short list is filled with "0" up to the edited field.
    notifier().setState(
        {.id = "w2",
         .vpnSpecification = SpecificationMap{{"protocol", "wireguard"}, {"reserved", "4"}}});
    reserved = control<ReservedTextFormField>(*form, "reserved");
    // An element the stored list lacks shows as a blank field. The "0" for it is put in only by
    // the edit that follows.
    EXPECT_EQ(reserved->field(1)->text(), QString());
    typeInto(reserved->field(2), QStringLiteral("6"));
    EXPECT_EQ(formState<WireguardFormState>().reserved, (std::vector<std::string>{"4", "0", "6"}));
}

// An emptied remark is an edit like another: the form must hold an empty text, not an absent one,
// so that the removal can be told from a field left alone.
TEST_F(VpnServersScreenTest, ClearingTheRemarkStoresTheEmptyText) {
    const auto form = screen();
    notifier().setState(
        {.id = "row",
         .vpnSpecification = SpecificationMap{{"protocol", "trojan"}, {"ps", "Office"}}});
    EXPECT_EQ(fieldText(*form, "remark"), QStringLiteral("Office"));
    // With an empty text the helper selects all and presses Delete, and no further key follows.
    type(*form, "remark", QString());
    EXPECT_EQ(formState<TrojanFormState>().remark, "");
}

// Replacing the view on every edit would take the cursor away from the user, while keeping it for
// another server would leave the old server's text in the fields.
TEST_F(VpnServersScreenTest, AViewKeepsItsFieldsWhileItsServerStaysAndIsMadeAnewForAnother) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("ssh"));
    const ProtocolFormView* view = form->view();
    type(*form, "address", QStringLiteral("h.example"));
    // The address of the view object is compared, so even an identical view made anew would fail
    // here.
    EXPECT_EQ(form->view(), view);
    EXPECT_EQ(formState<SshFormState>().address, "h.example");

    notifier().setState(
        {.id = "row-2",
         .vpnSpecification = SpecificationMap{{"protocol", "ssh"}, {"address", "stored.example"}}});
    EXPECT_EQ(fieldText(*form, "address"), QStringLiteral("stored.example"));
    // The same protocol picked again: a blank form with empty fields.
    pick(*form, "vpnProtocol", QStringLiteral("ssh"));
    // The blank form must also drop the id of the stored row, or its save would be taken for an
    // edit of row-2.
    EXPECT_EQ(fieldText(*form, "address"), QString());
    EXPECT_EQ(formState<SshFormState>().uuid, std::nullopt);
}

// The box says the opposite of the stored member: "private" is "true", so the box starts
// unchecked, and one click makes the form public.
TEST_F(VpnServersScreenTest, TheShareBoxFollowsTheFormAndAStoredServerIsFilledIn) {
    const Vpn stored{.ip = "s.example",
                     .port = 8388,
                     .config = R"({"address":"s.example","port":"8388","password":"pw",)"
                               R"("protocol":"shadowsocks","private":"true"})",
                     .id = "row-5",
                     .protocol = VPNProtocol::shadowsocks};
    const auto form = screen(stored);
    EXPECT_EQ(selection(*form, "vpnProtocol"), QStringLiteral("shadowsocks"));
    EXPECT_EQ(fieldText(*form, "address"), QStringLiteral("s.example"));
    // The stored config names no security, and the drop-down reads none for it.
    EXPECT_EQ(selection(*form, "security"), QStringLiteral("none"));
    auto* share = control<QCheckBox>(*form, "share");
    EXPECT_TRUE(shown(*form, "share"));
    EXPECT_FALSE(share->isChecked());
    share->click();
    EXPECT_TRUE(ServerForm::isPublic(notifier().state()));
    // Sharing changes the form but not which row it stands for, so a save still goes to row-5.
    EXPECT_EQ(formState<ShadowsocksFormState>().uuid, "row-5");
}

// Also covers an impatient user: two clicks on Save must give one server, one location look-up,
// one message and one closed route.
TEST_F(VpnServersScreenTest, ASaveReportsSuccessSelectsTheServersTabAndClosesTheRoute) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("socks"));
    type(*form, "address", QStringLiteral("198.51.100.30"));
    type(*form, "port", QStringLiteral("1080"));
    clickSave(*form);
    // Comes before the event loop has had a turn, so the first save is still under way.
    clickSave(*form);
    ASSERT_TRUE(runUntil([&] { return m_navigation.pops > 0; }));
    // The route closes before everything is over. Waiting for the remaining tasks gives a second
    // save the time to show itself in the counts below.
    ASSERT_TRUE(runUntilSpawnedTasksEnd());
    EXPECT_EQ(servers().size(), 1u);
    EXPECT_EQ(m_location.requestCount(), 1u);
    EXPECT_EQ(m_messenger.shown,
              (std::vector<QString>{QStringLiteral("Your VPN added successfully")}));
    EXPECT_EQ(m_container.read(homeTabProvider)->state(), HomeTab::servers);
    EXPECT_EQ(m_navigation.pops, 1);
    // After a success the shared notifier is back at no protocol, so the next visit starts with an
    // empty form.
    EXPECT_EQ(notifier().state(), VpnServerFormState(NoneFormState{}));
    EXPECT_TRUE(m_reporter->reports().empty());
}

TEST_F(VpnServersScreenTest, AFailedSaveSaysWhyLogsAndKeepsTheForm) {
    // Takes the place of the server typed below: same address, port and protocol. Its config
    // differs, so it is not the config that makes the two the same.
    m_database->vpnDao().upsert(
        Vpn{.ip = "198.51.100.31", .port = 1080, .config = "{}", .protocol = VPNProtocol::socks});
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("socks"));
    type(*form, "address", QStringLiteral("198.51.100.31"));
    type(*form, "port", QStringLiteral("1080"));
    clickSave(*form);
    // The crash report is waited for rather than the message, and exactly one is expected.
    ASSERT_TRUE(runUntil([&] { return m_reporter->reports().size() == 1; }));

    EXPECT_EQ(m_messenger.shown,
              (std::vector<QString>{QStringLiteral("Your VPN is already added")}));
    // rfind from position 0 finds the text only at the very start, so this asks for a prefix and
    // leaves the database's own wording open.
    EXPECT_EQ(m_reporter->reports()[0].error.rfind("Adding new vpn: DatabaseError: ", 0), 0u);
    // What was typed is still there and the route is still open, so the user can correct the form.
    EXPECT_EQ(formState<Socks5FormState>().port, "1080");
    EXPECT_EQ(m_navigation.pops, 0);
    EXPECT_EQ(servers().size(), 1u);
}

// A database that cannot write is no fault of the link: a full disk says so, any other refused
// write says the database could not be written; the form is kept either way.
TEST(VpnServersScreenStorage, AFailedWriteSaysWhatFailed) {
    // The databases of both cases live on this disk, which is why the test makes its own beds with
    // a folder instead of using the fixture.
    FullDisk disk(8192);
    if (!disk.isTmpfs()) {
        GTEST_SKIP() << "only a real full disk makes the database report one";
    }
    struct Case {
        const char* name;
        // Runs once the database is open and before the save, so that only the write of the new
        // server fails.
        std::function<void(FormScreenTestBed&)> breakStorage;
        QString message;
    };
    // The expected messages come from the texts in use, the same source the screen's language has.
    const AppLocalizations& texts = InterfaceLanguage::texts();
    const std::vector<Case> cases = {
        {"the disk is full", [&disk](FormScreenTestBed&) { disk.fill(); }, texts.noSpaceLeft()},
        {"the database refuses the row",
         [](FormScreenTestBed& bed) {
             // The trigger is part of the database's schema, so it also stops the insert that the
             // form's own connection makes. ABORT undoes the statement and reports an error unlike
             // that of a full disk.
             bed.m_database.openRaw()->execute(
                 "CREATE TRIGGER refuseServers BEFORE INSERT ON vpns"
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
         },
         texts.databaseWriteFailed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder and so its own database; the second one starts without the
        // leftovers of the first.
        const QString folder = disk.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        FormScreenTestBed bed(folder);
        // Opened, as it is from the start of a run on.
        ASSERT_TRUE(bed.servers().empty());
        c.breakStorage(bed);
        const auto form = bed.screen();
        FormScreenTestBed::pick(*form, "vpnProtocol", QStringLiteral("socks"));
        FormScreenTestBed::type(*form, "address", QStringLiteral("198.51.100.31"));
        FormScreenTestBed::type(*form, "port", QStringLiteral("1080"));
        FormScreenTestBed::control<RaisedButton>(*form, "save")->click();
        ASSERT_TRUE(runUntil([&] { return !bed.m_messenger.shown.empty(); }));
        // One message and no second, more general one beside it.
        EXPECT_EQ(bed.m_messenger.shown, std::vector<QString>{c.message});
        EXPECT_EQ(bed.m_navigation.pops, 0);
        EXPECT_EQ(FormScreenTestBed::fieldText(*form, "port"), QStringLiteral("1080"));
        // Frees the space again, so the next case can create its database.
        disk.release();
    }
}

// Per protocol, what cannot connect: Save stores nothing, says so, marks each refused field
// with its reason (no other field) and puts the keyboard in the topmost one; an edit clears its
// field's mark, and once every field is right the same Save stores the server.
TEST_F(VpnServersScreenTest, TheFormRefusesAtTheFieldWhatCannotConnect) {
    // 32 equal bytes make a key of the right length. It serves as the good value, and as the
    // untouched public key of the WireGuard case.
    const QString key = QString::fromStdString(Base64::encode(std::string(32, 'k')));
    struct Field {
        const char* name;
        // Typed before the first Save. For a field that is right from the start it equals the good
        // value, and the message is empty.
        QString bad;
        QString good;
        QString message;  // empty: accepted as it is
    };
    const QString address = QStringLiteral("Enter the server's address.");
    const QString port = QStringLiteral("Enter a port from 1 to 65535.");
    const QString id =
        QStringLiteral("The id must be a UUID: 32 hexadecimal digits in groups of 8-4-4-4-12.");
    const QString keyText = QStringLiteral("The key must be 32 bytes in Base64 (44 characters).");
    const QString password = QStringLiteral("Password is required.");
    const QString uuid = QString::fromLatin1(userId);
    struct Case {
        const char* protocol;
        const char* focused;  // the topmost refused field, where the typing goes
        std::vector<Field> fields;
        QString reserved;  // the second reserved value typed; empty: untouched
    };
    const Case cases[] = {
        {"vless",
         "address",
         {{"address", QString(), QStringLiteral("198.51.100.40"), address},
          {"port", QStringLiteral("443"), QStringLiteral("443"), QString()},
          {"id", QStringLiteral("not-a-uuid"), uuid, id}}},
        {"vmess",
         "port",
         {{"address", QStringLiteral("198.51.100.41"), QStringLiteral("198.51.100.41"), QString()},
          {"port", QStringLiteral("70000"), QStringLiteral("443"), port},
          {"id", QStringLiteral("zzzz"), uuid, id}}},
        {"trojan",
         "address",
         {{"address", QString(), QStringLiteral("198.51.100.42"), address},
          {"port", QStringLiteral("0"), QStringLiteral("443"), port},
          {"password", QString(), QStringLiteral("pw"), password}}},
        {"shadowsocks",
         "password",
         {{"address", QStringLiteral("198.51.100.43"), QStringLiteral("198.51.100.43"), QString()},
          {"port", QStringLiteral("8388"), QStringLiteral("8388"), QString()},
          {"password", QString(), QStringLiteral("pw"), password}}},
        {"socks",
         "address",
         {{"address", QStringLiteral("   "), QStringLiteral("198.51.100.44"), address},
          {"port", QStringLiteral("port"), QStringLiteral("1080"), port}}},
        {"wireguard",
         "secretKey",
         {{"address", QStringLiteral("198.51.100.45"), QStringLiteral("198.51.100.45"), QString()},
          {"port", QStringLiteral("51820"), QStringLiteral("51820"), QString()},
          {"secretKey", QStringLiteral("not-a-key"), key, keyText},
          {"publicKey", key, key, QString()}},
         QStringLiteral("300")},
    };
    // Location requests made so far. A refused save must leave the count alone, which shows that
    // the form is checked before the look-up; it is brought up to date after each successful save.
    std::size_t lookUps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        // The messenger belongs to the fixture and collects over all cases, while the waits below
        // take the first message as the end of the save.
        m_messenger.shown.clear();
        const auto form = screen();
        pick(*form, "vpnProtocol", QString::fromLatin1(c.protocol));
        for (const Field& field : c.fields) {
            type(*form, field.name, field.bad);
        }
        // Null for the protocols without reserved values. Only the WireGuard case fills
        // c.reserved, so the unguarded uses below stay within that case.
        auto* reserved = control<ReservedTextFormField>(*form, "reserved");
        if (!c.reserved.isEmpty()) {
            typeInto(reserved->field(1), c.reserved);
        }
        clickSave(*form);
        ASSERT_TRUE(runUntil([&] { return !m_messenger.shown.empty(); }));
        EXPECT_EQ(m_messenger.shown, (std::vector<QString>{QStringLiteral(
                                         "Nothing was saved: correct the marked fields.")}));
        EXPECT_TRUE(servers().empty());
        EXPECT_EQ(m_location.requestCount(), lookUps);
        EXPECT_TRUE(m_reporter->reports().empty());
        EXPECT_EQ(m_navigation.pops, 0);
        for (const Field& field : c.fields) {
            const auto* shown = control<FormTextField>(*form, field.name);
            // A field without a message must carry no error at all, so a mark on a good field
            // fails as well.
            const std::optional<QString> expected =
                field.message.isEmpty() ? std::nullopt : std::optional(field.message);
            EXPECT_EQ(shown->error(), expected) << field.name;
        }
        if (reserved) {
            EXPECT_EQ(reserved->error(),
                      c.reserved.isEmpty()
                          ? std::nullopt
                          : std::optional(QStringLiteral(
                                "Each reserved value must be a number from 0 to 255.")));
        }
        // In the WireGuard case both the secret key and a reserved value are wrong; the key stands
        // higher in the form, so the typing goes there. focusWidget answers for the screen itself,
        // even if its window is not the active one.
        EXPECT_EQ(form->focusWidget(), control<FormTextField>(*form, c.focused)->lineEdit());

        // Corrected, each field loses its mark, and the same Save stores the server.
        for (const Field& field : c.fields) {
            type(*form, field.name, field.good);
            // The mark goes with the edit itself, before Save is clicked again.
            EXPECT_EQ(control<FormTextField>(*form, field.name)->error(), std::nullopt);
        }
        if (!c.reserved.isEmpty()) {
            // The highest value allowed, so the correction tests the upper limit too.
            typeInto(reserved->field(1), QStringLiteral("255"));
            EXPECT_EQ(reserved->error(), std::nullopt);
        }
        clickSave(*form);
        ASSERT_TRUE(runUntil([&] { return servers().size() == 1; }));
        // The row is written before the route closes, so both are waited for. The count starts
        // from 0 in each case because it is reset below.
        ASSERT_TRUE(runUntil([&] { return m_navigation.pops == 1; }));
        // The list still begins with the refusal from the first Save, so only the last message is
        // looked at.
        EXPECT_EQ(m_messenger.shown.back(), QStringLiteral("Your VPN added successfully"));
        // The next case expects an empty table after its refused save.
        m_database->vpnDao().hardDelete(*servers()[0].id);
        m_navigation.pops = 0;
        lookUps = m_location.requestCount();
    }
}

// Only the reserved values that are wrong are marked, each until it is corrected; the reason
// stays under the row while one of them is still marked, and the typing goes to the first.
TEST_F(VpnServersScreenTest, TheReservedValuesAreMarkedOneByOne) {
    const QString key = QString::fromStdString(Base64::encode(std::string(32, 'k')));
    const QString reason = QStringLiteral("Each reserved value must be a number from 0 to 255.");
    struct Case {
        std::array<const char*, 3> typed;
        // Positions from 0 to 2. A set is sorted, so its first element is the leftmost wrong
        // field, where the typing has to go.
        std::set<int> marked;
    };
    // For 1, x, -1 the marks are at 1 and 2 and the typing goes to field 1. The last case has no
    // marks: 255 is still in range and an empty field counts as 0.
    const Case cases[] = {
        {{"300", "0", "0"}, {0}},
        {{"1", "x", "-1"}, {1, 2}},
        {{"7", "8", "256"}, {2}},
        {{"255", "0", ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed[0]) + "," + c.typed[1] + "," + c.typed[2]);
        m_messenger.shown.clear();
        const auto form = screen();
        auto* reserved = typeWireguard(*form, c.typed);
        ASSERT_TRUE(reserved);
        clickSave(*form);
        ASSERT_TRUE(runUntil([&] { return !m_messenger.shown.empty(); }));
        // A case without marks is a successful save, so its message is the success text and there
        // is nothing to correct.
        if (c.marked.empty()) {
            // Saved: the form starts afresh.
            ASSERT_TRUE(runUntil([&] { return m_navigation.pops == 1; }));
            EXPECT_EQ(servers().size(), 1U);
            // Clears the table and, below, the count of closed routes, since the cases share one
            // fixture.
            m_database->vpnDao().hardDelete(*servers()[0].id);
            m_navigation.pops = 0;
            continue;
        }
        EXPECT_TRUE(servers().empty());
        EXPECT_EQ(reserved->error(), std::optional(reason));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(reserved->isMarked(i), c.marked.contains(i)) << i;
            // The line edit carries the same mark as a property of its own, which has to agree
            // with the row's answer.
            EXPECT_EQ(reserved->field(i)->property("error").toBool(), c.marked.contains(i)) << i;
        }
        EXPECT_EQ(form->focusWidget(), reserved->field(*c.marked.begin()));
        // Corrected one after the other: the reason goes with the last mark.
        for (const int place : c.marked) {
            // With marks at 1 and 2, correcting field 1 must leave the reason in place because
            // field 2 is still wrong; only after the second correction does the row's error go.
            EXPECT_EQ(reserved->error(), std::optional(reason));
            typeInto(reserved->field(place), QStringLiteral("9"));
            EXPECT_FALSE(reserved->isMarked(place));
        }
        EXPECT_EQ(reserved->error(), std::nullopt);
    }

    // A value beyond the three fields has no field to mark: the reason alone says it.
    m_messenger.shown.clear();
    const auto form = screen();
    // The fourth element, 999, is out of range but has no field. The first three are good, so
    // whatever the row reports comes from the one the user cannot see.
    notifier().setState({.id = "w4",
                         .vpnSpecification = SpecificationMap{{"protocol", "wireguard"},
                                                              {"address", "198.51.100.47"},
                                                              {"port", "51820"},
                                                              {"secretKey", key.toStdString()},
                                                              {"publicKey", key.toStdString()},
                                                              {"reserved", "1,2,3,999"}}});
    // The server's own view replaces the old one, which goes on a later turn.
    processEvents();
    clickSave(*form);
    ASSERT_TRUE(runUntil([&] { return !m_messenger.shown.empty(); }));
    // Looked up after the old view is gone, since by name alone the row of either view could be
    // found.
    auto* reserved = control<ReservedTextFormField>(*form, "reserved");
    EXPECT_EQ(reserved->error(), std::optional(reason));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(reserved->isMarked(i)) << i;
    }
}

// The form's link import is not held to the form's rules: a stored server the form cannot save
// as it is still opens in it, and an edit of it says that it was updated.
TEST_F(VpnServersScreenTest, AnEditSaysTheServerWasUpdated) {
    // The same server is both put in the table and given to the screen, so row-9 exists when the
    // form saves to it.
    const Vpn stored{.ip = "198.51.100.50",
                     .port = 22,
                     .config = R"({"address":"198.51.100.50","port":"22","user":"u",)"
                               R"("password":"p","protocol":"ssh","private":"true"})",
                     .id = "row-9",
                     .protocol = VPNProtocol::ssh};
    m_database->vpnDao().upsert(stored);
    const auto form = screen(stored);
    type(*form, "port", QStringLiteral("2222"));
    clickSave(*form);
    ASSERT_TRUE(runUntil([&] { return m_navigation.pops == 1; }));
    EXPECT_EQ(m_messenger.shown,
              (std::vector<QString>{QStringLiteral("Your VPN updated successfully")}));
    // Still one row: the edit changed row-9 and did not add a second server. The port column has
    // to follow the form, not only the config text.
    ASSERT_EQ(servers().size(), 1u);
    EXPECT_EQ(servers()[0].port, 2222);
}

// A registration the service refuses or never answers is said in words, with the reason.
TEST_F(VpnServersScreenTest, AFailedWarpRegistrationSaysWhy) {
    struct Case {
        const char* name;
        // A reply is queued for one registration; without one the fake service is shut down.
        std::optional<FakeHttpServer::Reply> reply;  // none: the service is not there
        QString said;
    };
    // The unreachable case has to stay last, because the service is not started again once it is
    // closed. The second case answers with status 200 but a body that is no JSON, so there is no
    // error number to name and the general text is used.
    const Case cases[] = {
        {"refused", FakeHttpServer::Reply::text(429, "slow down"),
         QStringLiteral("The WARP account could not be created: the registration service "
                        "answered with error 429.")},
        {"no account in the reply", FakeHttpServer::Reply::json(200, "<html>"),
         QStringLiteral("The WARP account could not be created. Please try again.")},
        {"unreachable", std::nullopt,
         QStringLiteral("The WARP account could not be created: the registration service could "
                        "not be reached. Check your internet connection and try again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messenger.shown.clear();
        if (c.reply) {
            // Queued before the click, as the request goes out once the button is pressed.
            m_warp.enqueueReply(QStringLiteral("/v0a2158/reg"), *c.reply);
        } else {
            m_warp.close();
        }
        const auto form = screen();
        pick(*form, "vpnProtocol", QStringLiteral("warp"));
        control<RaisedButton>(*form, "warpButton")->click();
        ASSERT_TRUE(runUntil([&] { return !m_messenger.shown.empty(); }));
        EXPECT_EQ(m_messenger.shown, (std::vector<QString>{c.said}));
        EXPECT_TRUE(servers().empty());
        // The failure leaves no account behind in the form, so the button still offers to create
        // one and the user can try again.
        EXPECT_EQ(control<RaisedButton>(*form, "warpButton")->text(),
                  QStringLiteral("Create your WARP account"));
    }
}

// The texts change on the open screen, and the typed address has to survive it both in the field
// and in the form state.
TEST_F(VpnServersScreenTest, AChangeOfLanguageRelabelsTheFormAndKeepsWhatWasTyped) {
    const auto form = screen();
    pick(*form, "vpnProtocol", QStringLiteral("trojan"));
    type(*form, "address", QStringLiteral("t.example"));
    InterfaceLanguage::set("fa");
    // Gives the event loop a turn before the new labels are read.
    processEvents();
    const auto persian = lookupAppLocalizations("fa");
    EXPECT_EQ(control<FormTextField>(*form, "address")->label(), persian->address());
    EXPECT_EQ(fieldText(*form, "address"), QStringLiteral("t.example"));
    EXPECT_EQ(control<RaisedButton>(*form, "save")->text(), persian->save());
    EXPECT_EQ(formState<TrojanFormState>().address, "t.example");
    // Sets English again for the tests that follow, and checks along the way that the same form
    // can be relabelled a second time.
    InterfaceLanguage::set("en");
    processEvents();
    EXPECT_EQ(control<FormTextField>(*form, "address")->label(), QStringLiteral("Address"));
}

}  // namespace
