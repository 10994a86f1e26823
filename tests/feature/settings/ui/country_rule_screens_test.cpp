/*
 * Runs the country rule screens in a themed window over a real test database, and checks both what
 * they show and what they store. A test puts geo entries and rules into the database, opens a
 * screen, waits with runUntil for the rows to arrive, then clicks and reads the database again.
 * Navigation is replaced by a recorder, so opening the detail and closing a screen are seen as
 * recorded calls, and the detail's result is whatever the test set beforehand. Two tests go
 * further: one measures the memory of the process over repeated openings, and one writes pictures
 * in two languages.
 */
#include <unistd.h>

#include <iostream>
#include <map>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/dao/routing_rule_dao.h"
#include "core/utils/country.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/geo_data/geoip_assets_notifier.h"
#include "feature/settings/country_rule_selection.h"
#include "feature/settings/geo_data_first_import.h"
#include "feature/settings/geo_entry_labels.h"
#include "feature/settings/settings_test_bed.h"
#include "feature/settings/ui/country_rules_list_screen.h"
#include "feature/settings/ui/country_rules_screen.h"
#include "feature/settings/ui/entry_list_page.h"
#include "feature/settings/ui/entry_list_row.h"
#include "feature/settings/ui/geo_entry_list_model.h"
#include "feature/settings/ui/geo_rule_detail_screen.h"
#include "feature/settings/ui/geoip_download_action.h"
#include "feature/settings/ui/rule_switch.h"
#include "feature/settings/ui/screen_messenger.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "platform/fake/fake_connectivity.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/test_paths.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/view_test_window.h"

namespace {

// Records what a screen asks of navigation and opens nothing. A test reads the recorded fields
// after the click that caused them.
class RuleScreenNavigation final : public Navigation {
public:
    void go(const QString&, std::any) override {}
    // Returns a copy of answer without ever waiting, so a test must set answer before the click
    // that leads here. An empty answer stands for a screen closed without a result.
    QCoro::Task<std::any> push(const QString& location, std::any extra) override {
        pushed << location;
        lastExtra = std::move(extra);
        co_return answer;
    }
    void pop(std::any result) override {
        // One entry per pop, so the size counts the closings and the value tells whether a result
        // came with each.
        pops << result.has_value();
        popped = std::move(result);
    }
    QString location() const override { return {}; }
    QStringList pushed;
    QList<bool> pops;
    std::any lastExtra;
    std::any popped;
    std::any answer;
};

// The pending choices are laid over the stored ones, and changes() holds just the difference
// between the two.
TEST(CountryRuleSelection, TogglesReplaceOrClearAndOnlyChangesAreSaved) {
    CountryRuleSelection selection;
    selection.setStored({{"ir", RuleType::countryBlock}, {"cn", RuleType::countryProxy}});
    EXPECT_TRUE(selection.changes().empty());
    // Toggling the type already shown clears it. As a block is stored for "ir", the cleared state
    // is a change and appears below as "ir" with nullopt.
    selection.toggle("ir", RuleType::countryBlock);
    EXPECT_EQ(selection.shown("ir"), std::nullopt);
    selection.toggle("cn", RuleType::countryBypass);
    EXPECT_EQ(selection.shown("cn"), RuleType::countryBypass);
    // Nothing is stored for "de", so the first toggle chooses proxy and the second returns to no
    // rule, which leaves no entry for it in changes().
    selection.toggle("de", RuleType::countryProxy);
    selection.toggle("de", RuleType::countryProxy);  // back to what is stored: nothing to save
    EXPECT_EQ(selection.changes(), (RoutingRuleDao::CountryRuleChanges{
                                       {"cn", RuleType::countryBypass}, {"ir", std::nullopt}}));
}

// The test bed is a base class, so its database and folder exist before the members here and
// outlive them. That matters because database() hands out a pointer that does not own the
// database.
class CountryRuleScreensTest : public ::testing::Test, public SettingsTestBed {
protected:
    CountryRuleScreensTest() {
        installTheme();
        m_navigator->attach(m_navigation);
        m_messenger->attach(m_messages);
        m_window = makeThemedWindow({600, 800});
        // Written directly because addGeo uses the id as the country code and sets no remark. This
        // entry needs the code "IR", a remark and an id that differs from the code.
        m_database->geoDatDao().upsert(GeoDat{.geoType = GeoType::ip,
                                              .countryType = "IR",
                                              .remarks = "Iran",
                                              .value = {"2.144.0.0/14", "5.22.0.0/17"},
                                              .createDate = DateTime::fromSecondsSinceEpoch(1),
                                              .id = "ir-id"});
        addGeo("cn-id", GeoType::ip, {"1.0.1.0/24"});
        addGeo("ads-id", GeoType::site, {"Domain:ads.example"});
    }

