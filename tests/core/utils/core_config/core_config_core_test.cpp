#include <gtest/gtest.h>

#include "core_config_cases.h"
#include "support/proxy_core/v2ray_core.h"

// Every golden configuration goes to the proxy core the application runs. Those it cannot carry
// out must fail there with the reason the connection engine expects, so that the list of refused
// features stays true.
TEST(CoreConfigCore, TheCoreAcceptsWhatItSupportsAndRefusesTheRestByName) {
    for (const CoreConfigCase& testCase : coreConfigCases()) {
        const V2RayCore::CheckResult result = V2RayCore::check(buildConfiguration(testCase));
        if (testCase.coreSupport == CoreSupport::refused) {
            EXPECT_FALSE(result.accepted) << testCase.name;
            EXPECT_NE(result.output.find(testCase.coreRefusal), std::string::npos)
                << testCase.name << ": " << result.output;
        } else {
            EXPECT_TRUE(result.accepted) << testCase.name << ": " << result.output;
        }
    }
}
