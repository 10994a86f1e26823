#pragma once

#include <QString>

#include "core/model/rule_type.h"
#include "core/repository/dao/geo_dat_lite.h"

class AppLocalizations;
class DisplayFormat;

// How a geo entry and a country rule are named and pictured on the rule screens.
namespace GeoEntryLabels {

// "IR (Iran)", or the code alone without a remark. A country's remark as the geo file's import
// wrote it (its English name) shows as the country's name in the language of `format`; a remark
// the user wrote shows as written.
QString label(const GeoDatLite& entry, const DisplayFormat& format);
// The site picture for a geosite entry; for a geoip entry the country's flag when the code has
// two letters and a flag picture, else the address picture.
QString icon(const GeoDatLite& entry);
// "Block", "Bypass" or "Proxy" for the plain and the country kinds alike.
QString ruleTypeLabel(RuleType type, const AppLocalizations& texts);
QString geoTypeLabel(GeoType type, const AppLocalizations& texts);

}  // namespace GeoEntryLabels
