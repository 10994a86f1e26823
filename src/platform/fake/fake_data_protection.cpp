/*
 * Turns plain bytes into a header followed by their scrambled form and back, refusing both while
 * the protection is set unavailable.
 */
#include "platform/fake/fake_data_protection.h"

#include <algorithm>

#include "base/errors/errors.h"

namespace {

constexpr std::string_view header = "fake-sealed:";

// Its own inverse, so sealing and opening share it: "ab" becomes the bytes 0x38 0x3b, and those
// become "ab" again.
std::string scrambled(std::string_view bytes) {
    std::string out(bytes.rbegin(), bytes.rend());
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(c ^ 0x5a); });
    return out;
}

}  // namespace

std::string FakeDataProtection::protect(std::string_view plain) {
    requireAvailable();
    return std::string(header) + scrambled(plain);
}

std::string FakeDataProtection::unprotect(std::string_view sealed) {
    requireAvailable();
    // Checked before the cut, because substr() throws std::out_of_range when the text is shorter
    // than the header.
    if (!sealed.starts_with(header)) {
        throw FormatError("The protected data was not sealed by this protection");
    }
    return scrambled(sealed.substr(header.size()));
}

void FakeDataProtection::requireAvailable() const {
    if (!m_available) {
        throw StateError("The data protection is not available");
    }
}
