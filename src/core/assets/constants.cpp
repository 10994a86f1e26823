/*
 * Turns a fixed table of addresses into the list of site rows, built once and shared by reference
 * for the rest of the run.
 */
#include "core/assets/constants.h"

#include <chrono>
#include <string_view>

const std::vector<Domain>& Constants::connectionTestUrl() {
    struct Site {
        std::string_view url;
        bool active;  // both flags: the connectivity checks are the only active sites
    };
    // The order matters, since callers may rely on the first row. The first two sites are active
    // and the others are stored switched off.
    static constexpr Site sites[] = {
        {"http://connectivitycheck.gstatic.com/generate_204", true},
        {"http://cp.cloudflare.com", true},
        {"https://www.google.com/generate_204", false},
        {"https://google.com", false},
        {"https://instagram.com", false},
        {"https://telegram.org", false},
        {"https://tiktok.com", false},
        {"https://facebook.com", false},
        {"https://whatsapp.com", false},
        {"https://youtube.com", false},
        {"http://www.gstatic.com/generate_204", false},
        {"https://www.gstatic.com/generate_204", false},
        {"http://www.apache.org", false},
        {"http://detectportal.firefox.com", false},
        {"http://captive.apple.com/hotspot-detect.html", false},
        {"https://1.1.1.1", false},
        {"http://1.1.1.1", false},
    };
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const std::vector<Domain> rows = [] {
        // The clock is read once, before the loop, so that all rows carry the very same date.
        const DateTime now = DateTime::fromClock(std::chrono::system_clock::now());
        std::vector<Domain> list;
        for (const Site& site : sites) {
            list.push_back(Domain{.domainName = std::string(site.url),
                                  .status = site.active,
                                  .createDate = now,
                                  .preliminary = site.active});
        }
        return list;
    }();
    return rows;
}
