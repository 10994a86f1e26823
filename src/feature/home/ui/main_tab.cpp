#include "feature/home/ui/main_tab.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "base/state/qt_listen.h"
#include "core/utils/utils.h"
#include "core/utils/vpn_name.h"
#include "feature/connection/current_vpn_notifier.h"
#include "feature/connection/vpn_connector_notifier.h"
#include "feature/home/home_shell_texts.h"
#include "feature/start_button/start_button_state.h"
#include "feature/start_button/ui/start_button.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/language_digits.h"
#include "l10n/view/interface_language.h"
#include "view/components/country_icon.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

QWidget* panel(TextLabel* caption, TextLabel* value, Qt::Alignment alignment) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    caption->setAlignment(alignment);
    value->setAlignment(alignment);
    column->addWidget(caption);
    column->addWidget(value);
    return box;
}

QString notMeasured() {
    return QStringLiteral("-");
}

QString rateText(const std::optional<double>& bytesPerSecond) {
    return bytesPerSecond ? Utils::parseSpeed(*bytesPerSecond, InterfaceLanguage::format(),
                                              InterfaceLanguage::texts())
                          : QStringLiteral("N/A");
}

}  // namespace

MainTab::MainTab(std::shared_ptr<StateNotifier<CurrentVpnState>> current,
                 std::shared_ptr<StateNotifier<VpnConnectorState>> connector,
                 std::shared_ptr<StateNotifier<StartButtonState>> startButtonState, Clock& clock,
                 QWidget* parent)
    : QWidget(parent),
      m_current(std::move(current)),
      m_connector(std::move(connector)),
      m_startButtonState(std::move(startButtonState)),
      m_startButton(new StartButton(clock)),
      m_tagline(new TextLabel(CustomTypography::h14r())),
      m_status(new TextLabel(CustomTypography::h14r())),
      m_testLog(new TextLabel(CustomTypography::h12r())),
      m_statusOpacity(new QGraphicsOpacityEffect(m_status)),
      m_statusFade(new QPropertyAnimation(m_statusOpacity, "opacity", this)),
      m_figures(new QWidget),
      m_card(new QWidget),
      m_flag(new CountryIcon(QString())),
      m_name(new TextLabel(CustomTypography::h16b())),
      m_country(new TextLabel(CustomTypography::h14r())),
      m_city(new TextLabel(CustomTypography::h12r())),
      m_connectedCaption(new TextLabel(CustomTypography::h12r())),
      m_duration(new TextLabel(CustomTypography::h16b())),
      m_yourIpCaption(new TextLabel(CustomTypography::h12r())),
      m_yourIp(new TextLabel(CustomTypography::h16b())),
      m_downloadCaption(new TextLabel(CustomTypography::h12r())),
      m_download(new TextLabel(CustomTypography::h16b())),
      m_uploadCaption(new TextLabel(CustomTypography::h12r())),
      m_upload(new TextLabel(CustomTypography::h16b())) {
    auto* name = new TextLabel(QStringLiteral("skarnelio"), CustomTypography::logoType());
    for (TextLabel* line : {m_tagline, name, m_status, m_testLog}) {
        line->setAlignment(Qt::AlignHCenter);
    }
    m_testLog->hide();
    m_status->setGraphicsEffect(m_statusOpacity);
    m_statusOpacity->setOpacity(0);
    m_statusFade->setDuration(2000);

    m_flag->setFixedSize(50, 50);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setMaximumLines(2);
    m_country->setAlignment(Qt::AlignHCenter);
    m_country->setMaximumLines(2);
    m_city->setAlignment(Qt::AlignHCenter);
    m_card->setObjectName(QStringLiteral("serverCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setCursor(Qt::PointingHandCursor);
    m_card->installEventFilter(this);
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->addWidget(m_flag, 0, Qt::AlignHCenter);
    cardColumn->addWidget(m_name);
    cardColumn->addWidget(m_country);
    cardColumn->addWidget(m_city);

    auto* times = new QHBoxLayout;
    times->addWidget(panel(m_connectedCaption, m_duration, Qt::AlignLeading));
    times->addStretch(1);
    times->addWidget(panel(m_yourIpCaption, m_yourIp, Qt::AlignTrailing));
    auto* rates = new QHBoxLayout;
    for (auto [caption, value] :
         {std::pair{m_downloadCaption, m_download}, std::pair{m_uploadCaption, m_upload}}) {
        QWidget* box = panel(caption, value, Qt::AlignHCenter);
        box->setObjectName(QStringLiteral("ratePanel"));
        box->setAttribute(Qt::WA_StyledBackground);
        rates->addWidget(box, 1);
    }
    // The figures keep their height; the start button gives way.
    m_figures->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* figures = new QVBoxLayout(m_figures);
    figures->setContentsMargins(24, 0, 24, 0);
    figures->addWidget(m_card, 0, Qt::AlignHCenter);
    figures->addLayout(times);
    figures->addLayout(rates);

    auto* top = new QVBoxLayout;
    top->addWidget(m_tagline);
    top->addWidget(name);
    top->addWidget(m_status);
    top->addWidget(m_testLog);
    auto* layout = new QVBoxLayout(this);
    // The bottom bar lies below the tab, not over it: this margin and the bar keep the figures
    // about 120 above the window's bottom edge.
    layout->setContentsMargins(0, 36, 0, 16);
    layout->addLayout(top);
    layout->addWidget(m_startButton, 1);
    layout->addWidget(m_figures);

    listenWhileAlive(this, *m_current, [this](const auto&) { showServer(); });
    listenWhileAlive(this, *m_connector, [this](const auto&) { showConnection(); });
    listenWhileAlive(this, *m_startButtonState, [this](const auto&) { showConnection(); });
    retranslate();
}

void MainTab::showTester(const TesterProgress& progress) {
    m_tester = progress;
    showStatusLine();
    m_testLog->setText(QString::fromStdString(progress.testLog.value_or(std::string())));
    m_testLog->setVisible(progress.testLog.has_value());
}

void MainTab::showStatusLine() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    // A search on behalf of the start button speaks first; it is what happens now.
    const bool lost = m_connector->state().connectionLost && !m_tester.startClicked;
    const bool shown = m_tester.startClicked || lost;
    if (shown != m_statusShown) {
        m_statusShown = shown;
        m_statusFade->stop();
        m_statusFade->setStartValue(m_statusOpacity->opacity());
        m_statusFade->setEndValue(shown ? 1.0 : 0.0);
        m_statusFade->start();
    }
    const auto& vpn = m_current->state().vpn;
    const QString lostText =
        vpn ? t.connectionLostOn(QString::fromStdString(VpnName::of(*vpn))) : t.connectionLost();
    m_status->setText(lost ? lostText
                           : HomeShellTexts::statusLine(t, InterfaceLanguage::format(),
                                                        m_tester.startClicked, m_tester.progress));
    const VpnConnectorState& connection = m_connector->state();
    m_connectedCaption->setText(connection.connectionLost               ? t.connectionLost()
                                : connection.state == VpnState::started ? t.connected()
                                                                        : t.notConnected());
}

QString MainTab::serverName() const {
    return m_name->text();
}
QString MainTab::statusText() const {
    return m_status->text();
}
QString MainTab::connectionCaption() const {
    return m_connectedCaption->text();
}
QString MainTab::testLogText() const {
    return m_testLog->isVisibleTo(this) ? m_testLog->text() : QString();
}
QString MainTab::durationText() const {
    return m_duration->text();
}
QString MainTab::downloadText() const {
    return m_download->text();
}
QString MainTab::uploadText() const {
    return m_upload->text();
}
QString MainTab::yourIpText() const {
    return m_yourIp->text();
}

void MainTab::showServer() {
    const auto& vpn = m_current->state().vpn;
    m_figures->setVisible(vpn.has_value());
    if (!vpn) {
        return;
    }
    m_flag->setImage(Utils::getCountryImage(vpn->country));
    m_name->setText(QString::fromStdString(VpnName::of(*vpn)));
    m_country->setText(QString::fromStdString(vpn->countryName(InterfaceLanguage::format())));
    m_city->setText(QString::fromStdString(vpn->city.value_or(std::string())));
    m_yourIp->setText(QString::fromStdString(vpn->yourIpDisplay()));
    // The lost line names the server.
    showStatusLine();
}

void MainTab::showConnection() {
    const VpnConnectorState& connection = m_connector->state();
    m_startButton->setStatus(m_startButtonState->state().status, connection.state);
    m_duration->setText(inLanguageDigits(InterfaceLanguage::format(),
                                         QString::fromStdString(connection.durationTime())));
    // Rates are measured only while connected: the last figure of a connection that has ended
    // (or "0.0 B/s") would claim a measurement that is not there.
    const bool measured = connection.state == VpnState::started;
    m_download->setText(measured ? rateText(connection.downStreamSpeed) : notMeasured());
    m_upload->setText(measured ? rateText(connection.upStreamSpeed) : notMeasured());
    showStatusLine();
}

bool MainTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_card && event->type() == QEvent::MouseButtonRelease) {
        Q_EMIT serverCardClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void MainTab::retranslate() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    m_tagline->setText(t.welcomeHomeMessage());
    showStatusLine();
    m_yourIpCaption->setText(t.yourIP());
    m_downloadCaption->setText(t.download());
    m_uploadCaption->setText(t.upload());
    showServer();
    showConnection();
}
