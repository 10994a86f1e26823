/*
 * Copies, prints and hashes the state as a plain value. A new field has to be added to Changes and
 * to the three functions here, or it is lost in one of them.
 */
#include "feature/add_server/add_server_state.h"

#include "core/model/record_text.h"
#include "core/model/value_hash.h"

AddServerState AddServerState::copyWith(Changes c) const {
    AddServerState copy = *this;
    // A change that was not given leaves the copied field alone; for loading, "no change" and "set
    // to unset" are therefore different things.
    std::move(c.url).applyTo(copy.url);
    std::move(c.isPublic).applyTo(copy.isPublic);
    std::move(c.isQRCode).applyTo(copy.isQRCode);
    std::move(c.loading).applyTo(copy.loading);
    std::move(c.ipLookUpError).applyTo(copy.ipLookUpError);
    std::move(c.httpRequestError).applyTo(copy.httpRequestError);
    return copy;
}

std::string AddServerState::toString() const {
    return RecordText("AddServerState")
        .hidden("url", url)
        .field("isPublic", isPublic)
        .field("isQRCode", isQRCode)
        .field("loading", loading)
        .field("ipLookUpError", ipLookUpError)
        .field("httpRequestError", httpRequestError)
        .str();
}

std::size_t std::hash<AddServerState>::operator()(const AddServerState& s) const noexcept {
    // Covers the same fields as the defaulted comparison, so equal states hash alike.
    return hashFields<AddServerState>(s.url, s.isPublic, s.isQRCode, s.loading, s.ipLookUpError,
                                      s.httpRequestError);
}
