/*
 * Rewrites a figure in place, one ASCII digit at a time, leaving its separators alone.
 */
#include "l10n/language_digits.h"

#include "l10n/display_format.h"

QString inLanguageDigits(const DisplayFormat& format, const QString& figure) {
    QString written = figure;
    for (QChar& c : written) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const QString digit = format.number(c.unicode() - u'0');
            // A digit that takes more than one UTF-16 unit would not fit in `c`, so the ASCII one
            // stays.
            if (digit.size() == 1) {
                c = digit.front();
            }
        }
    }
    return written;
}
