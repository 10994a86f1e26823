#include "table_writer.h"

#include <gtest/gtest.h>

#include "catalog.h"

namespace {

bool holds(const std::string& source, const std::string& part) {
    return source.find(part) != std::string::npos;
}

}  // namespace

// The class of the texts follows en.json alone: a new key becomes a member, an English text with
// {arg} a method taking it, and every text is shown beside its member on one comment line. A
// language's table has every member, in English where its catalogue lacks the text.
TEST(TableWriter, TheClassOfTheTextsFollowsTheEnglishCatalogue) {
    const Catalog english{"en",
                          {{"keptCopy", "Kept as {arg}"},
                           {"save", "Save"},
                           {"twoLines", "First\nsecond \"quoted\" \\"}}};
    const auto header = TableWriter::interfaceSource(english);
    EXPECT_TRUE(holds(header,
                      "    // \"Kept as {arg}\"\n"
                      "    virtual QString keptCopy(const QString& arg) const = 0;\n"))
        << header;
    EXPECT_TRUE(holds(header, "    // \"Save\"\n    virtual QString save() const = 0;\n"))
        << header;
    EXPECT_TRUE(holds(header,
                      "    // \"First\\nsecond \"quoted\" \\\\\"\n"
                      "    virtual QString twoLines() const = 0;\n"))
        << header;

    const Catalog german{"de",
                         {{"keptCopy", "Als {arg} behalten"},
                          {"save", "Speichern"},
                          {"twoLines", "Erste\nzweite \"zitiert\" \\"}}};
    const auto table = TableWriter::tableSource(german, english);
    EXPECT_TRUE(holds(table, "class AppLocalizationsDe final : public AppLocalizations"));
    EXPECT_TRUE(holds(table,
                      "QString keptCopy(const QString& arg) const override {\n"
                      "        return QStringLiteral(\"Als \") + arg + "
                      "QStringLiteral(\" behalten\");"))
        << table;
    EXPECT_TRUE(holds(table,
                      "QString save() const override {\n"
                      "        return QStringLiteral(\"Speichern\");"))
        << table;
    EXPECT_TRUE(holds(table, "return QStringLiteral(\"Erste\\nzweite \\\"zitiert\\\" \\\\\");"))
        << table;

    // A text the catalogue lacks is the English one, a method where English holds {arg}.
    const Catalog partial{"de", {{"save", "Speichern"}}};
    const auto fallback = TableWriter::tableSource(partial, english);
    EXPECT_TRUE(holds(fallback,
                      "QString keptCopy(const QString& arg) const override {\n"
                      "        return QStringLiteral(\"Kept as \") + arg;"))
        << fallback;
    EXPECT_TRUE(holds(fallback, "return QStringLiteral(\"Speichern\");")) << fallback;
    EXPECT_TRUE(holds(fallback, "return QStringLiteral(\"First\\nsecond")) << fallback;

    const auto members = TableWriter::membersSource(english);
    EXPECT_TRUE(holds(members, "{\"keptCopy\", &AppLocalizations::keptCopy}")) << members;
    EXPECT_LT(members.find("appLocalizationsMethods"), members.find("keptCopy")) << members;
}
