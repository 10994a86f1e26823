#pragma once

#include <QIcon>
#include <QRgb>
#include <QString>

#include "feature/connection/vpn_connector_state.h"
#include "feature/start_button/start_button_state.h"

class AppLocalizations;

// What the tray's icon and tooltip say of the connection.
enum class TrayStatus { idle, connecting, connected, lost };

// The icon's badge while connecting and while connected; a lost connection's is AppColors::error.
namespace TrayBadge {
inline constexpr QRgb connecting = 0xFFFF9F43;
inline constexpr QRgb connected = 0xFF2ECC71;
}  // namespace TrayBadge

// The tray's one reading of the connection, the window's own: a lost connection is lost, also
// while it is being retried, until traffic passes again or the user starts or stops; an attempt
// under way is connecting; otherwise the start button's status.
TrayStatus trayStatus(const StartButtonState& button, const VpnConnectorState& connection);

// "skarnelio" with the status on a second line, in the language of `texts`, and while connecting,
// connected or lost the connection's server (VpnName) on a third, when the connection has one.
QString trayToolTip(const AppLocalizations& texts, TrayStatus status,
                    const VpnConnectorState& connection);

// The logo at `logoPath`, with a badge in the status's colour in its lower corner while
// connecting, connected or lost; the logo alone when idle.
QIcon trayIcon(const QString& logoPath, TrayStatus status);
