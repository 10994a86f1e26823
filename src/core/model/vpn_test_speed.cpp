/*
 * Hands the record to the shared Stored helpers for JSON, columns, text and hash; only copyWith
 * expands the header's field list here, over a full copy.
 */
#include "core/model/vpn_test_speed.h"

Json VpnTestSpeed::toJson() const {
    return Stored::toJson(*this);
}

ColumnMap VpnTestSpeed::toColumns() const {
    return Stored::toColumns(*this);
}

VpnTestSpeed VpnTestSpeed::copyWith(Changes changes) const {
    VpnTestSpeed copy = *this;
    SKARNELIO_VPN_TEST_SPEED_FIELDS(SKARNELIO_STORED_APPLY)
    return copy;
}

std::string VpnTestSpeed::toString() const {
    return Stored::toString(*this);
}

std::size_t std::hash<VpnTestSpeed>::operator()(const VpnTestSpeed& test) const noexcept {
    return Stored::hash(test);
}
