#include "l10n/latin_runs.h"

#include <gtest/gtest.h>

#include "l10n/display_format.h"

namespace {

QString shown(const char* text) {
    return QString::fromUtf8(text);
}

// "[" and "]" stand for the isolate's start (U+2066) and end (U+2069).
QString marked(const char* text) {
    QString written = shown(text);
    written.replace(QLatin1Char('['), QChar(0x2066)).replace(QLatin1Char(']'), QChar(0x2069));
    return written;
}

}  // namespace

TEST(LatinRuns, LatinRunsOfRightToLeftTextsAreIsolated) {
    const struct {
        const char* text;
        const char* isolated;
    } cases[] = {
        // A scheme keeps its marks, before an Arabic comma, a space or the end.
        {"مثال: vmess://، skarnelio:// أو https//:",
         "مثال: [vmess://]، [skarnelio://] أو [https//:]"},
        {"مثال: https://www.wikipedia.org", "مثال: [https://www.wikipedia.org]"},
        // Words, digits and dots inside a run; the sentence's own stop outside.
        {"عبر Google Firebase.", "عبر [Google Firebase]."},
        {"نص base64، مثال", "نص [base64]، مثال"},
        {"عناوين IPv4/IPv6 مفصولة", "عناوين [IPv4/IPv6] مفصولة"},
        // A mark followed at once by a right-to-left word belongs to that text.
        {"مسار ws/مسار h2/مفتاح", "مسار [ws]/مسار [h2]/مفتاح"},
        // Brackets and exclamation marks stay with the right-to-left text.
        {"منفذ DNS البعيد (TCP)", "منفذ [DNS] البعيد ([TCP])"},
        {"اتصال VPN! إذا", "اتصال [VPN]! إذا"},
        // No letter, no run: numbers order themselves.
        {"مثال: 8.8.8.8", "مثال: 8.8.8.8"},
        {"سطر\nskarnelio\nسطر", "سطر\n[skarnelio]\nسطر"},
    };
    const DisplayFormat& arabic = DisplayFormat::of("ar");
    for (const auto& c : cases) {
        EXPECT_EQ(isolateLatinRuns(arabic, shown(c.text)), marked(c.isolated)) << c.text;
    }
    EXPECT_EQ(isolateLatinRuns(DisplayFormat::of("fa"), shown("از skarnelio://")),
              marked("از [skarnelio://]"));
    for (const char* leftToRight : {"en", "de", "zh"}) {
        EXPECT_EQ(isolateLatinRuns(DisplayFormat::of(leftToRight), QStringLiteral("e.g. vmess://")),
                  QStringLiteral("e.g. vmess://"))
            << leftToRight;
    }
}
