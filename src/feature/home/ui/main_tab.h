#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "base/state/state_notifier.h"
#include "feature/connection/current_vpn_state.h"
#include "feature/connection/vpn_connector_state.h"
#include "feature/start_button/start_button_state.h"

#include "feature/home/tester_progress.h"

class Clock;
class CountryIcon;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class StartButton;
class TextLabel;

// The main tab: the start button, the tagline with the start search's status line (or the lost
// connection, naming its server), and the card (the name, country and city of the server in use,
// serverInUse) and figures of that server and the connection. Whatever changes, the card and the
// connection's state are shown together, so no state is shown beside another server's name.
class MainTab final : public QWidget {
    Q_OBJECT

public:
    MainTab(std::shared_ptr<StateNotifier<CurrentVpnState>> current,
            std::shared_ptr<StateNotifier<VpnConnectorState>> connector,
            std::shared_ptr<StateNotifier<StartButtonState>> startButtonState, Clock& clock,
            QWidget* parent = nullptr);

    void showTester(const TesterProgress& progress);

    StartButton* startButton() const { return m_startButton; }
    QWidget* serverCard() const { return m_card; }
    // The bottom block, hidden while there is no current server.
    QWidget* figures() const { return m_figures; }
    // The current server's name on its card.
    QString serverName() const;
    QString statusText() const;
    // Whether the status line can be seen (it fades in and out).
    bool statusLineShown() const;
    // The caption over the duration: connected, the connection lost, or not connected.
    QString connectionCaption() const;
    // The tester's line of the developer view, empty when it is not shown.
    QString testLogText() const;
    QString durationText() const;
    QString downloadText() const;
    QString uploadText() const;
    QString yourIpText() const;

Q_SIGNALS:
    void serverCardClicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showServer();
    void showConnection();
    // The line under the name: the start search's progress, else a lost connection.
    void showStatusLine();

    // What the status line tells.
    enum class StatusLine { none, search, lost };
    void retranslate();

    std::shared_ptr<StateNotifier<CurrentVpnState>> m_current;
    std::shared_ptr<StateNotifier<VpnConnectorState>> m_connector;
    std::shared_ptr<StateNotifier<StartButtonState>> m_startButtonState;
    TesterProgress m_tester;
    StartButton* m_startButton;
    TextLabel* m_tagline;
    TextLabel* m_status;
    TextLabel* m_testLog;
    QGraphicsOpacityEffect* m_statusOpacity;
    QPropertyAnimation* m_statusFade;
    StatusLine m_statusLine = StatusLine::none;
    // The server the card shows.
    std::optional<Vpn> m_shownServer;
    bool m_serverShown = false;
    QWidget* m_figures;
    QWidget* m_card;
    CountryIcon* m_flag;
    TextLabel* m_name;
    TextLabel* m_country;
    TextLabel* m_city;
    TextLabel* m_connectedCaption;
    TextLabel* m_duration;
    TextLabel* m_yourIpCaption;
    TextLabel* m_yourIp;
    TextLabel* m_downloadCaption;
    TextLabel* m_download;
    TextLabel* m_uploadCaption;
    TextLabel* m_upload;
};
