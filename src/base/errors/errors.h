#pragma once

// The typed failures of the system. Operations throw one of these; the edges catch them, log them
// and show a localised message chosen by the kind.
//
// A message names keys, fields and operations, never values: values can be passwords, ids and keys,
// and error texts end up in logs and crash reports.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message) : std::runtime_error(message) {}
    // The kind's name as logs show it ("FormatError").
    virtual std::string_view kindName() const noexcept { return "AppError"; }
};

#define SKARNELIO_ERROR_KIND(Name, Base)                                      \
    class Name : public Base {                                                \
    public:                                                                   \
        using Base::Base;                                                     \
        std::string_view kindName() const noexcept override { return #Name; } \
    };

// Text that does not have the expected form (a link, base64, JSON, a date).
SKARNELIO_ERROR_KIND(FormatError, AppError)
// A number or index outside its allowed range.
SKARNELIO_ERROR_KIND(RangeError, AppError)
// An argument that is not acceptable for the operation (an unknown protocol name, say).
SKARNELIO_ERROR_KIND(ArgumentError, AppError)
// A value of another kind than expected (a JSON text where a number belongs).
SKARNELIO_ERROR_KIND(TypeError, AppError)
// An operation that is not allowed in the current state.
SKARNELIO_ERROR_KIND(StateError, AppError)
// Something that must be supplied before use, such as a provider that only start-up can make.
SKARNELIO_ERROR_KIND(UnimplementedError, AppError)
// A file that could not be written for want of room (the disk or the user's quota is full). A
// StateError as every other failed write, so callers that catch those still catch it.
SKARNELIO_ERROR_KIND(DiskFullError, StateError)

#undef SKARNELIO_ERROR_KIND

// A failure reported by the database engine, with its extended result code.
class DatabaseError : public AppError {
public:
    // SQLite's extended code for a violated UNIQUE constraint.
    static constexpr int uniqueConstraintCode = 2067;
    // SQLite's primary code for a write that found the disk full.
    static constexpr int diskFullCode = 13;

    DatabaseError(const std::string& message, int extendedCode)
        : AppError(message), m_extendedCode(extendedCode) {}
    std::string_view kindName() const noexcept override { return "DatabaseError"; }
    int extendedCode() const noexcept { return m_extendedCode; }
    bool isUniqueConstraint() const noexcept { return m_extendedCode == uniqueConstraintCode; }
    bool isDiskFull() const noexcept { return (m_extendedCode & 0xff) == diskFullCode; }

private:
    int m_extendedCode;
};

// A failure of an HTTP request. The kind decides what callers do (the import, for one, retries
// through the local proxy only after a connection time-out or a connection error).
class HttpError : public AppError {
public:
    enum class Kind {
        ConnectionTimeout,  // no connection within the connect time-out
        ReceiveTimeout,     // connected, but the reply did not arrive in time
        ConnectionError,    // refused, reset, unreachable, name not found, TLS failure
        BadResponse,        // a reply with a status the request does not accept
        Cancelled,          // given up by its caller (the owner of the request went)
        TooLarge,           // a reply body over the request's size cap
        Other,              // anything else (an unsupported scheme, a reply without a status)
    };

    HttpError(Kind kind, const std::string& message, std::optional<int> status = std::nullopt)
        : AppError(message), m_kind(kind), m_status(status) {}
    // The ConnectionError of a certificate that TLS refused for the host (signed by no authority
    // of the system, out of date, or of another name): the server answered, and its certificate
    // is the fault, so the user is told that and not that the address is unreachable.
    static HttpError untrustedCertificate(const std::string& message, std::string host) {
        HttpError error(Kind::ConnectionError, message);
        error.m_untrustedHost = std::move(host);
        return error;
    }
    std::string_view kindName() const noexcept override { return "HttpError"; }
    Kind kind() const noexcept { return m_kind; }
    // The HTTP status of a bad response.
    std::optional<int> status() const noexcept { return m_status; }
    // The host whose certificate TLS refused; nothing for every other failure. Kept out of the
    // message, which logs and crash reports carry.
    const std::optional<std::string>& untrustedHost() const noexcept { return m_untrustedHost; }

private:
    Kind m_kind;
    std::optional<int> m_status;
    std::optional<std::string> m_untrustedHost;
};

std::string_view toString(HttpError::Kind kind) noexcept;

// Whether the failure is a write that found the disk full: a DiskFullError, or a DatabaseError
// with the engine's disk-full code. A unique-key clash, for one, is not.
bool isDiskFull(const std::exception& error) noexcept;
bool isDiskFull(const std::exception_ptr& error) noexcept;

// "Kind: message" for any exception, as logs show it.
std::string describeError(const std::exception& error);
std::string describeError(const std::exception_ptr& error);
