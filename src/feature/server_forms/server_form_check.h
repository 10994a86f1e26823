#pragma once

#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "feature/server_forms/vpn_server_form_state.h"

// What of a filled server form cannot connect as typed. The form refuses it before anything is
// looked up or stored, naming the field, so that the user can correct it there; a share link is
// not held to these rules (its import checks what the core can dial).
enum class FieldProblem {
    addressMissing,      // an empty or blank address
    portOutOfRange,      // no whole number from 1 to 65535
    idNotUuid,           // a VMess or VLESS user id that is no UUID
    keyInvalid,          // a WireGuard key that is no Base64 of 32 bytes
    reservedOutOfRange,  // a reserved value that is no number from 0 to 255 (empty counts as 0)
    passwordMissing,     // an empty Trojan or Shadowsocks password
};

struct FieldRefusal {
    // The form field, as the views name their controls ("address", "port", "secretKey", …;
    // "reserved0", "reserved1", … for each refused reserved value, by its place in the list).
    std::string field;
    FieldProblem problem;
    bool operator==(const FieldRefusal&) const = default;
};

// Thrown by a save of a form with refused fields; nothing was looked up or stored.
class ServerFormRefused final : public ArgumentError {
public:
    explicit ServerFormRefused(std::vector<FieldRefusal> refusals);
    std::string_view kindName() const noexcept override { return "ServerFormRefused"; }
    const std::vector<FieldRefusal>& refusals() const { return m_refusals; }

private:
    std::vector<FieldRefusal> m_refusals;
};

namespace ServerFormCheck {

// The refused fields in the order the form shows them; empty when the form may be saved. The none
// and warp forms have no fields to refuse.
std::vector<FieldRefusal> refusals(const VpnServerFormState& state);

}  // namespace ServerFormCheck
