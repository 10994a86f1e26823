#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "core_config_cases.h"

// Set SKARNELIO_WRITE_GOLDEN=1 to write the golden files from the current builder; review the
// difference before committing it.
TEST(CoreConfigGolden, EveryCaseMatchesItsGoldenFile) {
    const bool write = std::getenv("SKARNELIO_WRITE_GOLDEN") != nullptr;
    for (const CoreConfigCase& testCase : coreConfigCases()) {
        const std::string built = buildConfiguration(testCase);
        if (write) {
            std::ofstream(goldenPath(testCase)) << Json::parse(built).dump(2) << '\n';
            continue;
        }
        EXPECT_EQ(built, readGolden(testCase)) << testCase.name;
    }
}
