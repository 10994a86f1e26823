/*
 * Wraps the build's version constants, turning the number into decimal text.
 */
#include "core/app/package_info.h"

#include "app_version.h"

PackageInfo PackageInfo::current() {
    return {std::string(AppVersion::version), std::to_string(AppVersion::buildNumber)};
}
