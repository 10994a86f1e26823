#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "feature/server_forms/ui/form_fields.h"
#include "feature/server_forms/vpn_server_form_state.h"

// The view of one protocol's variant in the server form. It lays out the variant's controls, fills
// them from the state it is made with and turns every edit into a copy of the state with that one
// field replaced, handed to the change action. It keeps no data of its own: the form screen shows
// each new state with setState, which moves selections and visibility but leaves the text fields'
// editing text alone.
class ProtocolFormView : public QWidget {
public:
    using OnChanged = std::function<void(VpnServerFormState state)>;

    virtual void setState(const VpnServerFormState& state) = 0;

    // Marks each field named in `messages` (by the form field it edits) with its message and
    // clears the marks of the others; gives the first marked control in the form's order, null
    // when none is.
    QWidget* showRefusals(const std::map<std::string, QString>& messages);

protected:
    explicit ProtocolFormView(QWidget* parent = nullptr) : QWidget(parent) {}
};

// The typed half: the view's variant, and change() to report a copy with some fields replaced.
template <class Variant>
class TypedProtocolFormView : public ProtocolFormView {
public:
    void setState(const VpnServerFormState& state) override {
        if (const auto* variant = std::get_if<Variant>(&state)) {
            m_state = *variant;
            show(m_state);
        }
    }

protected:
    TypedProtocolFormView(Variant state, OnChanged onChanged, QWidget* parent)
        : ProtocolFormView(parent), m_state(std::move(state)), m_onChanged(std::move(onChanged)) {}

    using Changes = typename Variant::Changes;

    const Variant& state() const { return m_state; }
    // The report of a text field that edits one field of the state.
    template <class Field>
    FormTextField::OnChanged setter(FieldChange<Field> Changes::*field) {
        return [this, field](const std::string& text) {
            Changes changes;
            changes.*field = FieldChange<Field>(text);
            change(std::move(changes));
        };
    }
    // The remark, address and port fields with which every view with fields begins.
    std::vector<QWidget*> endpointFields() {
        return {FormFields::remark(m_state.remark, setter(&Changes::remark)),
                FormFields::address(m_state.address, setter(&Changes::address)),
                FormFields::port(m_state.port, setter(&Changes::port))};
    }
    // The copy is also what the next edit starts from, should the owner not show it back.
    void change(Changes changes) {
        m_state = m_state.copyWith(std::move(changes));
        if (m_onChanged) {
            m_onChanged(m_state);
        }
    }
    // Shows the selections of a new state.
    virtual void show(const Variant&) {}

private:
    Variant m_state;
    OnChanged m_onChanged;
};
