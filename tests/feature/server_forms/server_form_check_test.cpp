/*
 * Runs ServerFormCheck::refusals over a table of typed-in forms and compares the whole answer with
 * the refusals listed beside each form. A form that can connect must give an empty list, so a
 * needless refusal fails the test just as a missed one does. The WireGuard forms come from a
 * helper that starts with a valid form and changes single fields of it; the other forms are
 * written out in full.
 */
#include "feature/server_forms/server_form_check.h"

#include <gtest/gtest.h>

#include "base/text/base64.h"

namespace {

using Problem = FieldProblem;

// Well-formed, with dashes at 8-4-4-4-12. The cases below also type it in capitals without dashes,
// which passes, and with the first dash one digit late, which does not.
const std::string uuid = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20";
// Exactly 32 bytes, the length a key must have, which gives 44 Base64 characters. The valid
// WireGuard form carries it as both its keys.
const std::string wireguardKey = Base64::encode(std::string(32, '\x07'));

// Starts from a form the check accepts and lets the changes override it, so a case's refusals come
// from the named fields alone: wireguard({}) is the accepted form itself, and a changed secretKey
// still sits beside a good address, port and public key.
WireguardFormState wireguard(WireguardFormState::Changes changes) {
    return WireguardFormState{.address = "w.example",
                              .port = "51820",
                              .publicKey = wireguardKey,
                              .secretKey = wireguardKey}
        .copyWith(std::move(changes));
}

// Each case is one form as typed and the fields it refuses, in the form's order.
TEST(ServerFormCheck, RefusesWhatCannotConnectAndNothingElse) {
    struct Case {
        const char* name;
        VpnServerFormState form;
        // Compared element by element, so the order counts: an untouched VlessFormState must give
        // address, port, id.
        std::vector<FieldRefusal> refused;
    };
    // Limits are tried from both sides: port 65535 passes while 0 and 65536 do not, and a reserved
    // 255 passes while 256 does not. The 31-byte key is well-formed Base64, so its case shows that
    // the decoded length counts too.
    const Case cases[] = {
        {"vmess as it should be",
         VmessFormState{.address = "v.example", .port = "443", .id = uuid},
         {}},
        {"vmess id in capitals and without dashes",
         VmessFormState{
             .address = "v.example", .port = "443", .id = "5A3E2B1C7D444F0E9A613C2B8E7F1D20"},
         {}},
        {"vmess id zzzz",
         VmessFormState{.address = "v.example", .port = "443", .id = "zzzz"},
         {{"id", Problem::idNotUuid}}},
        {"vmess id with a dash out of place",
         VmessFormState{
             .address = "v.example", .port = "443", .id = "5a3e2b1c7-d44-4f0e-9a61-3c2b8e7f1d20"},
         {{"id", Problem::idNotUuid}}},
        {"vless everything missing",
         VlessFormState{},
         {{"address", Problem::addressMissing},
          {"port", Problem::portOutOfRange},
          {"id", Problem::idNotUuid}}},
        {"port 0",
         SshFormState{.address = "s.example", .port = "0"},
         {{"port", Problem::portOutOfRange}}},
        {"port 65536",
         Socks5FormState{.address = "s.example", .port = "65536"},
         {{"port", Problem::portOutOfRange}}},
        {"port in words",
         Socks5FormState{.address = "s.example", .port = "https"},
         {{"port", Problem::portOutOfRange}}},
        {"port 65535", Socks5FormState{.address = "s.example", .port = "65535"}, {}},
        {"blank address",
         SshFormState{.address = "  ", .port = "22"},
         {{"address", Problem::addressMissing}}},
        {"trojan without password",
         TrojanFormState{.address = "t.example", .port = "443"},
         {{"password", Problem::passwordMissing}}},
        {"shadowsocks without password",
         ShadowsocksFormState{.address = "s.example", .port = "8388"},
         {{"password", Problem::passwordMissing}}},
        {"socks without password", Socks5FormState{.address = "s.example", .port = "1080"}, {}},
        {"wireguard as it should be", wireguard({}), {}},
        {"wireguard secret key no Base64",
         wireguard({.secretKey = std::string("not-a-key")}),
         {{"secretKey", Problem::keyInvalid}}},
        {"wireguard public key of 31 bytes",
         wireguard({.publicKey = Base64::encode(std::string(31, 'k'))}),
         {{"publicKey", Problem::keyInvalid}}},
        {"wireguard empty preshared key", wireguard({.presharedKey = std::string()}), {}},
        {"wireguard bad preshared key",
         wireguard({.presharedKey = std::string("psk")}),
         {{"presharedKey", Problem::keyInvalid}}},
        {"reserved 300",
         wireguard({.reserved = std::vector<std::string>{"1", "300", "3"}}),
         {{"reserved1", Problem::reservedOutOfRange}}},
        {"reserved negative",
         wireguard({.reserved = std::vector<std::string>{"-1", "0", "0"}}),
         {{"reserved0", Problem::reservedOutOfRange}}},
        {"reserved in words",
         wireguard({.reserved = std::vector<std::string>{"a", "0", "0"}}),
         {{"reserved0", Problem::reservedOutOfRange}}},
        // Each wrong value is refused in its own place, one beyond the form's three as well.
        {"reserved first and last wrong",
         wireguard({.reserved = std::vector<std::string>{"256", "7", "x", "1", "-3"}}),
         {{"reserved0", Problem::reservedOutOfRange},
          {"reserved2", Problem::reservedOutOfRange},
          {"reserved4", Problem::reservedOutOfRange}}},
        // A cleared field is sent as 0, which connects.
        {"reserved cleared", wireguard({.reserved = std::vector<std::string>{"", "255", "0"}}), {}},
        {"none", NoneFormState{}, {}},
        {"warp", WarpFormState{}, {}},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining forms run after a mismatch.
        EXPECT_EQ(ServerFormCheck::refusals(c.form), c.refused) << c.name;
    }
}

}  // namespace
