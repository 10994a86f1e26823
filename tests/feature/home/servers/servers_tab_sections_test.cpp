/*
 * Checks how the servers tab divides its lists into the top, other and own sections, and how the
 * time since the last search is worded. build() takes the lists, the search text, whether a search
 * has run and the display format, and returns sections for the tests to compare by id. The helpers
 * make short lists of rows. A null list means that it is still loading, while an empty one has
 * loaded without rows.
 */
#include "feature/home/servers/servers_tab_sections.h"

#include <gtest/gtest.h>

#include "feature/home/servers/last_server_search.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace {

// Tests that look only at ids leave the country and the address at their defaults, so all their
// rows share both.
VpnWithStatus server(std::string id, std::string country = "de", std::string ip = "192.0.2.1") {
    VpnWithStatus row;
    row.vpn.id = std::move(id);
    row.vpn.country = std::move(country);
    row.vpn.ip = std::move(ip);
    row.status = VpnStatus{.speed = 0, .status = true};
    return row;
}

// The list is shared and constant. rows({}) is a loaded list without rows, not the null pointer
// that means loading.
ServerRows rows(std::vector<VpnWithStatus> list) {
    return std::make_shared<const std::vector<VpnWithStatus>>(std::move(list));
}

// The ids count from zero, so numbered(3, "s") holds s0, s1 and s2 in that order.
ServerRows numbered(int count, const std::string& prefix) {
    std::vector<VpnWithStatus> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(server(prefix + std::to_string(i)));
    }
    return rows(std::move(list));
}

// A section holds pointers to rows. A row without an id becomes an empty string, so it keeps its
// place and an unexpected row still shows in the comparison.
std::vector<std::string> ids(const std::vector<const VpnWithStatus*>& section) {
    std::vector<std::string> result;
    for (const VpnWithStatus* row : section) {
        result.push_back(row->vpn.id.value_or(""));
    }
    return result;
}

const DisplayFormat& inEnglish() {
    return DisplayFormat::of("en");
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
        // The lists are given in the order whole list, measured servers, own servers.
        ServersTabSections::Lists lists;
        std::vector<std::string> top;
        bool otherRefreshOnly;
        std::size_t other;
        bool showMore;
        bool waiting;
    };
    // The sections may overlap: with four servers, three are at the top and all four are in the
    // other section. Two measured servers make a top of two, which is not filled up from the whole
    // list. Ten own servers are a full list and nine are not. Empty lists everywhere still count
    // as waiting, but one list with rows ends the wait.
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
        const auto sections = ServersTabSections::build(c.lists, {}, false, inEnglish());
        EXPECT_EQ(ids(sections.top), c.top);
        EXPECT_EQ(sections.otherRefreshOnly, c.otherRefreshOnly);
        EXPECT_EQ(sections.other.size(), c.other);
        EXPECT_EQ(sections.showMore, c.showMore);
        EXPECT_EQ(sections.waiting, c.waiting);
        // No server in use is given here, so the own section is exactly as long as its list, or
        // empty while that is loading.
        EXPECT_EQ(sections.own.size(), c.lists.own ? c.lists.own->size() : 0u);
    }
}

