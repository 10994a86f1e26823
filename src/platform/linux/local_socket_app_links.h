#pragma once

#include <chrono>
#include <optional>

#include <QLocalServer>
#include <QString>
#include <QStringList>

#include "core/deeplink/app_links.h"

// The application's links on Linux. The desktop entry installed with the application registers it
// as the handler of "skn" links, so the desktop starts it with the link as an argument. The first
// instance listens on a local socket in the user's runtime folder (reachable by the user only); a
// second launch hands its link to it through that socket and ends.
class LocalSocketAppLinks final : public AppLinks {
    Q_OBJECT

public:
    // The socket of this user.
    static QString defaultServerName();
    // The first argument that is a link of the scheme, if any.
    static std::optional<QString> linkFromArguments(const QStringList& arguments);
    // Hands `link` to the instance listening at `serverName`; false when none took it.
    static bool forward(const QString& serverName, const QString& link,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

    LocalSocketAppLinks(QString serverName, std::optional<QString> initialLink);

    // Starts listening; false when another instance listens there already.
    bool listen();

    std::optional<QString> takeInitialLink() override;

private:
    void onNewConnection();

    QString m_serverName;
    std::optional<QString> m_initialLink;
    QLocalServer m_server;
};
