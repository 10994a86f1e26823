#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include "core/deeplink/app_links.h"

// The application's links on Linux, and the guard that keeps one instance per user. The desktop
// entry installed with the application registers it as the handler of "skn" links, so the desktop
// starts it with the link as an argument.
//
// The first instance holds a lock file beside its local socket in the user's runtime folder
// (reachable by the user only) and listens there. A later launch finds the lock held and hands the
// running instance one request through the socket, its link or, without one, the wish to see the
// window, and ends. A lock left by an instance that crashed names a process that no longer runs,
// and the next instance takes it over together with the socket file.
class LocalSocketAppLinks final : public AppLinks {
    Q_OBJECT

public:
    // What a launch without a link asks of the running instance.
    static constexpr const char* activationRequest = "activate";

    // The socket of this user.
    static QString defaultServerName();
    // The first argument that is a link of the scheme, if any.
    static std::optional<QString> linkFromArguments(const QStringList& arguments);

    // Makes this process the instance at `serverName`, listening for later launches, with the
    // link of `arguments` as its start link. When another instance holds it, hands that instance
    // this launch's request and gives null: this launch should end. Throws StateError when the
    // lock cannot be taken, or when its holder does not take the request within `timeout`.
    static std::unique_ptr<LocalSocketAppLinks> claim(
        const QString& serverName, const QStringList& arguments,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

    // Hands one request to the instance listening at `serverName`; false when none took it.
    static bool forward(const QString& serverName, const QString& request,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

    ~LocalSocketAppLinks() override;
    Q_DISABLE_COPY_MOVE(LocalSocketAppLinks)

    std::optional<QString> takeInitialLink() override;

private:
    LocalSocketAppLinks(QString serverName, std::optional<QString> initialLink,
                        std::unique_ptr<QLockFile> lock);

    void listen();
    void onNewConnection();
    void onRequest(const QString& request);

    QString m_serverName;
    std::optional<QString> m_initialLink;
    std::unique_ptr<QLockFile> m_lock;
    // After the lock, so that it closes (and removes its socket file) before the lock goes.
    QLocalServer m_server;
};
