#pragma once

#include <QString>
#include <QStringList>

#include "core/repository/dao/vpn_with_status.h"

class AppLocalizations;
class DisplayFormat;

// What one row of a server list says, worked out without a window, in the language of `format`
// with the units of `texts`.
struct ServerItemTexts {
    // The country's name in the language.
    QString title;
    // The city and the remark when there are any; in the debug view also the owner.
    QStringList subtitle;
    // The delay measured here (`ownDelay`) or the speed figure; "N/A" without a status.
    QString figure;
    // Beside the speed figure, the delay measured here when there is one.
    QString secondFigure;
    // Empty for a server of no known protocol.
    QString protocol;

    static ServerItemTexts of(const VpnWithStatus& row, bool ownDelay, bool debugView,
                              const DisplayFormat& format, const AppLocalizations& texts);
};
