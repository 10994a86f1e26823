/*
 * Runs two network tests and shows their outcome in one shared result row. Each button starts a
 * coroutine through spawnDeveloperWork, which also receives the messenger; the coroutine reads the
 * fields, awaits a function of Services and writes the text. The page can be closed during the
 * wait, so both coroutines check that it still exists before touching it again. getRoute fills
 * Services from the container, which keeps the page itself free of the notifiers.
 */
#include "feature/developer/ui/telnet_tester_page.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/errors/errors.h"
#include "core/assets/constants.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/vpn_with_status.h"
#include "core/utils/integer_text.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/developer/ui/developer_failure.h"
#include "feature/developer/ui/developer_result_row.h"
#include "feature/developer/ui/developer_route.h"
#include "feature/speed_tester/speed_tester_notifier.h"
#include "feature/speed_tester/speed_tester_providers.h"
#include "view/components/screen_app_bar.h"

namespace {

// The returned row takes over the field through its layout. The paste button is a child of the
// same row, so the bare field pointer in its callback lives as long as the button does.
QWidget* withPaste(QLineEdit* field) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(makePasteButton(row, [field](const QString& text) { field->setText(text); }));
    return row;
}

// Imports the link as a submit to the add-server notifier, so it is more than a dry run, then
// measures only the first server it gave. Both parameters live in the coroutine's frame: the link
// as its own string, the container only as a reference that must stay valid until the end.
QCoro::Task<std::string> testFirstServer(ProviderContainer& container, std::string link) {
    const auto import = container.read(addServerNotifier);
    import->setUrl(std::move(link));
    auto submitting = import->submit();
    const std::vector<Vpn> servers = co_await std::move(submitting);
    // front() on an empty vector is undefined, so this must come before the test. The exception
    // travels through the awaiting onConnect to spawnDeveloperWork.
    if (servers.empty()) {
        throw StateError("The link gave no server");
    }
    const auto tester = container.read(speedTesterNotifierProvider);
    auto testing = tester->testVPNServerDownloadSpeed(VpnWithStatus{.vpn = servers.front()},
                                                      Constants::connectionTestUrl().front());
    const VpnWithStatus tested = co_await std::move(testing);
    // Two things can be absent, the status and the speed within it; both end as "null" in the
    // text, as in "is null ms".
    const auto speed = tested.status ? tested.status->yourSpeed : std::nullopt;
    co_return "The speed of " + tested.vpn.ip + ":" + std::to_string(tested.vpn.port) + " is " +
        (speed ? std::to_string(static_cast<std::int64_t>(*speed)) : std::string("null")) + " ms";
}

}  // namespace

Route TelnetTesterPage::getRoute(ProviderContainer& container) {
    return developerRoute<TelnetTesterPage>(container, location, [](ProviderContainer& c) {
        // The notifiers are read from the container when a test starts, not when the page is made.
        // The testLink function is no coroutine itself: it passes its arguments on to
        // testFirstServer, so a running test does not depend on the page that holds the function.
        Services services{
            .connectTime =
                [&c](std::string host, std::int64_t port) {
                    return c.read(speedTesterNotifierProvider)
                        ->socketConnectTime(std::move(host), port);
                },
            .testLink = [&c](std::string link) { return testFirstServer(c, std::move(link)); },
        };
        return new TelnetTesterPage(std::move(services), c.read(scaffoldMessengerKeyProvider));
    });
}

// As m_messenger is declared before m_result, the copy for the page is taken before the pointer is
// moved into the result row.
TelnetTesterPage::TelnetTesterPage(Services services,
                                   std::shared_ptr<GlobalKey<Messenger>> messenger, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_messenger(messenger),
      m_host(new QLineEdit),
      m_port(new QLineEdit),
      m_link(new QLineEdit),
      m_telnet(new QPushButton(QStringLiteral("Telnet"))),
      m_connect(new QPushButton(QStringLiteral("Connect to Vpn"))),
      m_result(new DeveloperResultRow(std::move(messenger))) {
    auto* bar = new ScreenAppBar(QString());
    connect(bar, &ScreenAppBar::backClicked, this, &TelnetTesterPage::backClicked);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Host"), withPaste(m_host));
    form->addRow(QStringLiteral("Port"), withPaste(m_port));
    form->addRow(QStringLiteral("VPN url"), withPaste(m_link));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addLayout(form);
    body->addWidget(m_telnet);
    body->addWidget(m_connect);
    body->addWidget(m_result);
    body->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    connect(m_telnet, &QPushButton::clicked, this,
            [this] { spawnDeveloperWork([this] { return onTelnet(); }, m_messenger); });
    connect(m_connect, &QPushButton::clicked, this,
            [this] { spawnDeveloperWork([this] { return onConnect(); }, m_messenger); });
}

// An empty host or port ends the work silently, while a port that is no whole number is thrown as
// an error. The host and port are copied before the wait, so the result names what was tested even
// if the fields change meanwhile. Port 443 on localhost gives "telnet to localhost:443 succeed"
// for 35 ms and "failed" for -1. One arg call fills all three places at once, so a "%2" typed as
// the host is not replaced again.
QCoro::Task<void> TelnetTesterPage::onTelnet() {
    const QString host = m_host->text();
    const QString portText = m_port->text();
    if (host.isEmpty() || portText.isEmpty()) {
        co_return;
    }
    const auto port = parseTypedInt(portText.toStdString());
    if (!port) {
        throw FormatError("The port is not a whole number");
    }
    // Closing the page destroys the widget but not this suspended coroutine. The QPointer turns
    // null then, and no member may be used after the await until it has been checked.
    const QPointer<TelnetTesterPage> self = this;
    auto measuring = m_services.connectTime(host.toStdString(), *port);
    const std::int64_t milliseconds = co_await std::move(measuring);
    if (!self) {
        co_return;
    }
    // A connection made within the first millisecond (0 ms, on this machine) still succeeded;
    // only the tester's -1 says it failed.
    m_result->setResult(
        QStringLiteral("telnet to %1:%2 %3")
            .arg(host, portText,
                 milliseconds < 0 ? QStringLiteral("failed") : QStringLiteral("succeed")));
}

// The text comes ready-made from testLink; failures are not caught here and pass to the caller.
QCoro::Task<void> TelnetTesterPage::onConnect() {
    const QString link = m_link->text();
    if (link.isEmpty()) {
        co_return;
    }
    // Taken before the await, as in onTelnet, so that a result arriving after the page is gone is
    // dropped.
    const QPointer<TelnetTesterPage> self = this;
    auto testing = m_services.testLink(link.toStdString());
    const std::string result = co_await std::move(testing);
    if (self) {
        m_result->setResult(QString::fromStdString(result));
    }
}
