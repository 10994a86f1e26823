/*
 * The static is built on the first call and lives until the program ends.
 */
#include "core/model/geo_country_rules.h"

const GeoCountryRules& GeoCountryRules::empty() {
    static const GeoCountryRules none;
    return none;
}