// The own section always holds the server in use when it is one of the user's own: after the
// list's rows when the list does not reach it, and once when it does.
TEST(ServersTabSections, TheOwnServerInUseIsAlwaysAmongTheOwnRows) {
    const struct {
        const char* name;
        ServerRows own;
        ServerRows inUse;
        std::vector<std::string> shown;
    } cases[] = {
        {"beyond the list",
         numbered(3, "own"),
         rows({server("own19")}),
         {"own0", "own1", "own2", "own19"}},
        {"in the list", numbered(3, "own"), rows({server("own1")}), {"own0", "own1", "own2"}},
        {"not an own server", numbered(2, "own"), rows({}), {"own0", "own1"}},
        {"still loading", numbered(2, "own"), nullptr, {"own0", "own1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the own list and the server in use are named; the other lists stay null and play no
        // part.
        const auto sections =
            ServersTabSections::build({.own = c.own, .ownInUse = c.inUse}, {}, false, inEnglish());
        EXPECT_EQ(ids(sections.own), c.shown);
    }
}

// The country's name is found in any case, the address only as it was typed; the title counts
// what the search kept.
TEST(ServersTabSections, SearchByCountryNameOrAddress) {
    // Two addresses hold the same word, once as "Example" and once as "example", so a search that
    // ignored case in addresses would find both.
    const auto all =
        rows({server("berlin", "de", "198.51.100.7"), server("tokyo", "jp", "vpn.Example.net"),
              server("osaka", "jp", "203.0.113.5"), server("paris", "fr", "paris.example.org")});
    struct Case {
        const char* search;
        std::vector<std::string> ids;
    };
    // Part of a name is enough: "aPaN" lies within Japan, and "fr" begins France. "EXAMPLE" finds
    // nothing because no address has it in capitals and no country name contains it.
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
        const auto sections = ServersTabSections::build(
            {all, rows({}), rows({})}, QString::fromUtf8(c.search), false, inEnglish());
        EXPECT_EQ(ids(sections.other), c.ids);
        // The number follows the search, so "japan" gives "All VPN Servers (2)" and a search
        // without a match gives 0.
        EXPECT_EQ(sections.otherTitle(english(), inEnglish()).toStdString(),
                  "All VPN Servers (" + std::to_string(c.ids.size()) + ")");
        // With no measured servers the top takes the first three of the list as it was before the
        // search, even when "zz" leaves the other section empty.
        EXPECT_EQ(sections.top.size(), 3u) << "the search narrows the other section only";
    }
}

TEST(ServersTabSections, LastCheckedOnlyBesideMeasuredServersOnceASearchRan) {
    // The time needs both conditions: a non-empty second list and a search that has run. The two
    // builds after this one take away one condition each.
    const auto measured = ServersTabSections::build({numbered(5, "s"), numbered(1, "f"), nullptr},
                                                    {}, true, inEnglish());
    EXPECT_TRUE(measured.lastChecked);
    const auto unmeasured =
        ServersTabSections::build({numbered(5, "s"), rows({}), nullptr}, {}, true, inEnglish());
    EXPECT_FALSE(unmeasured.lastChecked);
    const auto neverSearched = ServersTabSections::build(
        {numbered(5, "s"), numbered(1, "f"), nullptr}, {}, false, inEnglish());
    EXPECT_FALSE(neverSearched.lastChecked);
}

TEST(LastServerSearch, AgoAndWithinTheHour) {
    using namespace std::chrono;
    // A fixed time instead of the system clock, so the texts do not depend on when the test runs.
    const system_clock::time_point now{milliseconds(1'800'000'000'000)};
    // Gives the moment s before now in milliseconds since the epoch, the unit in which the search
    // time is kept.
    const auto before = [&](seconds s) {
        return duration_cast<milliseconds>((now - s).time_since_epoch()).count();
    };
    struct Case {
        std::optional<std::int64_t> at;
        std::optional<QString> ago;
        bool withinTheHour;
    };
    // One second is taken off before rounding down: 60 s count as 59 and read "now", while 61 s
    // count as 60 and read "1 minute ago". In the same way 59 min 59 s stay at 59 minutes, and an
    // hour and a second make a full hour, which is no longer within the hour.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {before(seconds(0)), QStringLiteral("now"), true},
        // Counted from a second after the search.
        {before(seconds(60)), QStringLiteral("now"), true},
        {before(seconds(61)), QStringLiteral("1 minute ago"), true},
        {before(minutes(5) + seconds(1)), QStringLiteral("5 minutes ago"), true},
        {before(minutes(59) + seconds(59)), QStringLiteral("59 minutes ago"), true},
        {before(hours(1) + seconds(1)), QStringLiteral("1 hour ago"), false},
        {before(hours(3) + seconds(1)), QStringLiteral("3 hours ago"), false},
    };
    for (const Case& c : cases) {
        // Without a stored time there is no text at all, and the search does not count as recent.
        const LastServerSearch search{c.at};
        EXPECT_EQ(search.ago(now, inEnglish()), c.ago) << c.at.value_or(-1);
        EXPECT_EQ(search.lessThanOneHourAgo(now), c.withinTheHour) << c.at.value_or(-1);
    }
}

// In another language the search finds a country by the name the rows show and by its English
// name; the count of the title is in the language's digits.
TEST(ServersTabSections, SearchByTheShownAndTheEnglishName) {
    // Four servers: fewer would show only a refresh button.
    const auto all = rows({server("tehran", "ir"), server("berlin", "de"), server("hk", "hk"),
                           server("paris", "fr")});
    const DisplayFormat& persian = DisplayFormat::of("fa");
    struct Case {
        const char* search;
        std::vector<std::string> ids;
    };
    // Either name is enough, so both "ایران" and "iran" find the same row. "Deutschland" finds
    // nothing, being neither the Persian name nor the English one.
    const Case cases[] = {
        {"ایران", {"tehran"}},   {"iran", {"tehran"}}, {"آلمان", {"berlin"}},
        {"Germany", {"berlin"}}, {"چین", {"hk"}},  // Hong Kong shows as China
        {"China", {"hk"}},       {"Deutschland", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const auto sections = ServersTabSections::build(
            {all, rows({}), rows({})}, QString::fromUtf8(c.search), false, persian);
        EXPECT_EQ(ids(sections.other), c.ids);
    }
    const auto texts = lookupAppLocalizations("fa");
    const auto sections = ServersTabSections::build({all, rows({}), rows({})}, {}, false, persian);
    // The count 4 appears as the Persian digit between U+2068 and U+2069, the Unicode marks that
    // isolate a piece of text so that its direction does not disturb the right-to-left title. A
    // comparison without the marks would fail although the title looks the same.
    EXPECT_TRUE(sections.otherTitle(*texts, persian).endsWith(QStringLiteral("(\u2068۴\u2069)")))
        << sections.otherTitle(*texts, persian).toStdString();
}
