#pragma once

#include <exception>

#include <QString>

class AppLocalizations;

// The snack bar of a failed import, by the kind of failure: a full disk, a server already stored
// (any other database error), a list that timed out or could not be reached, an input without
// links, anything else.
QString importFailureMessage(const std::exception_ptr& failure, const AppLocalizations& texts);
