// Renders one label per language, as the screens would, and checks that the fonts of this machine
// have a glyph for every character: a missing glyph shows as an empty box to the user.

#include <algorithm>

#include <gtest/gtest.h>
#include <QDir>
#include <QFontInfo>
#include <QFormLayout>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QVBoxLayout>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "support/test_paths.h"

namespace {

struct Drawn {
    int missingGlyphs = 0;  // drawn as the missing-glyph box
    QString unsupported;    // characters that none of the fonts used has
    QStringList fonts;      // the families that drew the text
};

Drawn draw(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    Drawn drawn;
    QList<QRawFont> fonts;
    for (const auto& run : layout.glyphRuns()) {
        drawn.missingGlyphs += static_cast<int>(run.glyphIndexes().count(0));
        fonts << run.rawFont();
        if (!drawn.fonts.contains(run.rawFont().familyName())) {
            drawn.fonts << run.rawFont().familyName();
        }
    }
    for (const char32_t c : text.toUcs4()) {
        if (std::none_of(fonts.begin(), fonts.end(),
                         [c](const QRawFont& f) { return f.supportsCharacter(c); })) {
            drawn.unsupported +=
                QStringLiteral("U+%1 ").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        }
    }
    return drawn;
}

QString outputDir() {
    const QString dir = testBuildPath(u"/test-output/l10n");
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

// Every language's text is drawn without a missing glyph, and by the theme's family and the
// language's script family only: a word drawn with letters of several fonts loses the joining
// of Arabic-script letters.
TEST(LabelRender, EveryLanguageRendersWithoutMissingGlyphsInItsScriptFont) {
    QWidget sheet;
    const QString themeFamily = QFontInfo(sheet.font()).family();
    auto* column = new QVBoxLayout(&sheet);
    auto* rows = new QFormLayout;
    column->addLayout(rows);
    for (const auto& code : AppLanguage::supportedCodes()) {
        const auto texts = lookupAppLocalizations(code);
        const QString text = texts->confirmDeletionBody();
        auto* label = new QLabel(text);
        QStringList families{themeFamily};
        if (const auto script = AppLanguage::scriptFontFamily(code); !script.isEmpty()) {
            families.prepend(script);
        }
        QFont font = label->font();
        font.setFamilies(families);
        label->setFont(font);
        label->setLayoutDirection(AppLanguage::isRightToLeft(code) ? Qt::RightToLeft
                                                                   : Qt::LeftToRight);
        label->setWordWrap(true);
        rows->addRow(QString::fromStdString(code), label);
        const auto drawn = draw(text, font);
        EXPECT_EQ(drawn.missingGlyphs, 0) << code << ": " << drawn.unsupported.toStdString();
        for (const auto& family : drawn.fonts) {
            EXPECT_TRUE(families.contains(family))
                << code << " drawn with " << family.toStdString() << " besides "
                << families.join(QStringLiteral(", ")).toStdString();
        }
    }
    // The emoji of the about screen and the share message need a colour emoji font.
    const auto english = lookupAppLocalizations("en");
    for (const auto& text : {english->madeWithLoveInEarth(), english->shareMessagePart1()}) {
        auto* label = new QLabel(text);
        column->addWidget(label);
        const auto drawn = draw(text, label->font());
        EXPECT_EQ(drawn.missingGlyphs, 0) << drawn.unsupported.toStdString();
    }
    sheet.resize(900, sheet.sizeHint().height());
    const auto picture = sheet.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(outputDir() + QStringLiteral("/labels.png")));
}
