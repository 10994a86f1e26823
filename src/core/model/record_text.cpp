/*
 * Builds the text piece by piece: each field, plain or hidden, first passes through appendName for
 * its separator and label.
 */
#include "core/model/record_text.h"

void RecordText::appendName(std::string_view name) {
    if (!m_first) {
        m_text += ", ";
    }
    m_first = false;
    m_text += name;
    m_text += ": ";
}

RecordText& RecordText::hidden(std::string_view name, std::string_view value) {
    appendName(name);
    m_text += "<hidden, " + std::to_string(value.size()) + " bytes>";
    return *this;
}
