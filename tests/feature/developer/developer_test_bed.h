#pragma once

#include <memory>
#include <string>

#include <QTemporaryDir>

#include "base/provider/provider_container.h"
#include "core/app/config.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/test_database.h"
#include "feature/developer/debug_overlay_actions.h"
#include "platform/fake/fake_vpn_channel.h"
#include "platform/fake/recording_process_killer.h"
#include "support/recording_messenger.h"

// What the developer page reads, over a database and preferences of the test's own: the client
// "me" on device "device-1", version 2.0.0, a recording channel, killer and messenger, and the
// support folder of the test tunnel's file.
struct DeveloperTestBed {
    DeveloperTestBed();

    DebugOverlayActions actions() {
        return DebugOverlayActions(container, database.clock, folder());
    }
    QString folder() const { return m_folder.path(); }
    void writeTunnelFile(const std::string& json) const;
    // A server row of the owner, shared or not, with a status row.
    void addServer(const std::string& id, const char* owner, bool isPublic);

    TestDatabase database;
    std::shared_ptr<SharedPreferences> store;
    std::shared_ptr<FakeVpnChannel> channel = std::make_shared<FakeVpnChannel>();
    std::shared_ptr<RecordingProcessKiller> killer = std::make_shared<RecordingProcessKiller>();
    std::shared_ptr<RecordingMessenger> messenger = std::make_shared<RecordingMessenger>();
    ProviderContainer container;

private:
    QTemporaryDir m_folder;
    int m_servers = 0;
};
