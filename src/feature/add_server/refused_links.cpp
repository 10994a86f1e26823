/*
 * Sorts the failures of one import into the four counters, one link at a time, and adds up
 * counters from separate tallies.
 */
#include "feature/add_server/refused_links.h"

#include "base/errors/errors.h"
#include "core/utils/share_link/input_limits.h"

// The order of the tests decides: a DatabaseError is settled by its unique-key check alone, and
// whatever no test recognises counts as notValid.
void RefusedLinks::count(const std::exception& failure) {
    if (const auto* database = dynamic_cast<const DatabaseError*>(&failure)) {
        ++(database->isUniqueConstraint() ? alreadyAdded : notStored);
    } else if (isDiskFull(failure)) {
        ++notStored;
    } else if (dynamic_cast<const InputLimits::TooLongError*>(&failure) != nullptr) {
        ++tooLong;
    } else {
        ++notValid;
    }
}

RefusedLinks& RefusedLinks::operator+=(const RefusedLinks& other) {
    tooLong += other.tooLong;
    notValid += other.notValid;
    alreadyAdded += other.alreadyAdded;
    notStored += other.notStored;
    return *this;
}
