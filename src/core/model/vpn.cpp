/*
 * Passes the record work of Vpn on to the Stored helpers, which work from its field list.
 */
#include "core/model/vpn.h"

Vpn Vpn::fromJson(const Json& object) {
    return Stored::fromJson<Vpn>(object);
}

Json Vpn::toJson() const {
    return Stored::toJson(*this);
}

ColumnMap Vpn::toColumns() const {
    return Stored::toColumns(*this);
}

Vpn Vpn::copyWith(Changes changes) const {
    Vpn copy = *this;
    // Expands once for each listed field, so a new field needs no edit here.
    SKARNELIO_VPN_FIELDS(SKARNELIO_STORED_APPLY)
    return copy;
}

SpecificationMap Vpn::vpnSpecification() const {
    // Parsed anew on each call; keep the result when reading several entries.
    return SpecificationMap::fromJsonText(config);
}

std::string Vpn::toString() const {
    return Stored::toString(*this);
}

std::size_t std::hash<Vpn>::operator()(const Vpn& vpn) const noexcept {
    return Stored::hash(vpn);
}
