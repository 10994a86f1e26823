// Downloads the user starts, from a list server whose certificate no system trusts, driven
// headless through their screens.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>

#include "base/async/spawn_guarded.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "core/repository/dao/subscription_dao.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/add_server/ui/screen_test_bed.h"
#include "feature/subscription/ui/subscription_form.h"
#include "feature/subscription/ui/subscription_row.h"
#include "feature/subscription/ui/subscription_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/proxy_core/https_list_server.h"
#include "view/components/raised_button.h"

namespace {

// Runs each user-started download against one local HTTPS server and checks the message, the
// traffic and the database afterwards. UntrustedListBed turns user actions into route pushes and
// clicks, and fetchTrustingTheAuthority makes a control request that proves the server can answer.
// That control comes first and the server is shared by all runs, so its request count must stay at
// 1, while handshakes are compared with a count taken before each run. Each run builds its own
// bed, prepares it, takes its counts, starts the action and waits for the snack bar.
struct UntrustedListBed : ScreenTestBed {
    UntrustedListBed() {
        start({AddServerScreen::getRoute(container), SubscriptionScreen::getRoute(container),
               SubscriptionForm::getRoute(container)});
    }
    void add(const std::string& text) {
        // The event pass lets the pushed page become current before the cast below, which gives
        // null for any other page.
        spawnGuarded(router->push(QStringLiteral("/add-server")));
        processEvents();
        auto* form = qobject_cast<AddServerScreen*>(router->currentPage())->urlForm();
        form->field()->setText(QString::fromStdString(text));
        form->saveButton()->click();
    }
    // Writes through the DAO, without a download, so the row is there before the test takes its
    // counts.
    void subscribe(const std::string& url) {
        db->subscriptionDao().upsert(Model::Subscription{
            .url = url, .createDate = DateTime::fromSecondsSinceEpoch(1), .id = "untrusted"});
    }
    SubscriptionScreen* subscriptions() {
        spawnGuarded(router->push(QString::fromLatin1(SubscriptionScreen::location)));
        // EXPECT_ rather than ASSERT_, which cannot be used in a function that returns a value.
        // After a timeout the result can be null or a screen without rows.
        EXPECT_TRUE(runUntil([&] { return screen() && !screen()->rows().empty(); }));
        return screen();
    }
    // Null while another page is current, so callers that have just navigated must wait first.
    SubscriptionScreen* screen() const {
        return qobject_cast<SubscriptionScreen*>(router->currentPage());
    }
};

// The reply to a GET of a client that trusts the server's authority.
QByteArray fetchTrustingTheAuthority(const HttpsListServer& server) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the authorities in this socket's copy only; the default configuration keeps its
    // own.
    configuration.setCaCertificates(
        QSslCertificate::fromPath(QString::fromStdString(server.certificate().authorityFile())));
    QSslSocket socket;
    socket.setSslConfiguration(configuration);
    QByteArray reply;
    // The request waits for the encrypted signal, as the handshake must finish first. If it fails,
    // nothing is sent and the reply stays empty.
    QObject::connect(&socket, &QSslSocket::encrypted,
                     [&socket] { socket.write("GET /list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); });
    QObject::connect(&socket, &QSslSocket::readyRead,
                     [&socket, &reply] { reply += socket.readAll(); });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    // Connecting has already moved the socket out of UnconnectedState, so this waits for the
    // connection to close again, for up to 30 seconds.
    runUntil([&socket] { return socket.state() == QAbstractSocket::UnconnectedState; }, 30s);
    return reply;
}

}  // namespace

// The server answered, only its certificate is refused: every download the user starts says so
// with the host, in the language shown, and never that the address is unreachable. Nothing is
// stored, and TLS refuses before a request is sent.
TEST(UntrustedListCertificate, EveryDownloadTheUserStartsSaysTheCertificateIsNotTrusted) {
    const QByteArray list = QByteArray::fromStdString(vlessLinks(2));
    HttpsListServer server(list);
    // The server is sound and its certificate is for the address: only the trust is missing.
    const QByteArray trusted = fetchTrustingTheAuthority(server);
    ASSERT_TRUE(trusted.startsWith("HTTP/1.1 200") && trusted.endsWith(list)) << trusted.data();
    const std::string url = server.url(QStringLiteral("/list")).toStdString();

    struct Case {
        const char* path;
        bool subscribed;  // the subscription is stored before
        bool retried;     // through the local proxy after the direct download
        std::function<void(UntrustedListBed&)> start;
    };
    const std::vector<Case> cases = {
        {"adding the list's address", false, false, [&](UntrustedListBed& bed) { bed.add(url); }},
        {"adding an own link of the list's address", false, false,
         [&](UntrustedListBed& bed) { bed.add(bed.codec->subscriptionLink(url)); }},
        // Connected, the import tries again through the local proxy, which here meets the same
        // certificate, or fails on its own.
        {"adding it while connected", false, true,
         [&](UntrustedListBed& bed) {
             // Set before add(), so the download starts in the connected state.
             bed.container.read(vpnConnectionStatusProvider)->update(true, "10808");
             bed.add(url);
         }},
        {"adding it while connected, the local proxy failing", false, true,
         [&](UntrustedListBed& bed) {
             bed.container.read(vpnConnectionStatusProvider)->update(true, "10808");
             // Also needed before the click. The failed attempt still counts as a retry, so this
             // case expects a recorded proxied port too.
             bed.network->failProxied = true;
             bed.add(url);
         }},
        {"updating the subscription", true, false,
         [](UntrustedListBed& bed) {
             QTest::mouseClick(bed.subscriptions()->rows().front(), Qt::LeftButton);
             // A failure here leaves only this lambda; the test body then goes on to its wait for
             // the snack bar.
             ASSERT_TRUE(runUntil([&] {
                 return qobject_cast<SubscriptionForm*>(bed.router->currentPage()) != nullptr;
             }));
             qobject_cast<SubscriptionForm*>(bed.router->currentPage())->updateButton()->click();
         }},
        {"updating all subscriptions", true, false,
         [](UntrustedListBed& bed) { bed.subscriptions()->refreshAllButton()->click(); }},
    };
    for (const char* language : {"en", "zh"}) {
        InterfaceLanguage::set(language);
        // Read after the language is set, so the expected text is in that language. It names the
        // host without the port.
        const QString said =
            InterfaceLanguage::texts().httpCertificateNotTrusted(QStringLiteral("127.0.0.1"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.path);
            UntrustedListBed bed;
            if (c.subscribed) {
                bed.subscribe(url);
            }
            // Taken after subscribe(), so a subscription stored beforehand is in both the count
            // before and the count after.
            const auto servers = bed.count("SELECT count(*) FROM vpns");
            const auto subscriptions = bed.count("SELECT count(*) FROM subscriptions");
            const int handshakes = server.handshakes();
            c.start(bed);
            // The bed is new, so the first non-empty text belongs to this case.
            ASSERT_TRUE(runUntil([&] { return !bed.snackBar->lastText().isEmpty(); }, 30s));
            EXPECT_EQ(bed.snackBar->lastText(), said);
            EXPECT_EQ(bed.network->proxiedPorts.empty(), !c.retried);
            // Greater than, not an exact number, because a retry through the proxy may add a
            // handshake.
            EXPECT_GT(server.handshakes(), handshakes) << "the server was reached";
            // Holds over all 12 runs, two languages by six cases: the single request is the
            // control's.
            EXPECT_EQ(server.requests(), 1) << "only the trusting client was answered";
            EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), servers);
            EXPECT_EQ(bed.count("SELECT count(*) FROM subscriptions"), subscriptions);
        }
    }
    // The language is shared static state, so it is put back for tests that run later.
    InterfaceLanguage::set("en");
}
