/*
 * Checks that reading the database provider throws until a container overrides it, and that the
 * overridden provider gives each reader the same database, which asks for its folder only when the
 * first statement runs.
 */
#include "core/repository/database_provider.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/provider/provider_container.h"
#include "core/repository/test_database.h"

TEST(DatabaseProvider, OnlyStartUpMakesItAndItOpensInTheSupportFolder) {
    ProviderContainer unconfigured;
    EXPECT_THROW(unconfigured.read(databaseProvider), UnimplementedError);

    QTemporaryDir home;
    const auto folder = std::filesystem::path(home.path().toStdString()) / "support";
    int asked = 0;
    ProviderContainer root;
    // The callback counts its calls, so `asked` dates the opening: 0 after both reads, 1 after the
    // first SELECT.
    root.overrideWith(databaseProvider, [&](ProviderContainer&) {
        return makeApplicationDatabase(
            [&] {
                ++asked;
                return folder;
            },
            std::string(testDatabaseKey));
    });
    auto db = root.read(databaseProvider);
    EXPECT_EQ(root.read(databaseProvider), db);
    EXPECT_EQ(asked, 0) << "nothing is opened before the first statement";
    EXPECT_EQ(selectInt(*db, "SELECT count(*) FROM domains"), 17);
    EXPECT_TRUE(std::filesystem::exists(folder / "skarnelio.sqlite"));
    EXPECT_EQ(asked, 1);
}
