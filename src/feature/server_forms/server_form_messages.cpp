/*
 * Turns a refused field's problem, or a caught registration failure, into a text for the user. The
 * first is a plain mapping; the second rethrows the stored exception to sort it by type, and
 * whatever has no text of its own ends at the general failure.
 */
#include "feature/server_forms/server_form_messages.h"

#include "base/errors/errors.h"
#include "core/repository/warp_repository.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

namespace ServerFormMessages {

QString refusal(FieldProblem problem, const AppLocalizations& texts, const DisplayFormat& format) {
    switch (problem) {
        case FieldProblem::addressMissing:
            return texts.fieldAddressRequired();
        case FieldProblem::portOutOfRange:
            return texts.fieldPortOutOfRange();
        case FieldProblem::idNotUuid:
            // The groups as the id is written, left to right: after right-to-left words they
            // would read in mirrored order.
            return texts.fieldIdNotUuid(format.isolated(QStringLiteral("8-4-4-4-12")));
        case FieldProblem::keyInvalid:
            return texts.fieldKeyInvalid();
        case FieldProblem::reservedOutOfRange:
            return texts.fieldReservedOutOfRange();
        case FieldProblem::passwordMissing:
            return texts.passwordRequired();
    }
    // Reached only by a value outside the listed enumerators, since each case returns.
    return texts.yourVpnAddedFailure();
}

QString warpRegistrationFailure(const std::exception_ptr& failure, const AppLocalizations& texts) {
    try {
        // An exception_ptr can be examined only by rethrowing it. It must not be null, which
        // std::rethrow_exception does not allow.
        std::rethrow_exception(failure);
    } catch (const WarpRegistrationError& error) {
        if (error.reason() == WarpRegistrationError::Reason::unreachable) {
            return texts.warpAccountUnreachable();
        }
        // A refusal without a status has no number to show and falls through to the general text;
        // with status 403 the text receives "403".
        if (error.reason() == WarpRegistrationError::Reason::refused && error.status()) {
            return texts.warpAccountRefused(QString::number(*error.status()));
        }
    } catch (const DatabaseError& error) {
        if (error.isDiskFull()) {
            return texts.noSpaceLeft();
        }
    } catch (const DiskFullError&) {
        return texts.noSpaceLeft();
    } catch (...) {
    }
    return texts.warpAccountFailed();
}

}  // namespace ServerFormMessages
