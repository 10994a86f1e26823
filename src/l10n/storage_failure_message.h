#pragma once

#include <exception>
#include <optional>

#include <QString>

class AppLocalizations;

// What the user is told of a write that failed for want of storage, in the language of `texts`:
// that the disk is full (a DiskFullError, or the database's disk-full code), or that the database
// could not be written (any other DatabaseError). Nothing for a failure of another kind, which the
// caller words itself; a unique-key clash is a DatabaseError too, so a caller that tells it apart
// asks first.
std::optional<QString> storageFailureMessage(const std::exception& failure,
                                             const AppLocalizations& texts);
std::optional<QString> storageFailureMessage(const std::exception_ptr& failure,
                                             const AppLocalizations& texts);
