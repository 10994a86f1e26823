// Stores servers in the database of an application-support folder, as the free server list would,
// so that scripts/measure-cold-start can time a start with a full list:
//
//   seed_servers <application-support folder> <count>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "build_settings.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: seed_servers <application-support folder> <count>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::stoi(argv[2]);
    std::filesystem::create_directories(folder);
    // The file name and the key come from the shared constants, so code that opens a Database with
    // the same constants can read the result.
    Database database(Database::Options{
        .locateFile = [folder] { return folder / std::string(Database::fileName); },
        .key = std::string(BuildSettings::databaseKey)});
    const char* const countries[] = {"de", "nl", "fr", "us", "jp", "sg", "gb", "ca", "se", "fi"};
    std::vector<Vpn> rows;
    for (int i = 0; i < count; ++i) {
        const std::string ip = "10." + std::to_string(i / 65536) + "." +
                               std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        // Every field follows from i alone, so runs with the same count build the same rows.
        // Adding i to a twelve-digit number keeps the last group of the id at the twelve digits a
        // UUID needs, for any int. Creation times lie one second apart, and countries repeat every
        // ten rows: row 12 gets "fr", as row 2 does.
        rows.push_back(
            Vpn{.ip = ip,
                .port = 443,
                .country = countries[i % 10],
                .config =
                    R"({"protocol":"vless","address":")" + ip +
                    R"(","port":"443","id":"5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20","ps":"server )" +
                    std::to_string(i) + "\"}",
                .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000 + i),
                .url = "vless://5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20@" + ip + ":443",
                .id = "00000000-0000-4000-8000-" + std::to_string(100'000'000'000 + i),
                .owner = "free-list",
                .remark = "server " + std::to_string(i),
                .protocol = VPNProtocol::vless});
    }
    database.vpnDao().insertAll(rows);
    std::printf("%d servers in %s\n", count, folder.c_str());
    return 0;
}
