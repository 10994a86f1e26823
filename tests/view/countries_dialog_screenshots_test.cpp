// The countries picker in every language, under test-output/languages/<platform>/: its rows name
// each country in the language shown, and a search finds a country by that name and by its
// English one.

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QListWidget>

#include "core/utils/country.h"
#include "l10n/app_language.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "view/components/countries_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/view_test_window.h"

namespace {

// The rows' text is the translated name, so the tests read the country code from this role. It has
// to match the role the dialog stores the code under, as a role with no data reads back as an
// empty string.
constexpr int codeRole = Qt::UserRole + 1;

TEST(LanguageScreenshots, CountriesPickerInEveryLanguage) {
    installTheme();
    const DisplayFormat& english = DisplayFormat::of("en");
    for (const auto& language : AppLanguage::supportedCodes()) {
        SCOPED_TRACE(language);
        // Set before the format is read and the dialog is built, so that the expected names and
        // the rows are in the same language.
        InterfaceLanguage::set(language);
        const DisplayFormat& format = InterfaceLanguage::format();
        const auto window = makeThemedWindow({800, 700});
        auto picked = CountriesDialog::openDialog(window.get());
        auto* dialog = qobject_cast<CountriesDialog*>(window->findChild<ModalBarrier*>()->dialog());
        ASSERT_NE(dialog, nullptr);
        QListWidget* list = dialog->list();
        ASSERT_EQ(list->count(), static_cast<int>(allCountries().size()));
        int named = 0;
        for (int row = 0; row < list->count(); ++row) {
            const QString code = list->item(row)->data(codeRole).toString();
            const QString expected = format.countryName(code.toStdString());
            // A country the format has no name for is left out of the comparison and of the count.
            if (!expected.isEmpty()) {
                EXPECT_EQ(list->item(row)->text(), expected) << code.toStdString();
                ++named;
            }
        }
        // Keeps the loop from passing by skipping: at least 241 rows must have had a name to
        // compare.
        EXPECT_GT(named, 240);
        const QImage picture = windowPicture(window.get());
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(
            screenshotFolder(QStringLiteral("languages")) +
            QStringLiteral("/countries_picker_%1.png").arg(QString::fromStdString(language))));

        // Found by the name shown and by the English name alike.
        for (const QString& search : {format.countryName("IR"), english.countryName("IR")}) {
            dialog->searchField()->setText(search);
            ASSERT_GE(list->count(), 1) << search.toStdString();
            EXPECT_EQ(list->item(0)->data(codeRole).toString(), QStringLiteral("IR"));
            // Also after a search by the English name, the row keeps the name in the language
            // shown.
            EXPECT_EQ(list->item(0)->text(), format.countryName("IR"));
        }
        // Row 0 is counted in the list as the last search left it, so this picks IR; the task then
        // gives the code in lower case.
        dialog->choose(0);
        EXPECT_EQ(runTask(std::move(picked)), std::optional<std::string>("ir"));
    }
    // The language is shared state that outlives the loop, so English is put back for what runs
    // next.
    InterfaceLanguage::set("en");
}

}  // namespace
