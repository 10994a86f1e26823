/*
 * Turns one server row into the display strings of a list item, deciding which lines and figures
 * appear. The fields are independent, except that the second figure is filled only next to a speed
 * figure.
 */
#include "feature/home/servers/server_item_texts.h"

#include "core/model/enum_names.h"
#include "l10n/display_format.h"

ServerItemTexts ServerItemTexts::of(const VpnWithStatus& row, bool ownDelay, bool debugView,
                                    const DisplayFormat& format, const AppLocalizations& units) {
    const Vpn& vpn = row.vpn;
    ServerItemTexts texts;
    texts.title = QString::fromStdString(vpn.countryName(format));
    // An empty city is treated like a missing one, so it leaves no blank line.
    if (vpn.city && !vpn.city->empty()) {
        texts.subtitle.push_back({QString::fromStdString(*vpn.city)});
    }
    if (vpn.remark) {
        texts.subtitle.push_back({QString::fromStdString(*vpn.remark), 2});
    }
    if (debugView) {
        texts.subtitle.push_back({QString::fromStdString(vpn.owner.value_or(""))});
    }
    // Checked before ownDelay, since both kinds of figure are read from the status.
    if (!row.status) {
        texts.figure = QStringLiteral("N/A");
    } else if (ownDelay) {
        texts.figure = QString::fromStdString(row.status->yourSpeedMS(format, units));
    } else {
        texts.figure = QString::fromStdString(row.status->speedDisplay(format, units));
        // Beside a speed only: without one the figure is the delay already.
        if (row.status->yourSpeed && row.status->speed != 0) {
            texts.secondFigure = QString::fromStdString(row.status->yourSpeedMS(format, units));
        }
    }
    if (vpn.protocol != VPNProtocol::none) {
        // The length is passed along so that the conversion need not rely on a terminating zero.
        texts.protocol = QString::fromUtf8(enumName(vpn.protocol).data(),
                                           static_cast<int>(enumName(vpn.protocol).size()));
    }
    return texts;
}
