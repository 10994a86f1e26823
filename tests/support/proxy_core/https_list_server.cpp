/*
 * The constructor loads the test certificate's files into the TLS configuration and starts
 * listening; from then on the test's event loop drives the server. A connection passes two
 * counters: m_handshakes when its TLS handshake starts and m_requests when a full request head has
 * been read. Between them, onEncrypted() takes over the decrypted socket, collects the head, and
 * sends the list.
 */
#include "support/proxy_core/https_list_server.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

QByteArray httpsListFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // Throwing here fails the construction at once, instead of leaving a server whose
        // handshakes fail for lack of a key.
        throw std::runtime_error("cannot read " + path);
    }
    return file.readAll();
}

}  // namespace

HttpsListServer::HttpsListServer(QByteArray list)
    : m_certificate("127.0.0.1", TestCertificate::Issuer::TestAuthority), m_list(std::move(list)) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(httpsListFile(m_certificate.keyFile()), QSsl::Ec));
    // The chain a provider's server sends: its own certificate and the authority's.
    configuration.setLocalCertificateChain(
        {QSslCertificate(httpsListFile(m_certificate.certificateFile())),
         QSslCertificate(httpsListFile(m_certificate.authorityFile()))});
    m_server.setSslConfiguration(configuration);
    // This signal comes before the client has judged the certificate, so a client that refuses it
    // is counted as well.
    QObject::connect(&m_server, &QSslServer::startedEncryptionHandshake, &m_server,
                     [this](QSslSocket*) { ++m_handshakes; });
    // QSslServer queues a connection here after its handshake has succeeded, so a refused one does
    // not reach onEncrypted().
    QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
            onEncrypted(socket);
        }
    });
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("the HTTPS list server cannot listen");
    }
}

QString HttpsListServer::url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpsListServer::onEncrypted(QSslSocket* socket) {
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The head may arrive in several pieces; the lambda shares this buffer between its calls and
    // frees it with the connection.
    auto head = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, head] {
        // Checked before the new bytes are added, so the reply goes out just once. If "GET /
        // HTTP/1.1\r\n" comes first and "\r\n" second, the second call answers; a third call finds
        // the blank line already there and returns.
        const bool answered = head->contains("\r\n\r\n");
        head->append(socket->readAll());
        if (answered || !head->contains("\r\n\r\n")) {
            return;
        }
        ++m_requests;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(m_list.size()) + "\r\nConnection: close\r\n\r\n" + m_list);
        socket->disconnectFromHost();
    });
}
