/*
 * Passes the record work of VpnStatus on to the Stored helpers, which follow its field list.
 */
#include "core/model/vpn_status.h"

VpnStatus VpnStatus::fromJson(const Json& object) {
    return Stored::fromJson<VpnStatus>(object);
}

Json VpnStatus::toJson() const {
    return Stored::toJson(*this);
}

ColumnMap VpnStatus::toColumns() const {
    return Stored::toColumns(*this);
}

VpnStatus VpnStatus::copyWith(Changes changes) const {
    VpnStatus copy = *this;
    // Works on the local copy, so this status stays unchanged; the expansion covers each listed
    // field.
    SKARNELIO_VPN_STATUS_FIELDS(SKARNELIO_STORED_APPLY)
    return copy;
}

std::string VpnStatus::toString() const {
    return Stored::toString(*this);
}

std::size_t std::hash<VpnStatus>::operator()(const VpnStatus& status) const noexcept {
    return Stored::hash(status);
}
