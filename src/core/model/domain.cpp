/*
 * Hands the whole record to the Stored helpers for every conversion and the hash, with the field
 * list in the header as their common source.
 */
#include "core/model/domain.h"

Json Domain::toJson() const {
    return Stored::toJson(*this);
}

ColumnMap Domain::toColumns() const {
    return Stored::toColumns(*this);
}

std::string Domain::toString() const {
    return Stored::toString(*this);
}

std::size_t std::hash<Domain>::operator()(const Domain& domain) const noexcept {
    return Stored::hash(domain);
}
