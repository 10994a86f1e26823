/*
 * Checks the country list and the picker dialog that shows it. Two tests work on plain data: a
 * list is built for one language, with or without leading entries, and narrowed by a search text.
 * The dialog test opens the picker on a window, reaches it through the window's ModalBarrier and
 * drives it by its search field, choose() and its cancel button. Opening hands back a task
 * straight away; the choice is read from it once the dialog has been answered.
 */
#include "view/components/countries_dialog.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "l10n/display_format.h"
#include "support/event_loop.h"
#include "view/components/country_choices.h"
#include "view/dialog/modal_barrier.h"
#include "view/view_test_window.h"

namespace {

// Keeps the order of the entries, so one comparison checks which countries were found and how
// many.
std::vector<std::string> codes(const std::vector<CountryChoices::Entry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.alpha2);
    }
    return result;
}

TEST(CountryChoices, SearchIgnoresLetterCaseAndTheAllEntryCanDisappear) {
    const auto all = CountryChoices::entries(DisplayFormat::of("en"), {{"All (Default)", ""}});
    EXPECT_EQ(all.front().alpha2, "");
    const auto iran = CountryChoices::filter(all, "IRAN");
    EXPECT_EQ(codes(iran), std::vector<std::string>{"IR"});
    EXPECT_EQ(iran.front().name, "Iran");
    const auto land = CountryChoices::filter(all, "LaNd");
    EXPECT_GT(land.size(), 10u);
    for (const auto& entry : land) {
        // In English the name shown is also the English name, so each hit must hold the text in
        // it. In another language a hit could come from the English name alone.
        EXPECT_NE(QString::fromStdString(entry.name).toLower().indexOf(QStringLiteral("land")), -1)
            << entry.name;
    }
    EXPECT_TRUE(CountryChoices::filter(all, "xyz").empty());
    // The leading entry is searched by its name like a country: "defa" keeps it, "xyz" above drops
    // it.
    EXPECT_EQ(CountryChoices::filter(all, "defa").size(), 1u);
    // A leading entry takes the place of the country of its code.
    const auto leading = CountryChoices::entries(DisplayFormat::of("en"), {{"Home", "DE"}});
    EXPECT_EQ(std::count_if(leading.begin(), leading.end(),
                            [](const auto& entry) { return entry.alpha2 == "DE"; }),
              1);
}

// A Persian user finds a country by the Persian name the row shows or by its English name.
TEST(CountryChoices, NamesOfTheLanguageShownAndEnglishNamesAreFound) {
    const auto all = CountryChoices::entries(DisplayFormat::of("fa"));
    const struct {
        const char* search;
        const char* code;
        const char* shown;
    } cases[] = {
        {"ایران", "IR", "ایران"},
        {"iran", "IR", "ایران"},
        {"آلمان", "DE", "آلمان"},
        {"GERMANY", "DE", "آلمان"},
    };
    for (const auto& c : cases) {
        const auto found = CountryChoices::filter(all, c.search);
        // Stops the test on a wrong or empty result, because front() of an empty vector is
        // undefined.
        ASSERT_EQ(codes(found), std::vector<std::string>{c.code}) << c.search;
        EXPECT_EQ(found.front().name, c.shown);
    }
    EXPECT_TRUE(CountryChoices::filter(all, "Deutschland").empty());
}

TEST(CountriesDialog, PickingIranGivesItsLowerCaseCodeAndCancelGivesNothing) {
    const auto window = makeThemedWindow();
    auto picked = CountriesDialog::openDialog(window.get());
    auto* dialog = qobject_cast<CountriesDialog*>(window->findChild<ModalBarrier*>()->dialog());
    ASSERT_NE(dialog, nullptr);
    dialog->searchField()->setText(QStringLiteral("iran"));
    ASSERT_EQ(dialog->list()->count(), 1);
    EXPECT_EQ(dialog->list()->item(0)->text(), QStringLiteral("Iran"));
    // The index counts the rows left by the search, so 0 is Iran here and not the first country of
    // the full list.
    dialog->choose(0);
    EXPECT_EQ(runTask(std::move(picked)), std::optional<std::string>("ir"));

    auto cancelled = CountriesDialog::openDialogWithAll(window.get());
    dialog = qobject_cast<CountriesDialog*>(window->findChild<ModalBarrier*>()->dialog());
    EXPECT_EQ(dialog->list()->item(0)->text(), QStringLiteral("All (Default)"));
    dialog->searchField()->setText(QStringLiteral("xyz"));
    EXPECT_EQ(dialog->list()->count(), 0);
    dialog->cancelButton()->click();
    // Cancelling gives no value at all, which callers can tell from the empty string that picking
    // "All (Default)" gives below.
    EXPECT_EQ(runTask(std::move(cancelled)), std::nullopt);

    auto everything = CountriesDialog::openDialogWithAll(window.get());
    dialog = qobject_cast<CountriesDialog*>(window->findChild<ModalBarrier*>()->dialog());
    dialog->choose(0);
    EXPECT_EQ(runTask(std::move(everything)), std::optional<std::string>(""));
}

}  // namespace
