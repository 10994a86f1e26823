/*
 * Makes a throwaway certificate and key by running the openssl program, leaving the results as PEM
 * files in the object's temporary folder. The constructor does all the work: it builds one
 * argument list for the host's certificate and, for a test authority, first a second list for the
 * authority's own. The accessors only compute paths in that folder, so the files are there once
 * construction has returned without throwing.
 */
#include "support/proxy_core/test_certificate.h"

#include <stdexcept>

#include <QHostAddress>

#include "support/proxy_core/child_process.h"

namespace {

void runOpenssl(const QStringList& arguments) {
    ChildProcess openssl(QStringLiteral(SKARNELIO_OPENSSL_EXECUTABLE), arguments);
    // Any result but 0 ends the construction with what openssl printed as the exception's text.
    if (openssl.waitForExit() != 0) {
        throw std::runtime_error("openssl failed: " + openssl.output().toStdString());
    }
}

// `openssl req` making a new P-256 key and a certificate of two days for the subject.
QStringList newCertificate(const QString& subject, const std::string& keyFile,
                           const std::string& certificateFile) {
    // `-nodes` leaves the key unencrypted, so neither openssl nor the server that loads it asks
    // for a passphrase.
    return {QStringLiteral("req"),
            QStringLiteral("-x509"),
            QStringLiteral("-newkey"),
            QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"),
            QStringLiteral("-days"),
            QStringLiteral("2"),
            QStringLiteral("-subj"),
            QStringLiteral("/CN=") + subject,
            QStringLiteral("-keyout"),
            QString::fromStdString(keyFile),
            QStringLiteral("-out"),
            QString::fromStdString(certificateFile)};
}

}  // namespace

TestCertificate::TestCertificate(const std::string& hostName, Issuer issuer) {
    const QString name = QString::fromStdString(hostName);
    // A client checks an address against the certificate's IP entries, a name against its DNS
    // ones.
    const QString alternativeName =
        (QHostAddress().setAddress(name) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + name;
    QStringList arguments = newCertificate(name, keyFile(), certificateFile());
    arguments << QStringLiteral("-addext") << QStringLiteral("subjectAltName=") + alternativeName;
    if (issuer == Issuer::TestAuthority) {
        QStringList authority =
            newCertificate(QStringLiteral("Test Authority"), authorityKeyFile(), authorityFile());
        // A client that verifies the chain accepts a signer only if it is marked as an authority
        // and may sign certificates.
        authority << QStringLiteral("-addext")
                  << QStringLiteral("basicConstraints=critical,CA:TRUE")
                  << QStringLiteral("-addext") << QStringLiteral("keyUsage=critical,keyCertSign");
        // The authority has to exist first: the later run reads its certificate and key through
        // `-CA` and `-CAkey`.
        runOpenssl(authority);
        arguments << QStringLiteral("-addext")
                  << QStringLiteral("basicConstraints=critical,CA:FALSE") << QStringLiteral("-CA")
                  << QString::fromStdString(authorityFile()) << QStringLiteral("-CAkey")
                  << QString::fromStdString(authorityKeyFile());
    }
    runOpenssl(arguments);
}

std::string TestCertificate::certificateFile() const {
    return m_directory.filePath(QStringLiteral("certificate.pem")).toStdString();
}

std::string TestCertificate::keyFile() const {
    return m_directory.filePath(QStringLiteral("key.pem")).toStdString();
}

// The path is returned for a self-signed certificate too, but no file is made there.
std::string TestCertificate::authorityFile() const {
    return m_directory.filePath(QStringLiteral("authority.pem")).toStdString();
}

std::string TestCertificate::authorityKeyFile() const {
    return m_directory.filePath(QStringLiteral("authority-key.pem")).toStdString();
}
