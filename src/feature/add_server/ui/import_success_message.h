#pragma once

#include <set>
#include <string>
#include <vector>

#include <QString>

#include "core/model/vpn.h"
#include "feature/add_server/refused_links.h"

class AppLocalizations;
class DisplayFormat;

// What the window says after an import: that the servers were added; when some of them need what
// this system's proxy core lacks, how many and why (they stay stored: the same list may serve
// other devices); and when links of it were not added, how many and why.
struct ImportSuccess {
    // The added servers this core cannot run, and the features they lack.
    int coreRefused = 0;
    std::set<std::string> coreReasons;
    RefusedLinks notAdded;

    // Reads every added server's specification: pure work, fit for a worker thread, as an import
    // of many thousands takes a while.
    static ImportSuccess of(const std::vector<Vpn>& added, const RefusedLinks& notAdded);
    // The counts in the digits of `format`.
    QString message(const AppLocalizations& texts, const DisplayFormat& format) const;
};
