#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "base/state/listener_list.h"
#include "feature/connection/connection_check_sites.h"
#include "feature/connection/server_switch_announcer.h"
#include "support/event_loop.h"
#include "support/recording_messenger.h"

namespace {

Vpn announcedServer(std::string id, std::optional<std::string> remark, int port = 443) {
    return Vpn{.ip = "198.51.100.7", .port = port, .id = std::move(id), .remark = remark};
}

// The announcer over a recorded snack-bar host, with the core host's variables sent by the test.
class ServerSwitchAnnouncerTest : public ::testing::Test {
protected:
    ServerSwitchAnnouncerTest() { m_key->attach(m_messenger); }
    ~ServerSwitchAnnouncerTest() override { m_key->detach(m_messenger); }

    void report(const ServerSwitch& change) {
        m_variables.notify(Variable{VariableName::serverSwitch, change.toText()});
        processEvents();
    }

    RecordingMessenger m_messenger;
    std::shared_ptr<GlobalKey<Messenger>> m_key = std::make_shared<GlobalKey<Messenger>>();
    ListenerList<Variable> m_variables;
    std::map<std::string, Vpn> m_stored{{"a", announcedServer("a", "Frankfurt")},
                                        {"b", announcedServer("b", std::nullopt, 8443)}};
    // Servers the connection ran through whose rows are gone.
    std::map<std::string, Vpn> m_used{{"replaced", announcedServer("replaced", "Paris")},
                                      {"a", announcedServer("a", "Frankfurt (old)")}};
    ServerSwitchAnnouncer m_announcer{{
        .listenToVariables =
            [this](std::function<void(const Variable&)> listener) {
                return m_variables.add(std::move(listener));
            },
        .findServer = [this](std::string id) -> QCoro::Task<std::optional<Vpn>> {
            const auto found = m_stored.find(id);
            co_return found == m_stored.end() ? std::nullopt : std::optional(found->second);
        },
        .serverUsed =
            [this](const std::string& id) {
                const auto used = m_used.find(id);
                return used == m_used.end() ? std::nullopt : std::optional(used->second);
            },
        .messenger = m_key,
        .diagnose = [this](Vpn server) -> QCoro::Task<ServerProblem> {
            m_diagnosed.push_back(server.id.value_or(""));
            co_return m_problem;
        },
    }};
    ServerProblem m_problem = ServerProblem::silent;
    std::vector<std::string> m_diagnosed;
};

// Each automatic change names the server that failed and the one now used, by remark, else by
// address and port; a switch that found nothing says so. A server whose row is gone is named as
// the connection knew it, and one that nothing knows as removed: never by its id. A stored row is
// the newer name.
TEST_F(ServerSwitchAnnouncerTest, EverySwitchIsToldWithBothNames) {
    report({.from = "a", .to = "b"});
    report({.from = "b", .to = ""});
    report({.from = "gone", .to = "a"});
    report({.from = "replaced", .to = "gone"});
    m_announcer.announce(announcedServer("x", "Home"), announcedServer("y", std::nullopt, 1080));
    EXPECT_EQ(
        m_messenger.shown,
        (std::vector<QString>{
            QStringLiteral("Server Frankfurt did not answer. Now connected through "
                           "198.51.100.7:8443."),
            QStringLiteral("Server 198.51.100.7:8443 did not answer. No other server "
                           "answered."),
            QStringLiteral("Server (removed) did not answer. Now connected through Frankfurt."),
            QStringLiteral("Server Paris did not answer. Now connected through (removed)."),
            QStringLiteral("Server Home did not answer. Now connected through "
                           "198.51.100.7:1080."),
        }));
    // Other variables and unreadable values say nothing.
    m_variables.notify(Variable{VariableName::currentVPNId, "b"});
    m_variables.notify(Variable{VariableName::serverSwitch, "not json"});
    processEvents();
    EXPECT_EQ(m_messenger.shown.size(), 5u);
    EXPECT_EQ(m_diagnosed, std::vector<std::string>{"x"});
}

// What the host found wrong replaces "did not answer": a certificate not trusted is named with
// the way out, a server that carries nothing with its likely cause. A loss that is not switched
// says its problem alone, and nothing when the server was only silent (the main tab shows the
// loss). A start that left its server asks what was wrong with it first.
TEST_F(ServerSwitchAnnouncerTest, AProblemTheHostNamedIsSaidInsteadOfSilence) {
    const QString certificate = QStringLiteral(
        "The certificate of server Frankfurt is not trusted. To connect anyway, turn on \"Allow "
        "Insecure\" in Settings or when editing the server, or have the server's certificate "
        "fixed.");
    const QString carriesNothing = QStringLiteral(
        "Server Frankfurt takes the connection but carries nothing: its user id or password may "
        "be wrong, or its account expired.");
    const QString toB = QStringLiteral(" Now connected through 198.51.100.7:8443.");
    report({.from = "a", .to = "b", .problem = ServerProblem::certificate});
    report({.from = "a", .to = "", .problem = ServerProblem::credentials});
    const auto lost = [&](ServerProblem problem) {
        m_variables.notify(
            Variable{VariableName::serverProblem, ServerProblemReport{"a", problem}.toText()});
        processEvents();
    };
    lost(ServerProblem::silent);
    lost(ServerProblem::certificate);
    m_problem = ServerProblem::credentials;
    m_announcer.announce(m_stored.at("a"), m_stored.at("b"));
    processEvents();
    EXPECT_EQ(m_messenger.shown, (std::vector<QString>{
                                     certificate + toB,
                                     carriesNothing + QStringLiteral(" No other server answered."),
                                     certificate,
                                     carriesNothing + toB,
                                 }));
    EXPECT_EQ(m_diagnosed, std::vector<std::string>{"a"});
}

Domain site(std::string url, bool active = true) {
    return Domain{.domainName = std::move(url), .status = active};
}

// The user's sites go first, each host once; the built-in connectivity checks fill in only while
// fewer than two hosts are named, and only active ones.
TEST(ConnectionCheckSitesTest, TheUsersSitesThenTheBuiltInOnesUpToTwoHosts) {
    const std::vector<Domain> builtIn{site("http://check.one.test/generate_204"),
                                      site("http://check.off.test", false),
                                      site("http://check.two.test")};
    const struct {
        const char* name;
        std::vector<Domain> preliminary;
        std::vector<Domain> others;
        std::vector<std::string> expected;
    } cases[] = {
        {"no site of the user's",
         {},
         {},
         {"http://check.one.test/generate_204", "http://check.two.test"}},
        {"one host, twice",
         {site("http://mine.test/a")},
         {site("https://mine.test/b")},
         {"http://mine.test/a", "http://check.one.test/generate_204"}},
        {"two hosts of the user's",
         {site("http://mine.test")},
         {site("example.org"), site("https://third.test")},
         {"http://mine.test", "http://example.org", "https://third.test"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectionCheckSites::choose(c.preliminary, c.others, builtIn), c.expected);
    }
}

}  // namespace
