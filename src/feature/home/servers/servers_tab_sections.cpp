/*
 * Turns the three server lists into the sections of the tab without copying a row. The build step
 * first takes ownership of the lists, then fills each section with pointers into them, so the
 * pointers hold as long as the sections object keeps its lists. The other section is filtered
 * through the search, while the top and own sections ignore it.
 */
#include "feature/home/servers/servers_tab_sections.h"

#include <algorithm>

#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace {

// A null list gives an empty result, and a count beyond the list is cut to its size: asking for 3
// of 2 rows gives 2.
std::vector<const VpnWithStatus*> pointersTo(const ServerRows& rows, std::size_t count) {
    std::vector<const VpnWithStatus*> result;
    if (!rows) {
        return result;
    }
    count = std::min(count, rows->size());
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        result.push_back(&(*rows)[i]);
    }
    return result;
}

bool hasRows(const ServerRows& rows) {
    return rows && !rows->empty();
}

}  // namespace

bool ServersTabSections::matches(const VpnWithStatus& row, const QString& search,
                                 const DisplayFormat& format) {
    if (search.isEmpty()) {
        return true;
    }
    // An English interface tests the name once; another language tries its own name first, then
    // the English one.
    const auto named = [&](const DisplayFormat& language) {
        return QString::fromStdString(row.vpn.countryName(language))
            .contains(search, Qt::CaseInsensitive);
    };
    return named(format) || (format.language() != "en" && named(DisplayFormat::of("en"))) ||
           QString::fromStdString(row.vpn.ip).contains(search, Qt::CaseSensitive);
}

ServersTabSections ServersTabSections::build(Lists lists, const QString& search, bool searched,
                                             const DisplayFormat& format) {
    ServersTabSections sections;
    sections.m_lists = std::move(lists);
    // Read the lists through this reference from here on, since the parameter has been moved from.
    const Lists& l = sections.m_lists;
    sections.waiting = !hasRows(l.all) && !hasRows(l.own);
    sections.top = hasRows(l.fast) ? pointersTo(l.fast, l.fast->size()) : pointersTo(l.all, 3);
    sections.lastChecked = searched && hasRows(l.fast);
    sections.own = pointersTo(l.own, l.own ? l.own->size() : 0);
    // Decided before the server in use may be added: 9 own rows plus that one make 10, yet this
    // stays false.
    sections.showMore = sections.own.size() >= static_cast<std::size_t>(ownLimit);
    if (hasRows(l.ownInUse) && hasRows(l.own)) {
        const VpnWithStatus& inUse = l.ownInUse->front();
        const bool listed =
            std::any_of(sections.own.begin(), sections.own.end(),
                        [&](const VpnWithStatus* row) { return row->vpn.id == inUse.vpn.id; });
        if (!listed) {
            sections.own.push_back(&inUse);
        }
    }
    // Counts the list before the search: 3 servers leave only the refresh, while 4 with no match
    // give an empty section.
    sections.otherRefreshOnly = !l.all || l.all->size() < otherListMinimum;
    if (!sections.otherRefreshOnly) {
        sections.other.reserve(l.all->size());
        for (const VpnWithStatus& row : *l.all) {
            if (matches(row, search, format)) {
                sections.other.push_back(&row);
            }
        }
    }
    return sections;
}

QString ServersTabSections::otherTitle(const AppLocalizations& texts,
                                       const DisplayFormat& format) const {
    return texts.otherServers() + QStringLiteral(" (") +
           format.isolated(format.number(static_cast<double>(other.size()))) + QStringLiteral(")");
}