    // Fills the window with the screen and runs the events twice, so that work queued by the first
    // round is also handled. It does not wait for data: callers still use runUntil for the rows.
    template <class T>
    T* show(T* screen) {
        screen->setGeometry(m_window->rect());
        screen->show();
        processEvents();
        processEvents();
        return screen;
    }
    CountryRulesListScreen* openList() {
        return show(new CountryRulesListScreen({.database = database(),
                                                .firstImport = m_import,
                                                .navigator = m_navigator,
                                                .messenger = m_messenger},
                                               m_window.get()));
    }
    // The row of the entry, as the list shows it now.
    static std::optional<CountryRulesListScreen::ShownRow> rowOf(const CountryRulesListScreen& list,
                                                                 const std::string& id) {
        // Gives back a copy, which stays valid when the list changes. The result is nullopt for an
        // id that is not shown, so tests wait for the rows before they dereference it.
        for (auto& row : list.rows()) {
            if (row.id == id) {
                return row;
            }
        }
        return std::nullopt;
    }
    // The index counts the rows as shown now, under the current search and type, and is -1 when
    // the id is not among them.
    static int indexOf(const CountryRulesListScreen& list, const std::string& id) {
        const auto rows = list.rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // A click on the switch of the entry's row, as the user gives it.
    static void clickSwitch(CountryRulesListScreen& list, const std::string& id, RuleType type) {
        // The position is in the viewport's coordinates, and the click goes to the viewport
        // because the rows have no widgets of their own. The id must be in the list at this
        // moment.
        const QPoint at = list.switchPosition(indexOf(list, id), type);
        QTest::mouseClick(list.listView()->viewport(), Qt::LeftButton, {}, at);
        processEvents();
    }
    // Reads the rules once from the database, including those switched off. An empty result
    // therefore means the rules were deleted and not merely made inactive.
    std::vector<RoutingRule> storedRules() {
        return m_database->routingRuleDao().watchCountryRules().fetch();
    }

    std::shared_ptr<GeoDataFirstImport> m_import = std::make_shared<GeoDataFirstImport>(
        database(), std::make_shared<GeoDatRepository>(database(), [] { return std::string(); }));
    std::shared_ptr<GlobalKey<Navigation>> m_navigator = std::make_shared<GlobalKey<Navigation>>();
    std::shared_ptr<GlobalKey<Messenger>> m_messenger = std::make_shared<GlobalKey<Messenger>>();
    RuleScreenNavigation m_navigation;
    ScreenMessenger m_messages;
    // Declared last so that it is destroyed first: screens still open in it go before the
    // navigation, messenger and import objects they were given.
    std::unique_ptr<QWidget> m_window;
};

TEST_F(CountryRuleScreensTest, TheListSearchesCodesAndRemarksAndSaysWhenNothingMatches) {
    auto* list = openList();
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 3; }));
    // The mixed case shows that the search ignores case: of the three entries of the fixture, only
    // "IR" with the remark "Iran" matches.
    list->searchField()->setText(QStringLiteral("iR"));
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 1; }));
    EXPECT_EQ(list->rows()[0].label, QStringLiteral("IR (Iran)"));
    list->searchField()->setText(QStringLiteral("no such entry"));
    // An empty list could also be one that is still loading, so the test waits for the search to
    // end before it reads the message.
    ASSERT_TRUE(runUntil([&] { return !list->isWaiting(); }));
    EXPECT_EQ(list->message(), QStringLiteral("No Item Found"));
    // The text is cleared first, so that the type alone decides the result: one of the three
    // entries is a site.
    list->searchField()->clear();
    list->setGeoType(GeoType::site);
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 1; }));
    EXPECT_EQ(list->rows()[0].id, "ads-id");
}

