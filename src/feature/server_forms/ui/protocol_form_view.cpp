#include "feature/server_forms/ui/protocol_form_view.h"

#include <optional>
#include <set>

#include <QLineEdit>

#include "core/utils/integer_text.h"
#include "feature/server_forms/ui/reserved_text_form_field.h"

namespace {

void mark(FormTextField* field, const std::map<std::string, QString>& messages, QWidget*& first) {
    const auto found = messages.find(field->objectName().toStdString());
    if (found == messages.end()) {
        field->setError(std::nullopt);
        return;
    }
    field->setError(found->second);
    if (first == nullptr) {
        first = field;
    }
}

// The reserved values are refused one by one, as "reserved0", "reserved1", …; the row marks those
// fields, and the first of them takes the focus.
void mark(ReservedTextFormField* row, const std::map<std::string, QString>& messages,
          QWidget*& first) {
    const std::string prefix = row->objectName().toStdString();
    std::set<int> refused;
    std::optional<QString> message;
    for (auto it = messages.lower_bound(prefix);
         it != messages.end() && it->first.starts_with(prefix); ++it) {
        if (const std::optional<int> place = parseExactInt(it->first.substr(prefix.size()))) {
            refused.insert(*place);
            message = message.value_or(it->second);
        }
    }
    row->setError(message, refused);
    if (message && first == nullptr) {
        const int place = *refused.begin();
        first = place < ReservedTextFormField::fieldCount ? static_cast<QWidget*>(row->field(place))
                                                          : row;
    }
}

}  // namespace

QWidget* ProtocolFormView::showRefusals(const std::map<std::string, QString>& messages) {
    QWidget* first = nullptr;
    // findChildren lists the controls in the order the view took them in: top to bottom.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* text = qobject_cast<FormTextField*>(child)) {
            mark(text, messages, first);
        } else if (auto* reserved = qobject_cast<ReservedTextFormField*>(child)) {
            mark(reserved, messages, first);
        }
    }
    return first;
}
