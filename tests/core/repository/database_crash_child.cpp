// Opens the database named on the command line and writes rows in one batch, reporting on
// standard output when it starts and when it has committed. The crash-safety test kills it on the
// way.
#include <QCoreApplication>
#include <iostream>

#include "core/repository/crash_rows.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: database_crash_child <file> <key> <rows>\n";
        return 2;
    }
    Database db(
        {.locateFile = [file = std::filesystem::path(argv[1])] { return file; }, .key = argv[2]});
    const auto rows = crashRows(std::stoi(argv[3]));
    db.select("SELECT count(*) FROM vpns", {}, [](const SqliteStatement&) {});
    std::cout << "inserting" << std::endl;
    db.vpnDao().insertAll(rows);
    std::cout << "done" << std::endl;
    return 0;
}