// The screen keeps its title "IP & Site Rules"; each row has a name, a code without a country
// being named by the code, and a picture that exists: a region code of the data without a flag
// ("AP") shows the address picture, not an empty flag.
TEST_F(CountryRuleScreensTest, EveryEntryHasANameAndAPictureThatShows) {
    // Here the code and the id differ, as in "AP" and "AP-id", so a label taken from the id by
    // mistake would show up.
    const auto add = [this](const char* code, std::optional<std::string> remark) {
        m_database->geoDatDao().upsert(GeoDat{.geoType = GeoType::ip,
                                              .countryType = code,
                                              .remarks = std::move(remark),
                                              .value = {"10.0.0.0/8"},
                                              .createDate = DateTime::fromSecondsSinceEpoch(1),
                                              .id = std::string(code) + "-id"});
    };
    add("AP", std::nullopt);
    add("??", std::nullopt);
    add("EU", std::nullopt);
    add("DE", "Germany");
    auto* list = openList();
    // Three entries come from the fixture and four were added above.
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 7; }));
    EXPECT_EQ(list->findChild<ScreenAppBar*>()->title(), QStringLiteral("IP & Site Rules"));
    const QAbstractItemModel* model = list->listView()->model();
    // Keyed by id, so the check does not depend on the order of the rows.
    std::map<std::string, std::pair<QString, QString>> shown;
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i, 0);
        const QString icon = index.data(GeoEntryListModel::iconRole).toString();
        const QString label = index.data(Qt::DisplayRole).toString();
        EXPECT_FALSE(label.trimmed().isEmpty()) << i;
        // A QPixmap is null when its path cannot be loaded, so a path to a picture that does not
        // exist fails here even if it looks right.
        EXPECT_FALSE(QPixmap(icon).isNull()) << label.toStdString() << " " << icon.toStdString();
        shown[index.data(GeoEntryListModel::idRole).toString().toStdString()] = {label, icon};
    }
    const std::map<std::string, std::pair<QString, QString>> expected{
        {"AP-id", {QStringLiteral("AP"), QStringLiteral(":/assets/ip.png")}},
        {"\?\?-id", {QStringLiteral("\?\?"), QStringLiteral(":/assets/globe.png")}},
        {"EU-id", {QStringLiteral("EU"), QStringLiteral(":/flags/eu.png")}},
        {"DE-id", {QStringLiteral("DE (Germany)"), QStringLiteral(":/flags/de.png")}},
        {"ir-id", {QStringLiteral("IR (Iran)"), QStringLiteral(":/assets/iran_flag.png")}},
    };
    // The fixture's other two entries pass only the general checks above. An id missing from shown
    // gives an empty pair here, which fails the comparison.
    for (const auto& [id, entry] : expected) {
        EXPECT_EQ(shown[id], entry) << id;
    }
}

TEST_F(CountryRuleScreensTest, BypassOverAStoredBlockSavesExactlyOneActiveBypassRule) {
    addRule(RuleType::countryBlock, "ir-id");
    addRule(RuleType::countryProxy, "cn-id", false);  // switched off on the rules screen
    auto* list = openList();
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 3; }));
    // The row count alone does not prove that the stored rule has reached its row. Without this
    // wait the click might not be made over a block.
    ASSERT_TRUE(runUntil([&] { return rowOf(*list, "ir-id")->rule == RuleType::countryBlock; }));
    clickSwitch(*list, "ir-id", RuleType::countryBypass);
    // The new choice shows before anything is saved.
    EXPECT_EQ(rowOf(*list, "ir-id")->rule, RuleType::countryBypass);
    list->saveButton()->click();
    // The screen closes itself once the save is done, so the recorded pop marks the moment when
    // the database can be read.
    ASSERT_TRUE(runUntil([&] { return !m_navigation.pops.isEmpty(); }));
    EXPECT_EQ(m_messages.shown, QStringList{QStringLiteral("Your changes saved successfully.")});
    const auto rules = storedRules();
    // Two rules and not three: the bypass took the place of the block instead of being added
    // beside it.
    ASSERT_EQ(rules.size(), 2u);
    for (const RoutingRule& rule : rules) {
        if (rule.value == "ir-id") {
            EXPECT_EQ(rule.type, RuleType::countryBypass);
            EXPECT_TRUE(rule.status);
        } else {
            // Untouched: still off.
            EXPECT_EQ(rule.value, "cn-id");
            EXPECT_FALSE(rule.status);
        }
    }
}

