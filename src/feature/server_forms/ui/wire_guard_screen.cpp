/*
 * Builds the WireGuard form as one stack of endpoint, key, reserved, address and MTU fields, each
 * writing its edits to the state. The reserved field reports one element at a time, and
 * onReservedEdited turns that into a whole new list. There is no drop-down to refresh, so the
 * class does not override show.
 */
#include "feature/server_forms/ui/wire_guard_screen.h"

#include "feature/server_forms/ui/form_view_layout.h"
#include "feature/server_forms/ui/reserved_text_form_field.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

WireGuardScreen::WireGuardScreen(WireguardFormState initial, OnChanged onChanged, QWidget* parent)
    : TypedProtocolFormView(std::move(initial), std::move(onChanged), parent) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    const WireguardFormState& s = state();
    std::vector<QWidget*> controls = endpointFields();
    controls.insert(
        controls.end(),
        {FormFields::text(texts.secretKey(), "secretKey", s.secretKey, setter(&Changes::secretKey),
                          {.obscured = true}),
         FormFields::text(texts.publicKey(), "publicKey", s.publicKey, setter(&Changes::publicKey)),
         FormFields::text(texts.presharedKey(), "presharedKey", s.presharedKey,
                          setter(&Changes::presharedKey), {.obscured = true}),
         new ReservedTextFormField(
             s.reserved,
             [this](const std::string& text, int index) { onReservedEdited(text, index); }),
         FormFields::text(texts.localAddress(), "localAddress", s.localAddress,
                          setter(&Changes::localAddress), {.hint = texts.localAddressHint()}),
         FormFields::text(texts.mtu(), "mtu", s.mtu, setter(&Changes::mtu),
                          {.numeric = true, .hint = texts.mtuHint()})});
    FormViewLayout::stack(this, controls);
}

// Untouched fields count as "0"; elements beyond the third stay where they are.
void WireGuardScreen::onReservedEdited(const std::string& text, int index) {
    // Works on a copy of the list. With none stored, typing "7" at index 1 gives "0", "7", "0".
    std::vector<std::string> reserved =
        state().reserved.value_or(std::vector<std::string>{"0", "0", "0"});
    // The index must not be negative, as the cast would turn it into a huge position.
    const auto position = static_cast<std::size_t>(index);
    if (reserved.size() <= position) {
        // Fills the gap in a short list: "1" alone with "9" typed at index 2 becomes "1", "0",
        // "9".
        reserved.resize(position + 1, "0");
    }
    reserved[position] = text;
    change({.reserved = std::move(reserved)});
}
