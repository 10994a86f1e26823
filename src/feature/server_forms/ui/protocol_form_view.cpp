#include "feature/server_forms/ui/protocol_form_view.h"

#include "feature/server_forms/ui/reserved_text_form_field.h"

namespace {

template <class Field>
void mark(Field* field, const std::map<std::string, QString>& messages, QWidget*& first) {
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
