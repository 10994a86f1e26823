/*
 * Tells by rethrowing and catching, so types derived from HttpError count as well.
 */
#include "base/errors/network_failure.h"

#include "base/errors/errors.h"

bool isNetworkFailure(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError&) {
        return true;
    } catch (...) {
        return false;
    }
}
