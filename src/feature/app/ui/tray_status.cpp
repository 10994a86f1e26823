#include "feature/app/ui/tray_status.h"

#include <QPainter>
#include <QPixmap>

#include "core/utils/vpn_name.h"
#include "l10n/app_localizations.h"
#include "view/theme/app_colors.h"

TrayStatus trayStatus(const StartButtonState& button, const VpnConnectorState& connection) {
    // The retries after a loss spin the start button too; the window says the connection is lost
    // meanwhile, and so does the tray.
    if (connection.connectionLost) {
        return TrayStatus::lost;
    }
    if (button.status == StartButtonStatus::connecting) {
        return TrayStatus::connecting;
    }
    return button.status == StartButtonStatus::connected ? TrayStatus::connected : TrayStatus::idle;
}

QString trayToolTip(const AppLocalizations& texts, TrayStatus status,
                    const VpnConnectorState& connection) {
    QString line;
    switch (status) {
        case TrayStatus::idle:
            line = texts.notConnected();
            break;
        case TrayStatus::connecting:
            line = texts.connecting();
            break;
        case TrayStatus::connected:
            line = texts.connected();
            break;
        case TrayStatus::lost:
            line = texts.connectionLost();
            break;
    }
    QString toolTip = texts.appName() + QLatin1Char('\n') + line;
    // A search for the best server spins the button before the connection has a server: the
    // one kept from the connection before is not the one being connected.
    const bool ownServer = isRunning(connection.state) || connection.connectionLost;
    if (status != TrayStatus::idle && ownServer && connection.server) {
        toolTip += QLatin1Char('\n') + QString::fromStdString(VpnName::of(*connection.server));
    }
    return toolTip;
}

QIcon trayIcon(const QString& logoPath, TrayStatus status) {
    // Trays ask for 16 to 48 pixels; one large picture scales down to each.
    constexpr int side = 64;
    QPixmap picture = QIcon(logoPath).pixmap(side, side);
    if (status == TrayStatus::idle || picture.isNull()) {
        return QIcon(picture);
    }
    const QRgb colour = status == TrayStatus::connected    ? TrayBadge::connected
                        : status == TrayStatus::connecting ? TrayBadge::connecting
                                                           : AppColors::error;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ring of the page colour keeps the badge apart from the logo under it.
    painter.setPen(QPen(QColor::fromRgba(AppColors::pageBackground), 4));
    painter.setBrush(QColor::fromRgba(colour));
    constexpr int badge = 30;
    painter.drawEllipse(QRect(side - badge - 2, side - badge - 2, badge, badge));
    painter.end();
    return QIcon(picture);
}
