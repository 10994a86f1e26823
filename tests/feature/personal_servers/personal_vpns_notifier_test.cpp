#include "feature/personal_servers/personal_vpns_notifier.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/repository/dao/vpn_dao.h"
#include "core/repository/test_database.h"
#include "support/event_loop.h"

namespace {

const std::string me = "me";

Vpn ownServer(int n, std::string remark = {}, std::string country = "de") {
    return {.ip = "10.1." + std::to_string(n / 256) + "." + std::to_string(n % 256),
            .port = 443,
            .country = std::move(country),
            .config = "{}",
            .id = "own-" + std::to_string(n),
            .owner = me,
            .remark = remark.empty() ? std::nullopt : std::optional(remark),
            .protocol = VPNProtocol::vmess};
}

class PersonalVPNsNotifierTest : public ::testing::Test {
protected:
    void store(int count) {
        std::vector<Vpn> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back(ownServer(i));
        }
        t->vpnDao().insertAll(rows);
    }

    PersonalVPNsNotifier& open() {
        seen = {};
        notifier.reset();
        // The database outlives the notifier; the notifier does not own it.
        notifier = std::make_unique<PersonalVPNsNotifier>(
            std::shared_ptr<Database>(std::shared_ptr<Database>(), &t.db()), me);
        seen = notifier->listen([this](const PersonalVPNsState& s) { states.push_back(s); });
        return *notifier;
    }

    std::vector<std::string> shownIds() const {
        std::vector<std::string> ids;
        for (const auto& row : notifier->state().vpns) {
            ids.push_back(*row.vpn.id);
        }
        return ids;
    }

    TestDatabase t;
    std::unique_ptr<PersonalVPNsNotifier> notifier;
    std::vector<PersonalVPNsState> states;
    Subscription seen;
};

struct Page {
    std::size_t rows;
    std::int64_t batch;
    bool loading;

    bool operator==(const Page&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Page& p) {
    return out << "{" << p.rows << " rows, batch " << p.batch << ", loading " << p.loading << "}";
}

}  // namespace

// The first page holds up to 100 rows; each request at the end of a full page asks for 50 more,
// and one at the end of a short page only ends the loading.
TEST_F(PersonalVPNsNotifierTest, PagesOfFiftyAfterAFirstPageOfOneHundred) {
    struct Case {
        int stored;
        std::vector<Page> pages;  // after the first page, then after each fetchMore
    };
    const Case cases[] = {
        {60, {{60, 100, true}, {60, 100, false}}},
        {100, {{100, 100, true}, {100, 150, true}, {100, 150, false}}},
        {120, {{100, 100, true}, {120, 150, true}, {120, 150, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        t->execute("DELETE FROM vpns", {}, {"vpns"});
        store(c.stored);
        auto& personal = open();
        EXPECT_EQ(personal.state(), PersonalVPNsState{}) << "the built state until it answers";
        processEvents();
        EXPECT_EQ(personal.state().vpns.size(), std::min(c.stored, 100));
        EXPECT_EQ(personal.state().currentBatch, 100);
        EXPECT_FALSE(personal.state().loading);

        // A cleared list loads from the first page again.
        personal.clear();
        const auto page = [&] {
            const auto& s = personal.state();
            return Page{s.vpns.size(), s.currentBatch, s.loading};
        };
        EXPECT_EQ(page(), (Page{0, 50, true}));
        processEvents();
        std::vector<Page> pages = {page()};
        for (std::size_t i = 1; i < c.pages.size(); ++i) {
            personal.fetchMore();
            processEvents();
            pages.push_back(page());
        }
        EXPECT_EQ(pages, c.pages);
    }
}

// The last page stays live: a server added later still shows.
TEST_F(PersonalVPNsNotifierTest, ACompleteListFollowsTheTable) {
    store(3);
    auto& personal = open();
    processEvents();
    personal.fetchMore();
    processEvents();
    ASSERT_EQ(personal.state().vpns.size(), 3u);
    t->vpnDao().upsert(ownServer(7));
    processEvents();
    EXPECT_EQ(personal.state().vpns.size(), 4u);
}

// A new search ends the old query before its list arrives: no state ever shows the old result,
// also when a write had already asked the old query to run again.
TEST_F(PersonalVPNsNotifierTest, AStaleListAfterANewSearchIsDropped) {
    t->vpnDao().insertAll({ownServer(1, "alpha"), ownServer(2, "beta"), ownServer(3, "gamma")});
    auto& personal = open();
    processEvents();
    personal.search("alpha");
    processEvents();
    ASSERT_EQ(shownIds(), (std::vector<std::string>{"own-1"}));

    t->vpnDao().upsert(ownServer(4, "alphabet"));  // the "alpha" query is due to run again
    personal.search("beta");
    states.clear();
    processEvents();
    processEvents();
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"own-2"}));
    for (const auto& s : states) {
        for (const auto& row : s.vpns) {
            EXPECT_EQ(*row.vpn.id, "own-2") << "a list of the ended search arrived";
        }
        EXPECT_EQ(s.searchTerm, "beta");
    }
}

// The term is compared as plain text; country codes in any case.
TEST_F(PersonalVPNsNotifierTest, SearchTermIsPlainText) {
    t->vpnDao().insertAll({ownServer(1, "100% off"), ownServer(2, "1000 off"),
                           ownServer(3, "my_server"), ownServer(4, "myXserver", "jp")});
    auto& personal = open();
    struct Case {
        const char* term;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"0%", {"own-1"}}, {"%", {"own-1"}},    {"y_s", {"own-3"}},
        {"JP", {"own-4"}}, {"' OR 1=1 --", {}},
    };
    for (const Case& c : cases) {
        personal.search(c.term);
        processEvents();
        auto ids = shownIds();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids) << c.term;
    }
}

// A filter keeps to one subscription and drops the term; clear drops both.
TEST_F(PersonalVPNsNotifierTest, FilterAndClear) {
    auto a = ownServer(1, "one");
    a.subscription = "sub-a";
    auto b = ownServer(2, "two");
    b.subscription = "sub-b";
    t->vpnDao().insertAll({a, b, ownServer(3, "one more")});
    auto& personal = open();
    personal.search("one");
    processEvents();
    EXPECT_EQ(personal.state().vpns.size(), 2u);

    personal.filter("sub-b");
    EXPECT_EQ(personal.state().searchTerm, "");
    processEvents();
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"own-2"}));
    personal.search("t");
    processEvents();
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"own-2"})) << "the search stays in it";
    EXPECT_EQ(personal.state().subscription, "sub-b");

    personal.clear();
    processEvents();
    EXPECT_EQ(personal.state().vpns.size(), 3u);
    EXPECT_EQ(personal.state().subscription, std::nullopt);
}
