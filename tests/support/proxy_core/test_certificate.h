#pragma once

#include <string>

#include <QTemporaryDir>

// A self-signed certificate for one host name, made when the test runs (nothing secret is kept in
// the repository); the files live as long as the object.
class TestCertificate final {
public:
    explicit TestCertificate(const std::string& hostName);
    std::string certificateFile() const;
    std::string keyFile() const;

private:
    QTemporaryDir m_directory;
};
