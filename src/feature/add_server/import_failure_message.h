#pragma once

#include <exception>

#include <QString>

class AppLocalizations;

// The snack bar of a failed import, by the kind of failure: a full disk, a server already stored
// (the database's unique-key clash; any other database error is a failure like the rest), a list
// that timed out or could not be reached, an input without links, anything else.
QString importFailureMessage(const std::exception_ptr& failure, const AppLocalizations& texts);
