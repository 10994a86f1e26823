#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/repository/dao/vpn_with_status.h"

class AppLocalizations;
class DisplayFormat;

// One result of a server list query, shared by the sections that show it, so that a rebuild on a
// keystroke copies no rows.
using ServerRows = std::shared_ptr<const std::vector<VpnWithStatus>>;

// What the servers tab shows, worked out from its three lists without a window. A list that is
// still loading is null.
struct ServersTabSections {
    struct Lists {
        ServerRows all;   // the reachable servers of others, at most allLimit
        ServerRows fast;  // the measured ones, at most fastLimit
        ServerRows own;   // the user's own, at most ownLimit
        // The server in use when it is the user's own (none or one row), which may be beyond
        // the own list's first rows.
        ServerRows ownInUse;
    };

    static constexpr std::int64_t allLimit = 1000;
    static constexpr std::int64_t fastLimit = 3;
    static constexpr std::int64_t ownLimit = 10;
    // Below this many servers in the whole list the other section offers a refresh instead.
    static constexpr std::size_t otherListMinimum = 4;

    // `searched`: a best-server search has run; `format` the language the names are shown in.
    static ServersTabSections build(Lists lists, const QString& search, bool searched,
                                    const DisplayFormat& format);

    // Whether a server is kept by the search: its country's name as `format` shows it or in
    // English, in any case, or its address as typed.
    static bool matches(const VpnWithStatus& row, const QString& search,
                        const DisplayFormat& format);

    // Neither list has a row yet: the tab waits for the server list to arrive.
    bool waiting = true;
    std::vector<const VpnWithStatus*> top;
    // "Last Checked: …" shows, only beside measured servers; how long ago the search ran the tab
    // says, as the clock moves.
    bool lastChecked = false;
    // The own list, and after it the server in use when it is one of the user's own that the
    // list does not reach, so that its row is always there to be marked.
    std::vector<const VpnWithStatus*> own;
    // The own list came full, so there may be more in the personal list.
    bool showMore = false;
    // The whole list is too short to be worth a search: only a refresh button.
    bool otherRefreshOnly = true;
    std::vector<const VpnWithStatus*> other;

    // "All VPN Servers (12)", the count in the digits of `format`.
    QString otherTitle(const AppLocalizations& texts, const DisplayFormat& format) const;

private:
    Lists m_lists;  // keeps the rows the sections point at
};
