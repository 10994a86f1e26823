/*
 * Copies a text from left to right and puts isolate marks around each Latin run it meets.
 * Characters outside a run are copied unchanged, and without a right-to-left language the text is
 * returned as it came.
 */
#include "l10n/latin_runs.h"

#include "l10n/app_language.h"
#include "l10n/display_format.h"

namespace {

constexpr QChar latinRunIsolate(0x2066);
constexpr QChar latinRunIsolateEnd(0x2069);

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits, punctuation and the space: what a Latin run may hold between its letters.
bool isAsciiNeutral(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() < 0x7F && c.direction() != QChar::DirL;
}

bool isRightToLeftLetter(QChar c) {
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

bool isSchemeMark(QChar c) {
    return c == QLatin1Char(':') || c == QLatin1Char('/');
}

}  // namespace

QString isolateLatinRuns(const DisplayFormat& format, const QString& text) {
    if (!AppLanguage::isRightToLeft(format.language())) {
        return text;
    }
    QString written;
    written.reserve(text.size() + 16);
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        if (text[start].direction() != QChar::DirL) {
            written += text[start++];
            continue;
        }
        qsizetype end = start + 1;
        // `next` looks ahead over neutral characters, but `end` moves only past a letter or digit.
        // In "Google Firebase." the space is therefore taken in and the final stop is not.
        for (qsizetype next = end; next < size; ++next) {
            const QChar c = text[next];
            if (c.direction() == QChar::DirL || isAsciiDigit(c)) {
                end = next + 1;
            } else if (!isAsciiNeutral(c)) {
                break;
            }
        }
        qsizetype marks = end;
        while (marks < size && isSchemeMark(text[marks])) {
            ++marks;
        }
        if (marks == size || !isRightToLeftLetter(text[marks])) {
            end = marks;
        }
        written += latinRunIsolate;
        written += QStringView(text).sliced(start, end - start);
        written += latinRunIsolateEnd;
        start = end;
    }
    return written;
}
