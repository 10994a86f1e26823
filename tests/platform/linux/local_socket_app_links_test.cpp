#include "platform/linux/local_socket_app_links.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include "support/event_loop.h"

namespace {

QString serverName() {
    return QDir::tempPath() + QStringLiteral("/links-test-") +
           QString::number(QCoreApplication::applicationPid());
}

}  // namespace

// The link on the command line is the start link, given once; the program name never is one.
TEST(LocalSocketAppLinks, TakesTheStartLinkFromTheArguments) {
    const QStringList arguments{QStringLiteral("skn://config?url=a"), QStringLiteral("--x"),
                                QStringLiteral("SKN://login")};
    EXPECT_EQ(LocalSocketAppLinks::linkFromArguments(arguments), QStringLiteral("SKN://login"));
    EXPECT_EQ(LocalSocketAppLinks::linkFromArguments({QStringLiteral("skarnelio")}), std::nullopt);
    LocalSocketAppLinks links(serverName(), QStringLiteral("skn://login"));
    EXPECT_EQ(links.takeInitialLink(), QStringLiteral("skn://login"));
    EXPECT_EQ(links.takeInitialLink(), std::nullopt);
    EXPECT_TRUE(LocalSocketAppLinks::defaultServerName().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
}

// A second launch hands its link to the running instance, which delivers it; a second instance
// cannot listen beside the first, and without a first nobody takes the link.
TEST(LocalSocketAppLinks, SecondLaunchHandsItsLinkToTheRunningInstance) {
    const QString name = serverName();
    EXPECT_FALSE(LocalSocketAppLinks::forward(name, QStringLiteral("skn://login"), 200ms));

    LocalSocketAppLinks running(name, std::nullopt);
    ASSERT_TRUE(running.listen());
    LocalSocketAppLinks second(name, std::nullopt);
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(QFile::permissions(name) & QFile::WriteOwner);
    EXPECT_FALSE(QFile::permissions(name) & QFile::WriteOther);

    QSignalSpy received(&running, &AppLinks::linkReceived);
    // The forwarding side blocks while it waits; it runs in another thread like another process.
    const QString link = QStringLiteral("skn://config?url=vless%3A%2F%2Fa%2Bb");
    bool forwarded = false;
    std::unique_ptr<QThread> launch(
        QThread::create([&] { forwarded = LocalSocketAppLinks::forward(name, link); }));
    launch->start();
    ASSERT_TRUE(runUntil([&] { return received.count() == 1; }));
    launch->wait();
    EXPECT_TRUE(forwarded);
    EXPECT_EQ(received.at(0).at(0).toString(), link);
}

// A socket file left by a crashed instance does not keep the next one from listening.
TEST(LocalSocketAppLinks, ListensInPlaceOfAStaleSocket) {
    const QString name = serverName();
    {
        QFile stale(name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    LocalSocketAppLinks links(name, std::nullopt);
    EXPECT_TRUE(links.listen());
}
