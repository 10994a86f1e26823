#include <set>
#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/event_loop.h"
#include "view/components/list_search_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/theme/app_fonts.h"
#include "view/theme/custom_typography.h"
#include "view/theme/light_theme.h"
#include "view/view_test_window.h"

namespace {

struct StyleRow {
    const char* name;
    qreal size;
    int weight;
    qreal lineHeight;
};

}  // namespace

// The table holds the seventeen styles with their values; the only serif and the only letter
// spacing are the logo's, and every style is white.
TEST(CustomTypography, TableHoldsTheSeventeenStyles) {
    const StyleRow rows[] = {
        {"bl50", 14, 900, 5.0 / 3},    {"bl20", 20, 900, 5.0 / 3},     {"body100r", 16, 400, 1.5},
        {"body50r", 14, 400, 4.0 / 3}, {"body50b", 14, 700, 4.0 / 3},  {"body40r", 14, 300, 1.2},
        {"h100m", 16, 500, 1.25},      {"h20r", 20, 400, 1.4},         {"h20b", 20, 700, 1.4},
        {"h16r", 16, 400, 1.25},       {"h16b", 16, 700, 1.25},        {"h14r", 14, 400, 4.0 / 3},
        {"h14b", 14, 700, 4.0 / 3},    {"h12r", 12, 400, 4.0 / 3},     {"s100b", 16, 700, 1.25},
        {"s50r", 14, 400, 5.0 / 3},    {"logoType", 40, 900, 5.0 / 3},
    };
    ASSERT_EQ(CustomTypography::table().size(), std::size(rows));
    std::set<std::string> names;
    for (const auto& row : rows) {
        const auto* style = CustomTypography::find(row.name);
        ASSERT_NE(style, nullptr) << row.name;
        names.insert(row.name);
        EXPECT_EQ(style->size, row.size) << row.name;
        EXPECT_EQ(style->weight, row.weight) << row.name;
        EXPECT_DOUBLE_EQ(style->lineHeight, row.lineHeight) << row.name;
        EXPECT_EQ(style->color, 0xFFFFFFFFu) << row.name;
        const bool logo = std::string(row.name) == "logoType";
        EXPECT_EQ(style->letterSpacing.has_value(), logo) << row.name;
        EXPECT_EQ(style->family, QString::fromLatin1(logo ? CustomTypography::serifFamily
                                                          : CustomTypography::latoFamily))
            << row.name;
    }
    EXPECT_EQ(names.size(), std::size(rows));
    EXPECT_EQ(CustomTypography::logoType().letterSpacing, 3.0);
    EXPECT_EQ(CustomTypography::find("h30x"), nullptr);
}

// Equal values keep separate names: each accessor is its own style.
TEST(CustomTypography, PairsWithEqualValuesStaySeparateNames) {
    using namespace CustomTypography;
    const std::pair<const TextStyle*, const TextStyle*> pairs[] = {
        {&body50r(), &h14r()}, {&body50b(), &h14b()}, {&s100b(), &h16b()}};
    for (const auto& [first, second] : pairs) {
        EXPECT_EQ(*first, *second);
        EXPECT_NE(first, second);
    }
}

// The faces come from the build, not from the machine: loaded, they draw the styles; weight 500
// takes the nearest Lato face and the logo draws with the serif.
TEST(AppFonts, LoadedFacesDrawTheStyles) {
    AppFonts::load();
    const auto families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("Lato")));
    EXPECT_TRUE(families.contains(QStringLiteral("Old Standard TT")));
    const QFontInfo light(CustomTypography::body40r().font());
    EXPECT_EQ(light.family(), QStringLiteral("Lato"));
    EXPECT_EQ(light.weight(), 300);
    EXPECT_EQ(QFontInfo(CustomTypography::h100m().font()).family(), QStringLiteral("Lato"));
    EXPECT_EQ(QFontInfo(CustomTypography::logoType().font()).family(),
              QStringLiteral("Old Standard TT"));
    EXPECT_EQ(CustomTypography::logoType().font().letterSpacing(), 3.0);
}

