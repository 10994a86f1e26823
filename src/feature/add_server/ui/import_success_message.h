#pragma once

#include <vector>

#include <QString>

#include "core/model/vpn.h"

class AppLocalizations;
class DisplayFormat;

// What the window says after an import: that the servers were added and, when some of them need
// what this system's proxy core lacks, how many and why (they stay stored: the same list may
// serve other devices).
// The count in the digits of `format`.
QString importSuccessMessage(const std::vector<Vpn>& added, const AppLocalizations& texts,
                             const DisplayFormat& format);
