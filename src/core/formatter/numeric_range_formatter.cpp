/*
 * Decides what a numeric field shows after an edit: the new value, the old one, or the new one
 * with its text replaced by a bound. Text is parsed by C-locale rules, so the outcome does not
 * depend on the user's language.
 */
#include "core/formatter/numeric_range_formatter.h"

#include <cmath>

#include <QLocale>
#include <QString>

#include "base/text/utf16.h"

namespace {

double parseNumber(const std::string& text, bool* ok) {
    QLocale locale = QLocale::c();
    // Without this option "1,000" would parse as 1000 and pass with its comma.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale.toDouble(toQString(text).trimmed(), ok);
}

// The bound as the field's integer readers accept it: "15", not "15.0".
std::string boundText(double bound) {
    return toStdString(QString::number(bound, 'g', 17));
}

}  // namespace

TextEditValue NumericRangeFormatter::formatEditUpdate(const TextEditValue& oldValue,
                                                      const TextEditValue& newValue) const {
    if (newValue.text.empty() || newValue.text == "-") {
        return newValue;
    }
    bool ok = false;
    const double number = parseNumber(newValue.text, &ok);
    // NaN compares false with both bounds, so it would slip through the range check below.
    if (!ok || std::isnan(number)) {
        return oldValue;
    }
    if (number < m_min || number > m_max) {
        TextEditValue clamped = newValue;
        clamped.text = boundText(number < m_min ? m_min : m_max);
        return clamped;
    }
    return newValue;
}
