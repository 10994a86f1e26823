#include "support/proxy_core/test_certificate.h"

#include <stdexcept>

#include "support/proxy_core/child_process.h"

TestCertificate::TestCertificate(const std::string& hostName) {
    const QString name = QString::fromStdString(hostName);
    ChildProcess openssl(QStringLiteral(SKARNELIO_OPENSSL_EXECUTABLE),
                         {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                          QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                          QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                          QStringLiteral("subjectAltName=DNS:") + name, QStringLiteral("-keyout"),
                          QString::fromStdString(keyFile()), QStringLiteral("-out"),
                          QString::fromStdString(certificateFile())});
    if (openssl.waitForExit() != 0) {
        throw std::runtime_error("openssl failed: " + openssl.output().toStdString());
    }
}

std::string TestCertificate::certificateFile() const {
    return m_directory.filePath(QStringLiteral("certificate.pem")).toStdString();
}

std::string TestCertificate::keyFile() const {
    return m_directory.filePath(QStringLiteral("key.pem")).toStdString();
}
