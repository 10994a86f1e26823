#pragma once

#include <string>

#include <QTemporaryDir>

// A certificate for one host (a name, or an IP address) with its key, made when the test runs
// (nothing secret is kept in the repository); the files live as long as the object. It signs
// itself, or a certificate authority made for it alone signs it: one that no system trusts, as
// a provider's own authority, whose certificate only a client told of it accepts.
class TestCertificate final {
public:
    enum class Issuer { Itself, TestAuthority };

    explicit TestCertificate(const std::string& hostName, Issuer issuer = Issuer::Itself);
    std::string certificateFile() const;
    std::string keyFile() const;
    // The certificate of the authority that signed it (TestAuthority only).
    std::string authorityFile() const;

private:
    std::string authorityKeyFile() const;

    QTemporaryDir m_directory;
};