TEST_F(CountryRuleScreensTest, BlockTwiceClearsAndSaveDeletesTheRule) {
    addRule(RuleType::countryBlock, "cn-id");
    auto* list = openList();
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 3; }));
    ASSERT_TRUE(runUntil([&] { return rowOf(*list, "cn-id")->rule == RuleType::countryBlock; }));
    // Block is already the stored rule, so clicking it again clears the choice instead of setting
    // it.
    clickSwitch(*list, "cn-id", RuleType::countryBlock);
    EXPECT_EQ(rowOf(*list, "cn-id")->rule, std::nullopt);
    list->saveButton()->click();
    // Since storedRules also returns inactive rules, only a real deletion makes it empty.
    ASSERT_TRUE(runUntil([&] { return storedRules().empty(); }));
}

TEST_F(CountryRuleScreensTest, TheDetailStoresRuleAndRemarkOnlyOnSave) {
    const GeoDatLite ir{.id = "ir-id", .countryType = "IR", .remarks = "Iran"};
    auto* detail = show(new GeoRuleDetailScreen(
        {.database = database(), .navigator = m_navigator, .messenger = m_messenger},
        GeoRuleDetailArgs{ir, std::nullopt}, m_window.get()));
    // The two values are the address ranges the fixture gave the "ir-id" entry.
    ASSERT_TRUE(runUntil([&] { return detail->values().size() == 2; }));
    // Taken before the first save, so that both saves below can be compared with the untouched
    // entry.
    const auto before = m_database->geoDatDao().getById("ir-id");
    // The signal is emitted directly, which tests the screen's reaction without depending on where
    // the switch lies.
    Q_EMIT detail->ruleSwitch(RuleType::countryProxy)->toggled();
    detail->saveButton()->click();
    ASSERT_TRUE(runUntil([&] { return m_navigation.pops.size() == 1; }));
    // The pointer form of any_cast gives null for an empty or different result, so a wrong pop is
    // reported by the next line instead of throwing.
    const auto* saved = std::any_cast<GeoRuleDetailSaved>(&m_navigation.popped);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->ruleType, RuleType::countryProxy);
    // An unchanged remark leaves the entry alone.
    EXPECT_EQ(m_database->geoDatDao().getById("ir-id"), before);
    ASSERT_EQ(storedRules().size(), 1u);

    // Opened with the rule already stored, so this time the remark is the only thing that changes.
    auto* again = show(new GeoRuleDetailScreen(
        {.database = database(), .navigator = m_navigator, .messenger = m_messenger},
        GeoRuleDetailArgs{ir, RuleType::countryProxy}, m_window.get()));
    // A remark of blanks counts as none: the three spaces are stored as nullopt, not as text.
    again->remarkField()->setText(QStringLiteral("   "));
    again->saveButton()->click();
    // The first save already left one pop in the list, so the second save is done when there are
    // two.
    ASSERT_TRUE(runUntil([&] { return m_navigation.pops.size() == 2; }));
    const auto entry = m_database->geoDatDao().getById("ir-id");
    EXPECT_EQ(entry->remarks, std::nullopt);
    EXPECT_NE(entry->updateDate, before->updateDate);
}

TEST_F(CountryRuleScreensTest, OnlyASavedDetailChangesThePendingChoice) {
    auto* list = openList();
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 3; }));
    // Taken from whichever row is first, because openRow clicks at position 0 and must hit the
    // same entry.
    const std::string id = list->rows()[0].id;
    clickSwitch(*list, id, RuleType::countryBlock);
    // The first round of events delivers the click, and the second handles what the returned push
    // leaves queued.
    const auto openRow = [&] {
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->rowPosition(0));
        processEvents();
        processEvents();
    };
    m_navigation.answer = std::any();  // closed by the back button
    openRow();
    ASSERT_EQ(m_navigation.pushed, QStringList{QStringLiteral("/geo-rule-detail")});
    // The detail receives the pending block, although nothing has been saved yet.
    EXPECT_EQ(std::any_cast<GeoRuleDetailArgs>(m_navigation.lastExtra).ruleType,
              RuleType::countryBlock);
    ASSERT_TRUE(runUntil([&] { return list->rows().size() == 3; }));
    // A detail closed without a result leaves the pending choice as it was.
    EXPECT_EQ(list->selection().shown(id), RuleType::countryBlock);

    m_navigation.answer = GeoRuleDetailSaved{RuleType::countryProxy};
    openRow();
    ASSERT_TRUE(runUntil([&] { return list->selection().shown(id) == RuleType::countryProxy; }));
}

