#pragma once

#include <set>
#include <string>
#include <vector>

#include <QString>

#include "core/model/vpn.h"
#include "feature/add_server/import_counts.h"

class AppLocalizations;
class DisplayFormat;

// What the window says after an import: that the servers were added; when some of them need what
// this system's proxy core lacks, how many and why (they stay stored: the same list may serve
// other devices); and how many of its links were added, and, when some were not, how many and why.
struct ImportSuccess {
    // The added servers this core cannot run, and the features they lack.
    int coreRefused = 0;
    std::set<std::string> coreReasons;
    ImportCounts links;

    // Reads every added server's specification: pure work, fit for a worker thread, as an import
    // of many thousands takes a while.
    static ImportSuccess of(const std::vector<Vpn>& added, const RefusedLinks& notAdded);
    // The counts in the digits of `format`.
    QString message(const AppLocalizations& texts, const DisplayFormat& format) const;
};

// The lines, each after a line break, that count the links of an import or a refresh, whatever
// happened: "Links added: 2", and when some were not added "Links not added: 3 (1 too long; 2
// already added)".
QString countedLinks(const ImportCounts& counts, const AppLocalizations& texts,
                     const DisplayFormat& format);

// What the window says after a subscription's update: that it was updated, and the counted lines
// above in the digits of the interface language.
QString updateMessage(const ImportCounts& counts, const AppLocalizations& texts);
