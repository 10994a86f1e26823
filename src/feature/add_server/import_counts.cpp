/*
 * Adds up the counts of several runs, field by field.
 */
#include "feature/add_server/import_counts.h"

ImportCounts& ImportCounts::operator+=(const ImportCounts& other) {
    added += other.added;
    notAdded += other.notAdded;
    return *this;
}
