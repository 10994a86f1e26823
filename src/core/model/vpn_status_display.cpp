/*
 * Turns a status's two readings into display text: a nonzero speed wins, then a nonzero yourSpeed
 * as milliseconds, then "N/A".
 */
#include <cmath>

#include "core/model/vpn_status.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace {

std::string milliseconds(double delay, const DisplayFormat& format, const AppLocalizations& texts) {
    // std::round takes halves away from zero; + 0.0 turns a rounded -0 into 0.
    return format.quantity(std::round(delay) + 0.0, 0, texts.unitMilliseconds()).toStdString();
}

}  // namespace

std::string VpnStatus::speedDisplay(const DisplayFormat& format,
                                    const AppLocalizations& texts) const {
    if (speed != 0) {
        return format.quantity(speed, 2, texts.unitMps()).toStdString();
    }
    // The zero test runs before rounding, so 0.4 passes it and is shown as 0. An exact 0 falls
    // through to "N/A" here, while yourSpeedMS shows it.
    if (yourSpeed && *yourSpeed != 0) {
        return milliseconds(*yourSpeed, format, texts);
    }
    return "N/A";
}

std::string VpnStatus::yourSpeedMS(const DisplayFormat& format,
                                   const AppLocalizations& texts) const {
    return yourSpeed ? milliseconds(*yourSpeed, format, texts) : std::string("N/A");
}
