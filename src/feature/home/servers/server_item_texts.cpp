#include "feature/home/servers/server_item_texts.h"

#include "core/model/enum_names.h"

ServerItemTexts ServerItemTexts::of(const VpnWithStatus& row, bool ownDelay, bool debugView) {
    const Vpn& vpn = row.vpn;
    ServerItemTexts texts;
    texts.title = QString::fromStdString(vpn.countryName());
    if (vpn.city && !vpn.city->empty()) {
        texts.subtitle << QString::fromStdString(*vpn.city);
    }
    if (vpn.remark) {
        texts.subtitle << QString::fromStdString(*vpn.remark);
    }
    if (debugView) {
        texts.subtitle << QString::fromStdString(vpn.owner.value_or(""));
    }
    if (!row.status) {
        texts.figure = QStringLiteral("N/A");
    } else if (ownDelay) {
        texts.figure = QString::fromStdString(row.status->yourSpeedMS());
    } else {
        texts.figure = QString::fromStdString(row.status->speedDisplay());
        if (row.status->yourSpeed) {
            texts.secondFigure = QString::fromStdString(row.status->yourSpeedMS());
        }
    }
    if (vpn.protocol != VPNProtocol::none) {
        texts.protocol = QString::fromUtf8(enumName(vpn.protocol).data(),
                                           static_cast<int>(enumName(vpn.protocol).size()));
    }
    return texts;
}
