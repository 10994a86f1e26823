/*
 * Drops what exceeds the overall limit, then walks from one line-break opportunity to the next,
 * copying short runs whole and cutting long ones.
 */
#include "view/widgets/display_text.h"

#include <QTextBoundaryFinder>

namespace {

const QChar ellipsis(0x2026);

// The first `units` of the text, without splitting a surrogate pair.
QString head(const QString& text, qsizetype units) {
    QString kept = text.left(units);
    // A high surrogate at the end is half a character, so it goes too.
    if (!kept.isEmpty() && kept.back().isHighSurrogate()) {
        kept.chop(1);
    }
    return kept;
}

}  // namespace

namespace DisplayText {

QString bounded(const QString& text, Limits limits) {
    // No run is longer than the whole text; this counts on maxUnbrokenUnits not exceeding
    // maxUnits.
    if (text.size() <= limits.maxUnbrokenUnits) {
        return text;
    }
    const bool tooLong = text.size() > limits.maxUnits;
    const QString shown = tooLong ? head(text, limits.maxUnits) : text;
    QString result;
    bool cut = false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shown);
    qsizetype start = 0;
    while (start < shown.size()) {
        qsizetype end = breaks.toNextBoundary();
        if (end < 0) {
            end = shown.size();
        }
        const qsizetype length = end - start;
        // With a run limit of 4, "ab abcdefg" splits into "ab " and "abcdefg" and becomes "ab
        // abcd…".
        if (length > limits.maxUnbrokenUnits) {
            result += head(shown.mid(start, length), limits.maxUnbrokenUnits);
            result += ellipsis;
            cut = true;
        } else {
            result += QStringView(shown).mid(start, length);
        }
        start = end;
    }
    // When the last run was cut, the ellipsis is already there and is not doubled.
    if (tooLong && !result.endsWith(ellipsis)) {
        result += ellipsis;
    } else if (!tooLong && !cut) {
        return text;
    }
    return result;
}

}  // namespace DisplayText
