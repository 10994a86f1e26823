#include "feature/home/servers/servers_tab_sections.h"

#include <gtest/gtest.h>

#include "feature/home/servers/last_server_search.h"
#include "l10n/app_localizations.h"

namespace {

VpnWithStatus server(std::string id, std::string country = "de", std::string ip = "192.0.2.1") {
    VpnWithStatus row;
    row.vpn.id = std::move(id);
    row.vpn.country = std::move(country);
    row.vpn.ip = std::move(ip);
    row.status = VpnStatus{.speed = 0, .status = true};
    return row;
}

ServerRows rows(std::vector<VpnWithStatus> list) {
    return std::make_shared<const std::vector<VpnWithStatus>>(std::move(list));
}

ServerRows numbered(int count, const std::string& prefix) {
    std::vector<VpnWithStatus> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(server(prefix + std::to_string(i)));
    }
    return rows(std::move(list));
}

std::vector<std::string> ids(const std::vector<const VpnWithStatus*>& section) {
    std::vector<std::string> result;
    for (const VpnWithStatus* row : section) {
        result.push_back(row->vpn.id.value_or(""));
    }
    return result;
}

const AppLocalizations& english() {
    static const auto texts = lookupAppLocalizations("en");
    return *texts;
}

}  // namespace

// Which sections show for lists of a few sizes: the top falls back to the first servers of the
// whole list, the other section needs four servers before it lists any, and "Show More" needs a
// full own list.
TEST(ServersTabSections, SectionsFollowTheSizesOfTheLists) {
    struct Case {
        const char* name;
        ServersTabSections::Lists lists;
        std::vector<std::string> top;
        bool otherRefreshOnly;
        std::size_t other;
        bool showMore;
        bool waiting;
    };
    const Case cases[] = {
        {"all still loading", {}, {}, true, 0, false, true},
        {"nothing stored", {rows({}), rows({}), rows({})}, {}, true, 0, false, true},
        {"three unmeasured servers",
         {numbered(3, "s"), rows({}), rows({})},
         {"s0", "s1", "s2"},
         true,
         0,
         false,
         false},
        {"four servers",
         {numbered(4, "s"), rows({}), nullptr},
         {"s0", "s1", "s2"},
         false,
         4,
         false,
         false},
        {"measured servers go first",
         {numbered(5, "s"), numbered(2, "fast"), nullptr},
         {"fast0", "fast1"},
         false,
         5,
         false,
         false},
        {"ten own servers", {nullptr, nullptr, numbered(10, "own")}, {}, true, 0, true, false},
        {"nine own servers", {nullptr, nullptr, numbered(9, "own")}, {}, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sections = ServersTabSections::build(c.lists, {}, std::nullopt);
        EXPECT_EQ(ids(sections.top), c.top);
        EXPECT_EQ(sections.otherRefreshOnly, c.otherRefreshOnly);
        EXPECT_EQ(sections.other.size(), c.other);
        EXPECT_EQ(sections.showMore, c.showMore);
        EXPECT_EQ(sections.waiting, c.waiting);
        EXPECT_EQ(sections.own.size(), c.lists.own ? c.lists.own->size() : 0u);
    }
}

// The country's name is found in any case, the address only as it was typed; the title counts
// what the search kept.
TEST(ServersTabSections, SearchByCountryNameOrAddress) {
    const auto all =
        rows({server("berlin", "de", "198.51.100.7"), server("tokyo", "jp", "vpn.Example.net"),
              server("osaka", "jp", "203.0.113.5"), server("paris", "fr", "paris.example.org")});
    struct Case {
        const char* search;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"", {"berlin", "tokyo", "osaka", "paris"}},
        {"GERMANY", {"berlin"}},
        {"japan", {"tokyo", "osaka"}},
        {"aPaN", {"tokyo", "osaka"}},
        {"example", {"paris"}},
        {"Example", {"tokyo"}},
        {"EXAMPLE", {}},
        {"203.0", {"osaka"}},
        {"fr", {"paris"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const auto sections =
            ServersTabSections::build({all, rows({}), rows({})}, QString::fromUtf8(c.search), {});
        EXPECT_EQ(ids(sections.other), c.ids);
        EXPECT_EQ(sections.otherTitle(english()).toStdString(),
                  "All VPN Servers (" + std::to_string(c.ids.size()) + ")");
        EXPECT_EQ(sections.top.size(), 3u) << "the search narrows the other section only";
    }
}

TEST(ServersTabSections, LastCheckedOnlyBesideMeasuredServers) {
    const auto measured = ServersTabSections::build({numbered(5, "s"), numbered(1, "f"), nullptr},
                                                    {}, "5 minutes ago");
    EXPECT_EQ(measured.lastChecked, "5 minutes ago");
    const auto unmeasured =
        ServersTabSections::build({numbered(5, "s"), rows({}), nullptr}, {}, "5 minutes ago");
    EXPECT_EQ(unmeasured.lastChecked, std::nullopt);
}

TEST(LastServerSearch, AgoAndWithinTheHour) {
    using namespace std::chrono;
    const system_clock::time_point now{milliseconds(1'800'000'000'000)};
    const auto before = [&](seconds s) {
        return duration_cast<milliseconds>((now - s).time_since_epoch()).count();
    };
    struct Case {
        std::optional<std::int64_t> at;
        std::optional<std::string> ago;
        bool withinTheHour;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {before(seconds(0)), "a moment ago", true},
        // Counted from a second after the search.
        {before(seconds(60)), "a moment ago", true},
        {before(seconds(61)), "a minute ago", true},
        {before(minutes(5) + seconds(1)), "5 minutes ago", true},
        {before(minutes(59) + seconds(59)), "about an hour ago", true},
        {before(hours(1)), "about an hour ago", false},
        {before(hours(3) + seconds(1)), "3 hours ago", false},
    };
    for (const Case& c : cases) {
        const LastServerSearch search{c.at};
        EXPECT_EQ(search.ago(now), c.ago) << c.at.value_or(-1);
        EXPECT_EQ(search.lessThanOneHourAgo(now), c.withinTheHour) << c.at.value_or(-1);
    }
}
