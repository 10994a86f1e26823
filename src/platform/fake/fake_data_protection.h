#pragma once

#include "core/repository/data_protection.h"

// Seals by a fixed, reversible scrambling behind a header, so that tests can tell sealed bytes
// from plain ones without a key file. Bytes without the header do not open. Made unavailable, it
// fails like a protection whose key cannot be read.
class FakeDataProtection final : public DataProtection {
public:
    std::string protect(std::string_view plain) override;
    std::string unprotect(std::string_view sealed) override;

    void setAvailable(bool available) { m_available = available; }

private:
    void requireAvailable() const;

    bool m_available = true;
};
