#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "view/router/route.h"

class DeveloperResultRow;
class ProviderContainer;
class QLineEdit;
class QPushButton;

// The connection tester: a TCP connect to a host and port ("Telnet"), and an import and delay
// test of one link ("Connect to Vpn"), each result with its copy button.
class TelnetTesterPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/debug/telnet";
    static Route getRoute(ProviderContainer& container);

    struct Services {
        // The connect time in ms, or -1 when the connection failed.
        std::function<QCoro::Task<std::int64_t>(std::string host, std::int64_t port)> connectTime;
        // Imports the link and tests its first server; the result's text.
        std::function<QCoro::Task<std::string>(std::string link)> testLink;
    };

    TelnetTesterPage(Services services, std::shared_ptr<GlobalKey<Messenger>> messenger,
                     QWidget* parent = nullptr);

    QLineEdit* hostField() const { return m_host; }
    QLineEdit* portField() const { return m_port; }
    QLineEdit* linkField() const { return m_link; }
    QPushButton* telnetButton() const { return m_telnet; }
    QPushButton* connectButton() const { return m_connect; }
    DeveloperResultRow* resultRow() const { return m_result; }

Q_SIGNALS:
    void backClicked();

private:
    QCoro::Task<void> onTelnet();
    QCoro::Task<void> onConnect();

    Services m_services;
    std::shared_ptr<GlobalKey<Messenger>> m_messenger;
    QLineEdit* m_host;
    QLineEdit* m_port;
    QLineEdit* m_link;
    QPushButton* m_telnet;
    QPushButton* m_connect;
    DeveloperResultRow* m_result;
};
