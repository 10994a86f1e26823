#include "platform/linux/local_socket_app_links.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include "support/event_loop.h"

namespace {

QString serverName() {
    return QDir::tempPath() + QStringLiteral("/links-test-") +
           QString::number(QCoreApplication::applicationPid());
}

QStringList launchArguments(std::optional<QString> link = std::nullopt) {
    QStringList arguments{QStringLiteral("skarnelio")};
    if (link) {
        arguments << *link;
    }
    return arguments;
}

// A later launch claims in another thread, which blocks while it waits as another process would;
// true when it handed its request over and would end.
bool launchLater(const QString& name, std::optional<QString> link) {
    bool handedOver = false;
    std::unique_ptr<QThread> launch(QThread::create(
        [&] { handedOver = LocalSocketAppLinks::claim(name, launchArguments(link)) == nullptr; }));
    launch->start();
    EXPECT_TRUE(runUntil([&] { return launch->isFinished(); }));
    launch->wait();
    return handedOver;
}

}  // namespace

// The link on the command line is the start link, given once; the program name never is one.
TEST(LocalSocketAppLinks, TakesTheStartLinkFromTheArguments) {
    const QStringList arguments{QStringLiteral("skn://config?url=a"), QStringLiteral("--x"),
                                QStringLiteral("SKN://login")};
    EXPECT_EQ(LocalSocketAppLinks::linkFromArguments(arguments), QStringLiteral("SKN://login"));
    EXPECT_EQ(LocalSocketAppLinks::linkFromArguments({QStringLiteral("skarnelio")}), std::nullopt);
    const auto links = LocalSocketAppLinks::claim(serverName(), arguments);
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->takeInitialLink(), QStringLiteral("SKN://login"));
    EXPECT_EQ(links->takeInitialLink(), std::nullopt);
    EXPECT_TRUE(LocalSocketAppLinks::defaultServerName().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
}

// A later launch hands its link to the running instance, which delivers it and asks for its
// window; a launch without a link only asks for the window. Without a first nobody takes a link.
TEST(LocalSocketAppLinks, ALaterLaunchHandsItsRequestToTheRunningInstance) {
    const QString name = serverName();
    EXPECT_FALSE(LocalSocketAppLinks::forward(name, QStringLiteral("skn://login"), 200ms));

    const auto running = LocalSocketAppLinks::claim(name, launchArguments());
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(QFile::permissions(name) & QFile::WriteOwner);
    EXPECT_FALSE(QFile::permissions(name) & QFile::WriteOther);
    QSignalSpy received(running.get(), &AppLinks::linkReceived);
    QSignalSpy activations(running.get(), &AppLinks::activationRequested);

    const QString link = QStringLiteral("skn://config?url=vless%3A%2F%2Fa%2Bb");
    EXPECT_TRUE(launchLater(name, link));
    ASSERT_TRUE(runUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toString(), link);
    EXPECT_EQ(activations.count(), 1);

    EXPECT_TRUE(launchLater(name, std::nullopt));
    ASSERT_TRUE(runUntil([&] { return activations.count() == 2; }));
    EXPECT_EQ(received.count(), 1);
}

// The lock and the socket file of an instance that crashed (its process is gone) are taken over
// by the next one, which later launches then reach.
TEST(LocalSocketAppLinks, TheNextInstanceTakesOverWhatACrashedOneLeft) {
    const QString name = serverName();
    const QString lockPath = name + QStringLiteral(".lock");
    // A lock as the crashed instance wrote it: this process's own, naming a process that ended.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QByteArray lockContent;
    {
        QLockFile own(lockPath);
        ASSERT_TRUE(own.tryLock(0));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        lockContent = file.readAll();
    }
    const qsizetype firstLineEnd = lockContent.indexOf('\n');
    ASSERT_GT(firstLineEnd, 0);
    lockContent.replace(0, firstLineEnd, QByteArray::number(deadPid));
    for (const auto& [path, content] : {std::pair{lockPath, lockContent}, {name, QByteArray()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    const auto links = LocalSocketAppLinks::claim(name, launchArguments());
    ASSERT_NE(links, nullptr);
    QSignalSpy activations(links.get(), &AppLinks::activationRequested);
    EXPECT_TRUE(launchLater(name, std::nullopt));
    EXPECT_TRUE(runUntil([&] { return activations.count() == 1; }));
}
