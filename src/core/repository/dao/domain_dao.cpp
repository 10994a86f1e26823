/*
 * Offers three live lists over one table that differ only in their filter and order. The full list
 * has no status condition, so inactive sites appear in it but in neither of the others.
 */
#include "core/repository/dao/domain_dao.h"

LiveQuery<std::vector<Domain>> DomainDao::watchDomains() {
    return watchList("SELECT * FROM \"domains\" ORDER BY \"preliminary\" DESC, \"domain_name\" ASC",
                     {});
}

LiveQuery<std::vector<Domain>> DomainDao::watchActiveNonPreliminaryUrls() {
    return watchList(
        "SELECT * FROM \"domains\" WHERE \"status\" = 1 AND \"preliminary\" = 0 "
        "ORDER BY \"domain_name\" ASC",
        {});
}

LiveQuery<std::vector<Domain>> DomainDao::watchPreliminaryUrls() {
    return watchList(
        "SELECT * FROM \"domains\" WHERE \"status\" = 1 AND \"preliminary\" = 1 "
        "ORDER BY \"domain_name\" ASC",
        {});
}