TEST_F(CountryRuleScreensTest, TheRulesScreenListsRulesWithTheirEntries) {
    // This one screen stays open for the whole test. It starts empty and must later show rules
    // added behind its back.
    auto* empty = show(new CountryRulesScreen(
        {.database = database(), .navigator = m_navigator, .messenger = m_messenger},
        m_window.get()));
    ASSERT_TRUE(runUntil([&] { return true; }));
    EXPECT_TRUE(empty->page()->rows().empty());
    empty->page()->emptyAddButton()->click();
    processEvents();
    EXPECT_EQ(m_navigation.pushed, QStringList{QStringLiteral("/country-rule-list")});

    addRule(RuleType::countryBypass, "ir-id");
    addRule(RuleType::countryBlock, "gone-id");
    // The rules go straight into the database, so the open screen has to follow its changes to
    // reach two rows.
    ASSERT_TRUE(runUntil([&] { return empty->page()->rows().size() == 2; }));
    QStringList titles;
    for (const auto* row : empty->page()->rows()) {
        titles << row->title();
    }
    // No geo entry has the id "gone-id", so that row falls back to the rule's own value as its
    // title. It comes first although it was added last.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("gone-id"), QStringLiteral("IR (Iran)")}));
}

}  // namespace

namespace {

// What this process holds in memory now, from /proc/self/statm (its second field, in pages).
std::int64_t residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    // The -1 is caught by the check on the start value in the test below.
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // simplified() also removes the line end, so the split gives clean numbers. With 900 in the
    // second field and pages of 4096 bytes the result is 3,686,400.
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// The list of every geo entry, a country flag each and many sites, opened, scrolled through and
// closed ten times: it leaves the memory of the process where it was (within a few MB) and
// holds no widget per row while it is open.
TEST_F(CountryRuleScreensTest, RealWindowRuleListGivesItsMemoryBackWhenClosed) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer holds freed memory back, so the resident size says nothing";
#endif
    std::vector<GeoDat> rows;
    for (const Country& country : allCountries()) {
        rows.push_back(GeoDat{.geoType = GeoType::ip,
                              .countryType = std::string(country.alpha2),
                              .remarks = std::string(country.name),
                              .value = {"192.0.2.0/24"},
                              .createDate = DateTime::fromSecondsSinceEpoch(1),
                              .id = "ip-" + std::string(country.alpha2)});
    }
    for (int i = 0; i < 1500; ++i) {
        rows.push_back(GeoDat{.geoType = GeoType::site,
                              .countryType = "site-" + std::to_string(i),
                              .value = {"Domain:example.org"},
                              .createDate = DateTime::fromSecondsSinceEpoch(1),
                              .id = "site-" + std::to_string(i)});
    }
    m_database->geoDatDao().importCategories(rows);
    const auto entries = m_database->geoDatDao().watchSummary(std::nullopt, "").fetch();
    const std::size_t total = entries.size();
    // The total is counted from the database and not from rows, because entries of the fixture are
    // in the list as well.
    ASSERT_GT(total, rows.size());
    // The country names come from ICU, whose data is loaded once per run: the run's share.
    for (const auto& entry : entries) {
        GeoEntryLabels::label(entry, InterfaceLanguage::format());
    }
    // Returns nothing, as ASSERT_TRUE requires of the function it stands in. A failed wait leaves
    // this lambda, not the whole test.
    const auto openScrollAndClose = [&] {
        auto* list = openList();
        ASSERT_TRUE(runUntil([&] { return list->rows().size() == total; }, 30s));
        processEvents();
        // The list has more than 1500 rows, so even one widget for each would far exceed this
        // limit.
        EXPECT_LT(list->findChildren<QWidget*>().size(), 60) << "widgets per row";
        QScrollBar* bar = list->listView()->verticalScrollBar();
        // Moves on by the height of the viewport: with a height of 600 and a maximum of 3000 it
        // stops at 0, 600, 1200, 1800 and 2400.
        for (int at = 0; at < bar->maximum(); at += list->listView()->viewport()->height()) {
            bar->setValue(at);
            // repaint() draws at once, whereas update() would merge the requests and most
            // positions would never be painted.
            list->listView()->viewport()->repaint();
        }
        delete list;
        processEvents();
    };
    // The first round fills what the run keeps whatever the screen does: the database's page
    // cache and the glyphs of the fonts.
    const std::int64_t start = residentBytes();
    // Rejects the -1 of a failed reading, which would make the differences below meaningless.
    ASSERT_GT(start, 0);
    openScrollAndClose();
    // Measured after the first round, so what is filled only once does not count as growth.
    const std::int64_t before = residentBytes();
    for (int round = 0; round < 10; ++round) {
        openScrollAndClose();
    }
    const std::int64_t after = residentBytes();
    std::cout << "resident: " << start / 1024 << " KiB at the start, " << before / 1024
              << " KiB after the first round, " << after / 1024 << " KiB after ten more\n";
    // Ten rounds share 4 MiB, about 410 KiB each. A screen that kept 1 MiB per opening would add
    // 10 MiB and fail.
    EXPECT_LT(after - before, 4 * 1024 * 1024);
    EXPECT_LT(before - start, 16 * 1024 * 1024);
}

