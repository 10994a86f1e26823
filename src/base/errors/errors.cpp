/*
 * Sorts and describes failures by their dynamic type. The overloads for an exception_ptr rethrow
 * it to reach the exception, then use the overload for a reference. What does not derive from
 * std::exception counts as no full disk and reads as an unknown error.
 */
#include "base/errors/errors.h"

std::string_view toString(HttpError::Kind kind) noexcept {
    switch (kind) {
        case HttpError::Kind::ConnectionTimeout:
            return "connectionTimeout";
        case HttpError::Kind::ReceiveTimeout:
            return "receiveTimeout";
        case HttpError::Kind::ConnectionError:
            return "connectionError";
        case HttpError::Kind::BadResponse:
            return "badResponse";
        case HttpError::Kind::Cancelled:
            return "cancelled";
        case HttpError::Kind::TooLarge:
            return "tooLarge";
        case HttpError::Kind::Other:
            return "other";
    }
    // Reached only by a value outside the enumeration.
    return "other";
}

bool isDiskFull(const std::exception& error) noexcept {
    if (dynamic_cast<const DiskFullError*>(&error)) {
        return true;
    }
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    // The low byte decides: extended code 269 (256 + 13) counts as full, 2067 (2048 + 19) does
    // not.
    return database && database->isDiskFull();
}

bool isDiskFull(const std::exception_ptr& error) noexcept {
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isDiskFull(e);
    } catch (...) {
        return false;
    }
}

std::string describeError(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error)) {
        return std::string(app->kindName()) + ": " + app->what();
    }
    return error.what();
}

std::string describeError(const std::exception_ptr& error) {
    if (!error) {
        return "no error";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return "unknown error";
    }
}
