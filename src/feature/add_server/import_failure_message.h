#pragma once

#include <exception>

#include <QString>

class AppLocalizations;

// The snack bar of a failed import, by the kind of failure: a server already stored (the
// database's unique-key clash), a full disk or another failed write of the database, a list whose
// server's certificate is not trusted (naming its host), a list that timed out, was too large or
// could not be reached, a list that holds no servers, an input without links, and for anything
// else (a link the parser refused) that the link is not right.
QString importFailureMessage(const std::exception_ptr& failure, const AppLocalizations& texts);

// Whether the import failed only because its servers are stored already: an ordinary outcome,
// never a crash report.
bool isAlreadyStored(const std::exception_ptr& failure);
