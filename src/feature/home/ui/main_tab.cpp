/*
 * Shows the start button, the status line, the server card and the connection's figures, and keeps
 * them in step with three notifiers. A change of server goes to showServer(); a change of the
 * connection or the start button goes to showConnection(), which refreshes the server first.
 * Progress of a server test is pushed in through showTester(). All of these can reach
 * showStatusLine(), which settles whether a search or a lost connection has the one status line.
 * The last server shown is remembered, so frequent connection updates do not fill the card again.
 */
#include "feature/home/ui/main_tab.h"

#include <utility>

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
#include "feature/connection/server_in_use.h"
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

// Stacks a caption over its value. The box has no parent yet; the layout it is added to takes it
// over, as the box's own layout does with the two labels.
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

// The dash stands for "not connected", while rateText() gives "N/A" for a running connection that
// has no rate yet.
QString notMeasured() {
    return QStringLiteral("-");
}

QString rateText(const std::optional<double>& bytesPerSecond) {
    return bytesPerSecond ? Utils::parseSpeed(*bytesPerSecond, InterfaceLanguage::format(),
                                              InterfaceLanguage::texts())
                          : QStringLiteral("N/A");
}

}  // namespace

// The three notifiers must not be null, as they are dereferenced below. The opacity effect is
// built from m_status and the animation from the effect, so the class has to declare these members
// in that order.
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
    // The line is made invisible by opacity and not by hide(), so it keeps its place in the layout
    // and fading it does not shift what lies below.
    m_statusOpacity->setOpacity(0);
    // Two seconds for a fade in either direction.
    m_statusFade->setDuration(2000);

    m_flag->setFixedSize(50, 50);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setMaximumLines(2);
    m_country->setAlignment(Qt::AlignHCenter);
    m_country->setMaximumLines(2);
    m_city->setAlignment(Qt::AlignHCenter);
    // The duration ticks every second; on one line its size stays (the digits are of one width),
    // so a tick repaints the label alone and does not lay the window out again.
    m_duration->setWordWrap(false);
    m_card->setObjectName(QStringLiteral("serverCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setCursor(Qt::PointingHandCursor);
    // The card is a plain widget without a click signal; eventFilter() turns a mouse release on it
    // into serverCardClicked().
    m_card->installEventFilter(this);
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->addWidget(m_flag, 0, Qt::AlignHCenter);
    cardColumn->addWidget(m_name);
    cardColumn->addWidget(m_country);
    cardColumn->addWidget(m_city);

    auto* times = new QHBoxLayout;
    // Leading and trailing follow the layout direction, so both panels keep to the outer edges in
    // right-to-left languages too.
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
    // Also does the first fill: it ends in showServer() and showConnection(), so the tab is
    // complete before any notifier reports a change.
    retranslate();
}

// m_tester is stored first because showStatusLine() reads it.
void MainTab::showTester(const TesterProgress& progress) {
    m_tester = progress;
    showStatusLine();
    m_testLog->setText(QString::fromStdString(progress.testLog.value_or(std::string())));
    // Presence decides, not content: a log that is present but empty still shows its line.
    m_testLog->setVisible(progress.testLog.has_value());
}

// Picks what the status line is about, fades it when that changes, and then writes the text. A
// search that runs while the connection is lost shows as the search; once it ends, the loss shows.
void MainTab::showStatusLine() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    const VpnConnectorState& connection = m_connector->state();
    // A search on behalf of the start button speaks first; it is what happens now.
    const StatusLine line = m_tester.startClicked       ? StatusLine::search
                            : connection.connectionLost ? StatusLine::lost
                                                        : StatusLine::none;
    // The previous kind is kept for the comparison and for the text below. Connection updates call
    // this again and again with the same kind, and without the comparison each of them would
    // restart the fade.
    const StatusLine before = std::exchange(m_statusLine, line);
    if (line != before) {
        // A fade still running would go on writing the opacity, over the value set below.
        m_statusFade->stop();
        if (before == StatusLine::lost && line == StatusLine::none) {
            // The loss is over (traffic passes, or the core moved to another server): nothing
            // that the line said is true any more, so it does not linger.
            m_statusOpacity->setOpacity(0);
        } else {
            // Starts from the present opacity, so a fade interrupted at 0.4 goes on from 0.4 and
            // does not jump.
            m_statusFade->setStartValue(m_statusOpacity->opacity());
            m_statusFade->setEndValue(line == StatusLine::none ? 0.0 : 1.0);
            m_statusFade->start();
        }
    }
    // The text is also written when the kind stays the same, since the server, the progress or the
    // language may have changed. When the kind was and stays none, it is left alone, so a line
    // that is fading out keeps its words.
    if (line == StatusLine::lost) {
        // The server the connection was lost on: the card's while its core runs; the connection's
        // own once it has ended, when the card may show another chosen since.
        const Vpn* lostOn = connection.state == VpnState::stopped && connection.server
                                ? &*connection.server
                                : serverInUse(m_current->state(), connection);
        // lostOn is null when no server can be named; the general sentence is used then.
        m_status->setText(lostOn ? t.connectionLostOn(QString::fromStdString(VpnName::of(*lostOn)))
                                 : t.connectionLost());
    } else if (line == StatusLine::search || before == StatusLine::search) {
        // The call in which a search ends comes here too, with startClicked already false, so the
        // text is brought up to date once more before it fades.
        m_status->setText(HomeShellTexts::statusLine(t, InterfaceLanguage::format(),
                                                     m_tester.startClicked, m_tester.progress));
    } else if (before == StatusLine::lost) {
        // The opacity is already 0 here; clearing the text keeps statusText() from reporting a
        // loss that is over.
        m_status->setText(QString());
    }
    // A loss outranks the state: a started connection that is lost reads as lost. A state other
    // than started reads as not connected.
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
// Follows the opacity, so it stays true during a fade-out until zero is reached.
bool MainTab::statusLineShown() const {
    return m_statusOpacity->opacity() > 0;
}
QString MainTab::connectionCaption() const {
    return m_connectedCaption->text();
}
// isVisibleTo() makes the answer independent of whether the window itself is shown; a hidden log
// gives an empty string.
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
    const Vpn* vpn = serverInUse(m_current->state(), m_connector->state());
    // m_serverShown tells "nothing filled in yet" from "filled in with no server", as
    // m_shownServer is empty in both cases. On the first call without a server the code goes on
    // and hides the figures; the second such call returns here.
    if (m_serverShown && (vpn ? m_shownServer == *vpn : !m_shownServer)) {
        return;
    }
    m_serverShown = true;
    m_shownServer = vpn ? std::optional(*vpn) : std::nullopt;
    // Without a server the card, the times and the rates disappear together.
    m_figures->setVisible(vpn != nullptr);
    if (!vpn) {
        return;
    }
    m_flag->setImage(Utils::getCountryImage(vpn->country));
    m_name->setText(QString::fromStdString(VpnName::of(*vpn)));
    m_country->setText(QString::fromStdString(vpn->countryName(InterfaceLanguage::format())));
    // A server without a city clears the label, so the previous server's city does not remain.
    m_city->setText(QString::fromStdString(vpn->city.value_or(std::string())));
    m_yourIp->setText(QString::fromStdString(vpn->yourIpDisplay()));
    // The lost line names the server.
    showStatusLine();
}