// The entry list and the geo download tile while it downloads, in English and Arabic, for a
// person to look at under test-output/settings.
TEST_F(CountryRuleScreensTest, Screenshots) {
    // The platform name is part of the folder, so runs on different Qt platforms do not overwrite
    // each other's pictures.
    const QString dir = testBuildPath(u"/test-output/settings/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    FakeHttpServer release;
    // A stalled reply keeps the download under way without progress, so the tile can be pictured
    // at zero in both languages.
    release.setDefaultReply(FakeHttpServer::Reply::stalled());
    auto assets = std::make_shared<GeoipAssetsNotifier>(GeoipAssetsNotifier::Dependencies{
        .preferences = m_preferences,
        .geoData = std::make_shared<GeoDatRepository>(database(), [] { return std::string(); }),
        .connectivity = std::make_shared<FakeConnectivity>(),
        .apiBase = release.baseUrl().toStdString(),
        .applicationSupportPath = [this] { return m_folder.path().toStdString(); }});
    // The task is kept and waited for at the end of the test, because the download uses objects
    // that live only in this function.
    auto download = assets->downloadAssets();
    ASSERT_TRUE(assets->state().isDownloading);
    // Region codes of the geo data without a country: named by their code, with the address
    // picture.
    addGeo("AB", GeoType::ip, {"10.0.0.0/8"});
    addGeo("AP", GeoType::ip, {"10.1.0.0/16"});
    m_window->setWindowTitle(QStringLiteral("skarnelio"));
    for (const char* language : {"en", "ar"}) {
        // Set before the screen is made, so that its texts and direction are built in this
        // language.
        InterfaceLanguage::set(language);
        auto* list = openList();
        // Three entries of the fixture and the two region codes added above.
        ASSERT_TRUE(runUntil([&] { return list->rows().size() == 5; }));
        EXPECT_EQ(list->layoutDirection(),
                  std::string(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(list->findChild<ScreenAppBar*>()->title(),
                  InterfaceLanguage::texts().rulesIpAndSite());
        processEvents();
        EXPECT_TRUE(
            windowPicture(m_window.get())
                .save(dir +
                      QStringLiteral("/country_rule_list_%1.png").arg(QLatin1String(language))));
        // Removed before the tile is made, so the next language starts with an empty window.
        delete list;
        auto* tile = new GeoipDownloadAction(assets, Clock::system(), m_window.get());
        tile->setGeometry(0, 0, m_window->width(), 140);
        tile->show();
        processEvents();
        // The figure in the language's digits, as on every screen; the words stay English.
        const QString zero =
            std::string(language) == "ar" ? QStringLiteral("\u0660") : QStringLiteral("0");
        EXPECT_EQ(tile->progressText(), zero + QStringLiteral("% Downloading geoip.dat..."));
        // grab() draws the tile alone, while the picture of the list shows the whole window.
        EXPECT_TRUE(tile->grab().save(
            dir + QStringLiteral("/geo_download_%1.png").arg(QLatin1String(language))));
        delete tile;
    }
    // The language is shared by the whole process, and other tests compare with English texts.
    InterfaceLanguage::set("en");
    // Closing the server ends the stalled request. Only then can the download finish within the
    // time given below.
    release.close();
    runTask(std::move(download), 20s);
}

}  // namespace