// Nine roles of the type scale take the application's styles.
TEST(LightTheme, TextRolesTakeTheApplicationsStyles) {
    using namespace CustomTypography;
    const auto& theme = lightTheme();
    EXPECT_EQ(theme.textStyle(TextRole::displaySmall), h20b().withSize(32));
    EXPECT_EQ(theme.textStyle(TextRole::headlineMedium), h20r());
    EXPECT_EQ(theme.textStyle(TextRole::headlineSmall), h16b());
    EXPECT_EQ(theme.textStyle(TextRole::titleLarge), h100m());
    EXPECT_EQ(theme.textStyle(TextRole::titleMedium), h16r());
    EXPECT_EQ(theme.textStyle(TextRole::titleSmall), s100b());
    EXPECT_EQ(theme.textStyle(TextRole::bodyLarge), body50b());
    EXPECT_EQ(theme.textStyle(TextRole::bodyMedium), body50r());
    EXPECT_EQ(theme.textStyle(TextRole::labelLarge), h16r());
    EXPECT_EQ(theme.textStyle(TextRole::bodySmall).family, QStringLiteral("Lato"));
}

// Installed, the theme gives widgets the palette and the generated rules: a widget that names a
// style gets its size and weight, a field the body-large face, and the default font is body
// medium with the language's script family first.
TEST(LightTheme, InstalledThemeStylesWidgets) {
    installTheme();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x14, 0x16, 0x2B));
    QWidget page;
    auto* named = new QPushButton(QStringLiteral("x"), &page);
    named->setProperty("textStyle", QStringLiteral("h20b"));
    auto* field = new QLineEdit(QStringLiteral("typed"), &page);
    page.show();
    named->ensurePolished();
    field->ensurePolished();
    EXPECT_EQ(named->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(named->font().pixelSize(), 20);
    EXPECT_EQ(named->font().weight(), QFont::Bold);
    EXPECT_EQ(field->font().pixelSize(), 14);
    EXPECT_EQ(field->font().weight(), QFont::Bold);
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Lato"));
    const auto arabic = lightTheme().applicationFont("ar").families();
    EXPECT_EQ(arabic.size(), 2);
    EXPECT_NE(arabic.value(0), QStringLiteral("Lato"));
    EXPECT_EQ(arabic.value(1), QStringLiteral("Lato"));
}

// An empty field shows its hint in the hint's face (the search dialog's own in that dialog) and
// its typed text in body large; the first letter does not change its height.
TEST(LightTheme, FieldsDrawTheHintInItsOwnFace) {
    const auto window = makeThemedWindow();
    StateController<AsyncValue<ListSearchDialog::Rows>> stream{
        AsyncValue<ListSearchDialog::Rows>::loading()};
    auto search = ListSearchDialog::openDialog(
        window.get(), [](int, std::optional<QString>) {}, stream);
    auto* dialog = qobject_cast<ListSearchDialog*>(window->findChild<ModalBarrier*>()->dialog());
    auto* plain = new QLineEdit(window.get());
    plain->show();
    const struct {
        QLineEdit* field;
        int hintPixels;
    } cases[] = {{plain, 16}, {dialog->searchField(), 14}};
    for (const auto& c : cases) {
        c.field->ensurePolished();
        const int emptyHeight = c.field->sizeHint().height();
        EXPECT_EQ(c.field->font().pixelSize(), c.hintPixels);
        EXPECT_EQ(c.field->font().weight(), QFont::Normal);
        QTest::keyClicks(c.field, QStringLiteral("a"));
        EXPECT_EQ(c.field->font().pixelSize(), 14);
        EXPECT_EQ(c.field->font().weight(), QFont::Bold);
        EXPECT_EQ(c.field->sizeHint().height(), emptyHeight);
        c.field->clear();
        EXPECT_EQ(c.field->font().pixelSize(), c.hintPixels);
    }
    window->findChild<ModalBarrier*>()->dismiss();
    (void)runTask(std::move(search));
}
