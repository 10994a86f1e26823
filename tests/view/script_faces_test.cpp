// Every text style draws a word of each script with one face: a word whose letters come from two
// faces is shaped in pieces, and Arabic-script letters then show unjoined.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>
#include <QVBoxLayout>

#include "l10n/app_language.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/test_paths.h"
#include "view/theme/custom_typography.h"
#include "view/theme/light_theme.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

struct Shaped {
    int runs = 0;
    QStringList families;
    qreal width = 0;
};

Shaped shape(const QString& word, const QFont& font) {
    QTextLayout layout(word, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped shaped;
    shaped.width = line.naturalTextWidth();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        ++shaped.runs;
        shaped.families << run.rawFont().familyName();
    }
    return shaped;
}

// A word of each script that has a family of its own; the Urdu one holds the letter heh goal
// (U+06C1) between two letters it joins.
struct ScriptWord {
    const char* language;
    const char* word;
};
constexpr ScriptWord scriptWords[] = {
    {"ar", "العربية"}, {"bn", "বাংলা"}, {"fa", "فارسی"}, {"hi", "हिन्दी"},
    {"ja", "日本語"},  {"pa", "ਪੰਜਾਬੀ"}, {"ur", "پہلے"},  {"zh", "汉语"},
};

QString outputDir() {
    const QString dir = testBuildPath(u"/test-output/view");
    QDir().mkpath(dir);
    return dir;
}

class ScriptFaces : public ::testing::Test {
protected:
    void SetUp() override { installTheme(); }
    void TearDown() override { InterfaceLanguage::set("en"); }
};

TEST_F(ScriptFaces, EveryStyleShapesAWordOfEachScriptInOneRunOfItsFace) {
    std::size_t checked = 0;
    for (const ScriptWord& entry : scriptWords) {
        SCOPED_TRACE(entry.language);
        const QString family = AppLanguage::scriptFontFamily(entry.language);
        ASSERT_FALSE(family.isEmpty());
        InterfaceLanguage::set(entry.language);
        const QString word = QString::fromUtf8(entry.word);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* button = new QPushButton(word);  // styled by the sheet: a filled button in bl50
        column->addWidget(button);
        for (const auto& style : CustomTypography::table()) {
            if (style.style.family != QLatin1String(CustomTypography::latoFamily)) {
                continue;  // the logo's serif writes only the product name
            }
            auto* label = new TextLabel(word, style.style);
            column->addWidget(label);
            label->ensurePolished();
            const Shaped shaped = shape(word, label->styledFont());
            EXPECT_EQ(shaped.runs, 1)
                << style.name << ": " << shaped.families.join(QStringLiteral(",")).toStdString();
            EXPECT_EQ(shaped.families.value(0), family) << style.name;
            // As wide as the word in the script's face alone.
            QFont alone = label->styledFont();
            alone.setFamilies({family});
            EXPECT_NEAR(shaped.width, shape(word, alone).width, 0.5) << style.name;
            ++checked;
        }
        page.show();
        button->ensurePolished();
        const Shaped onButton = shape(word, button->font());
        EXPECT_EQ(onButton.runs, 1);
        EXPECT_EQ(onButton.families.value(0), family);
    }
    EXPECT_EQ(checked, std::size(scriptWords) * 16);
}

// A window made while the interface was English, as start-up makes it, takes the script's face in
// every style once the language changes: the sheet's styled widgets and the labels alike.
TEST_F(ScriptFaces, AWindowMadeInEnglishTakesTheScriptsFaceAfterASwitch) {
    const QString word = QString::fromUtf8("پہلے");
    const auto window = makeThemedWindow();
    auto* column = new QVBoxLayout(window.get());
    auto* button = new QPushButton(word);
    auto* outlined = new QPushButton(word);
    outlined->setProperty("variant", QStringLiteral("outlined"));
    column->addWidget(button);
    column->addWidget(outlined);
    std::vector<TextLabel*> labels;
    for (const auto& style : CustomTypography::table()) {
        if (style.style.family == QLatin1String(CustomTypography::latoFamily)) {
            labels.push_back(new TextLabel(word, style.style));
            column->addWidget(labels.back());
        }
    }
    processEvents();
    InterfaceLanguage::set("ur");
    processEvents();
    const QString family = AppLanguage::scriptFontFamily("ur");
    for (const QFont& font : {button->font(), outlined->font()}) {
        const Shaped shaped = shape(word, font);
        EXPECT_EQ(shaped.runs, 1) << shaped.families.join(QStringLiteral(",")).toStdString();
        EXPECT_EQ(shaped.families.value(0), family);
    }
    for (const TextLabel* label : labels) {
        const Shaped shaped = shape(word, label->styledFont());
        EXPECT_EQ(shaped.runs, 1) << shaped.families.join(QStringLiteral(",")).toStdString();
        EXPECT_EQ(shaped.families.value(0), family);
    }
}

// The Urdu label as the window draws it, for a look at the joined letters.
TEST_F(ScriptFaces, AnUrduLabelIsDrawnJoined) {
    InterfaceLanguage::set("ur");
    const QString word = QString::fromUtf8("پہلے");
    TextLabel label(word, CustomTypography::body100r());
    label.ensurePolished();
    label.resize(label.sizeHint());
    const Shaped shaped = shape(word, label.styledFont());
    EXPECT_EQ(shaped.runs, 1);
    EXPECT_EQ(shaped.families, QStringList{AppLanguage::scriptFontFamily("ur")});
    const QPixmap picture = label.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(outputDir() + QStringLiteral("/urdu_label.png")));
}

}  // namespace
