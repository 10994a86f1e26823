/*
 * Builds the surroundings of the developer tests: the constructor replaces the container's
 * providers with the bed's own config, database, preferences and fakes, and the helpers add
 * servers and the tunnel file. The overrides are in place before a test can ask for actions, which
 * get the same container, clock and folder.
 */
#include "feature/developer/developer_test_bed.h"

#include <QDir>
#include <QFile>

#include "core/app/package_info.h"
#include "core/model/vpn.h"
#include "core/model/vpn_status.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/database_provider.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/system/process_killer.h"
#include "platform/fake/fake_data_protection.h"
#include "shared_channel/native_core_providers.h"

DeveloperTestBed::DeveloperTestBed()
    : store(
          SharedPreferences::open(QDir(QDir::homePath()).filePath(QStringLiteral("prefs.json")))) {
    Config config;
    config.clientId = "me";
    config.deviceId = "device-1";
    container.overrideWithValue(configProvider, std::make_shared<Config>(config));
    // The database is a member of the bed and only lent to the container, so the deleter does
    // nothing; a normal one would delete a member. The container is declared later and so is
    // destroyed first.
    container.overrideWithValue(databaseProvider,
                                std::shared_ptr<Database>(&database.db(), [](Database*) {}));
    container.overrideWithValue(sharedPreferencesProvider, store);
    container.overrideWithValue<DataProtection>(dataProtectionProvider,
                                                std::make_shared<FakeDataProtection>());
    // This version appears in the preference key "installationDate_2.0.0" that the date tests
    // read.
    container.overrideWithValue(packageInfoProvider,
                                std::make_shared<PackageInfo>(PackageInfo{"2.0.0", "7"}));
    container.overrideWithValue<VpnChannel>(vpnChannelProvider, channel);
    container.overrideWithValue<ProcessKiller>(processKillerProvider, killer);
    container.read(scaffoldMessengerKeyProvider)->attach(*messenger);
}

// Writes into the folder that actions() hands on. A second call replaces the earlier content,
// which lets a test go from a full file to an incomplete one.
void DeveloperTestBed::writeTunnelFile(const std::string& json) const {
    QFile file(QDir(folder()).filePath(QStringLiteral("developer_tunnel.json")));
    file.open(QIODevice::WriteOnly);
    file.write(json.data(), static_cast<qint64>(json.size()));
}

// The counter gives each server a port of its own: 1000, 1001 and so on. A null owner becomes an
// empty optional, because a std::string must not be built from a null pointer.
void DeveloperTestBed::addServer(const std::string& id, const char* owner, bool isPublic) {
    database->vpnDao().upsert(Vpn{.ip = "198.51.100.1",
                                  .port = 1000 + m_servers++,
                                  .country = "DE",
                                  .config = "{}",
                                  .id = id,
                                  .owner = owner ? std::optional<std::string>(owner) : std::nullopt,
                                  .isPublic = isPublic});
    // Shares the server's id, so tests can tell whether deleting servers also removes their
    // statuses.
    database->vpnStatusDao().upsert(VpnStatus{.speed = 1, .status = true, .id = id});
}
