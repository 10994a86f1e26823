/*
 * JSON, columns, text and hash come from the Stored templates, which walk the field list. copyWith
 * is written out by hand because Changes covers only some of the fields.
 */
#include "core/model/subscription.h"

#include <utility>

namespace Model {

Json Subscription::toJson() const {
    return Stored::toJson(*this);
}

ColumnMap Subscription::toColumns() const {
    return Stored::toColumns(*this);
}

Subscription Subscription::copyWith(Changes c) const {
    // Starting from a full copy carries over createDate, updateDate and deletionDate, which
    // Changes cannot set.
    Subscription copy = *this;
    std::move(c.url).applyTo(copy.url);
    std::move(c.remark).applyTo(copy.remark);
    std::move(c.id).applyTo(copy.id);
    std::move(c.manuallyUpdate).applyTo(copy.manuallyUpdate);
    std::move(c.automaticallyUpdate).applyTo(copy.automaticallyUpdate);
    std::move(c.isSpeedChecked).applyTo(copy.isSpeedChecked);
    std::move(c.lastSyncDate).applyTo(copy.lastSyncDate);
    return copy;
}

std::string Subscription::toString() const {
    return Stored::toString(*this);
}

}  // namespace Model

std::size_t std::hash<Model::Subscription>::operator()(
    const Model::Subscription& subscription) const noexcept {
    return Stored::hash(subscription);
}