void MainTab::showConnection() {
    // The server first: the connection may have moved to another one with this change.
    showServer();
    const VpnConnectorState& connection = m_connector->state();
    // The button's look depends on both its own status and the connection's state, which is why
    // the listeners of both notifiers lead here.
    m_startButton->setStatus(m_startButtonState->state().status, connection.state);
    m_duration->setText(inLanguageDigits(InterfaceLanguage::format(),
                                         QString::fromStdString(connection.durationTime())));
    // Rates are measured only while connected: the last figure of a connection that has ended
    // (or "0.0 B/s") would claim a measurement that is not there.
    const bool measured = connection.state == VpnState::started;
    // With a started connection a missing rate reads "N/A"; with a stopped one the result is "-",
    // even if the state still carries a rate.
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

// Writes the texts again in the current language, both at construction and after a language
// change.
void MainTab::retranslate() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    m_tagline->setText(t.welcomeHomeMessage());
    showStatusLine();
    m_yourIpCaption->setText(t.yourIP());
    m_downloadCaption->setText(t.download());
    m_uploadCaption->setText(t.upload());
    // The country's name is the language's.
    m_serverShown = false;
    // With the flag cleared this fills the card even though the server is the same. The
    // showServer() inside showConnection() then finds nothing new and returns early.
    showServer();
    showConnection();
}
