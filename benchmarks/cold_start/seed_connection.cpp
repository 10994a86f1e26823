// Prepares a fresh application-support folder for scripts/measure-connected-cpu: one SOCKS server
// on 127.0.0.1 at the port, stored and made the current server, the given address as the only
// check site (a local page, so that the test before the connection passes without the Internet),
// proxy mode, and both tutorials marked shown, so that a press of the start button connects:
//
//   seed_connection <application-support folder> <socks port> <check-site URL> [share link]
//
// With a share link (vmess://, vless://, ...) the server is the link's instead of the SOCKS one.
#include <cstdio>
#include <filesystem>
#include <string>

#include <QCoreApplication>

#include "build_settings.h"
#include "core/model/domain.h"
#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences.h"
#include "core/utils/share_link/vpn_config.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: seed_connection <folder> <socks port> <check-site URL> [link]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string port = argv[2];
    const std::string checkSite = argv[3];
    std::filesystem::create_directories(folder);
    Database database(Database::Options{
        .locateFile = [folder] { return folder / std::string(Database::fileName); },
        .key = std::string(BuildSettings::databaseKey)});
    const std::string id = "00000000-0000-4000-8000-000000000001";
    Vpn server{.ip = "127.0.0.1",
               .port = std::stoll(port),
               .country = "de",
               .config = R"({"protocol":"socks","address":"127.0.0.1","port":")" + port + "\"}",
               .id = id,
               .owner = std::string("measurement"),
               .remark = std::string("local SOCKS server"),
               .protocol = VPNProtocol::socks,
               .isPublic = false};
    if (argc == 5) {
        const VpnConfig link = VpnConfig::parse(argv[4]);
        server.ip = link.address();
        server.port = std::stoll(link.port());
        server.config = link.vpnSpecificationString();
        server.protocol = link.protocol();
        server.remark = link.remark().value_or("local server");
    }
    database.vpnDao().upsert(server);
    database.execute("DELETE FROM \"domains\"", {}, {"domains"});
    database.domainDao().upsert(Domain{.domainName = checkSite, .preliminary = true});

    const auto preferences =
        SharedPreferences::open(SharedPreferences::filePathIn(QString::fromStdString(folder)));
    preferences->setString(PreferenceKeys::currentVpnId, id);
    preferences->setBool(PreferenceKeys::firstTutorialShown, true);
    preferences->setBool(PreferenceKeys::secondTutorialShown, true);
    std::printf("server %s on port %lld in %s\n", id.c_str(), static_cast<long long>(server.port),
                folder.c_str());
    return 0;
}
