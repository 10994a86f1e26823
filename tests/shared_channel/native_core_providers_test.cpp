/*
 * Checks that the providers built on the core wait for its start and then follow it. The container
 * supplies one access object to both the core and the test's server, so their tokens agree, and
 * the core's folder is where the shared file is looked for.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/core_host/core_socket_server.h"
#include "platform/core_host/loopback_ports.h"
#include "platform/fake/fake_vpn_channel.h"
#include "shared_channel/native_core_providers.h"
#include "support/event_loop.h"

namespace {

TEST(NativeCoreProvidersTest, TheClientAndTheSharedFileFollowTheStartedCore) {
    QTemporaryDir directory;
    LoopbackPorts ports;
    const int port = ports.take().value();
    ProviderContainer container;
    FakeVpnChannel channel;
    const auto access = container.read(coreAccessProvider);
    container.overrideWith(nativeAppCoreProvider, [&](ProviderContainer& c) {
        return std::make_shared<NativeAppCore>(NativeAppCore::Dependencies{
            .channel = channel,
            .access = *c.read(coreAccessProvider),
            .directory = directory.path().toStdString(),
            .findFreePort = [port] { return std::optional(port); },
        });
    });
    // Before initialize() there is no port to connect to. This failed read must not stick, since
    // the same provider is read again below.
    EXPECT_THROW(container.read(webSocketProvider), StateError);

    runTask(container.read(nativeAppCoreProvider)->initialize("production"));
    CoreSocketServer server(access->token);
    QString error;
    ASSERT_TRUE(server.listen(port, &error));
    const auto client = container.read(webSocketProvider);
    EXPECT_TRUE(runUntil([&] { return server.hasClients(); }));
    // A second read gives the same client, not a second connection.
    EXPECT_EQ(container.read(webSocketProvider), client);

    const auto storage = container.read(sharedStorageNotifierProvider);
    ASSERT_TRUE(runUntil([&] { return storage->state().hasValue(); }));
    // The temporary folder holds no shared file, so the store loads empty.
    EXPECT_TRUE(storage->state().value()->values().empty());
}

}  // namespace
