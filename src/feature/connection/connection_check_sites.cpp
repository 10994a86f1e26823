/*
 * Merges the three lists in order of priority, keeping the first URL for each host and leaving out
 * entries that give no valid URL with a host.
 */
#include "feature/connection/connection_check_sites.h"

#include <set>

#include <QUrl>

namespace ConnectionCheckSites {

std::vector<std::string> choose(const std::vector<Domain>& preliminary,
                                const std::vector<Domain>& others,
                                const std::vector<Domain>& builtIn) {
    std::vector<std::string> urls;
    std::set<QString> hosts;
    const auto take = [&](const Domain& site) {
        const QUrl url = QUrl::fromUserInput(QString::fromStdString(site.domainName));
        if (url.isValid() && !url.host().isEmpty() && hosts.insert(url.host()).second) {
            urls.push_back(url.toString().toStdString());
        }
    };
    for (const auto* list : {&preliminary, &others}) {
        for (const Domain& site : *list) {
            take(site);
        }
    }
    for (const Domain& site : builtIn) {
        // Hosts are counted, not entries: two user sites on one host still leave room for one
        // active built-in site on another.
        if (hosts.size() >= wanted) {
            break;
        }
        if (site.status) {
            take(site);
        }
    }
    return urls;
}

}  // namespace ConnectionCheckSites
