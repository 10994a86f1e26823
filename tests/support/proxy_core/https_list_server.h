#pragma once

#include <QByteArray>
#include <QSslServer>
#include <QString>

#include "support/proxy_core/test_certificate.h"

// An HTTPS server on 127.0.0.1 and a free port, whose certificate for 127.0.0.1 a test authority
// signed: one that no system trusts, as a provider's own. Every request over a finished
// handshake gets the list in a 200 reply, and the connection closes. It counts the handshakes
// that began and the requests it read, so that a test tells a refused certificate (a handshake,
// no request) from a server never reached.
class HttpsListServer final {
public:
    explicit HttpsListServer(QByteArray list);
    HttpsListServer(const HttpsListServer&) = delete;
    HttpsListServer& operator=(const HttpsListServer&) = delete;

    quint16 port() const { return m_server.serverPort(); }
    // "https://127.0.0.1:PORT" followed by the path (which starts with "/").
    QString url(const QString& path) const;
    const TestCertificate& certificate() const { return m_certificate; }
    int handshakes() const { return m_handshakes; }
    int requests() const { return m_requests; }

private:
    void onEncrypted(QSslSocket* socket);

    TestCertificate m_certificate;
    QSslServer m_server;
    QByteArray m_list;
    int m_handshakes = 0;
    int m_requests = 0;
};
