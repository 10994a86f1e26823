#pragma once

#include <exception>

#include <QString>

#include "feature/server_forms/server_form_check.h"

class AppLocalizations;
class DisplayFormat;

namespace ServerFormMessages {

// The reason shown under a refused field, in the language of `texts` and `format`.
QString refusal(FieldProblem problem, const AppLocalizations& texts, const DisplayFormat& format);
// What the user is told of a WARP registration that failed: why, where the reason is known (the
// service was not reached, or refused with a status), a full disk, or that it failed.
QString warpRegistrationFailure(const std::exception_ptr& failure, const AppLocalizations& texts);

}  // namespace ServerFormMessages
