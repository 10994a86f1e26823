#pragma once

#include <QString>
#include <vector>

#include "core/repository/dao/vpn_with_status.h"

class AppLocalizations;
class DisplayFormat;

// What one row of a server list says, worked out without a window, in the language of `format`
// with the units of `texts`.
struct ServerItemTexts {
    // A line under the title, and the most lines it may wrap to.
    struct Line {
        QString text;
        int maxLines = 1;
    };
    // The most lines the title may wrap to.
    static constexpr int titleLines = 2;

    // The country's name in the language; the address for a server without a country.
    QString title;
    // The city (one line) and the remark (two: the remarks of servers on one host often differ
    // only at their end) when there are any; in the debug view also the owner (one).
    std::vector<Line> subtitle;
    // The delay measured here (`ownDelay`) or the speed figure; "N/A" without a status.
    QString figure;
    // Beside a speed figure, the delay measured here when there is one.
    QString secondFigure;
    // Empty for a server of no known protocol.
    QString protocol;

    static ServerItemTexts of(const VpnWithStatus& row, bool ownDelay, bool debugView,
                              const DisplayFormat& format, const AppLocalizations& texts);
};
