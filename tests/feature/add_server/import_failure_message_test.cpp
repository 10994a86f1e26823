/*
 * Passes one exception of each kind through importFailureMessage and compares the result with the
 * English text expected for it. The expected text is held as a pointer to a member of the
 * localisation class and called on the same object the function receives, so no wording is
 * repeated here. The refused certificate is checked apart from the table because its text takes
 * the host as an argument.
 */
#include "feature/add_server/import_failure_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "feature/add_server/no_links_error.h"
#include "l10n/app_localizations.h"

// The snack bar follows the type of the failure, never its wording: only the database's unique-key
// clash reads as a server stored already, no other database error reads as a bad link, and a
// message that merely ends like the no-links one is an ordinary failure.
TEST(ImportFailureMessageTest, TheKindOfTheFailureChoosesTheText) {
    const auto texts = lookupAppLocalizations("en");
    using Text = QString (AppLocalizations::*)() const;
    struct Case {
        const char* what;
        std::exception_ptr failure;
        Text text;
    };
    // The wording is the same for each code, so only the code can lead to different texts.
    const auto database = [](int code) {
        return std::make_exception_ptr(DatabaseError("insert into vpns failed", code));
    };
    // In SQLite's extended codes the low byte is the family, and 1555 and 1811 both leave 19, a
    // constraint failure. Matching the family would therefore call a primary-key clash or a
    // trigger's refusal an already added server; the whole code has to be compared. The int at the
    // end of the table shows that a thrown value without what() still gets the general text.
    const std::vector<Case> cases = {
        {"unique-key clash", database(DatabaseError::uniqueConstraintCode),
         &AppLocalizations::yourVPNIsAlreadyAdded},
        {"primary-key clash", database(1555), &AppLocalizations::databaseWriteFailed},
        {"trigger refused the row", database(1811), &AppLocalizations::databaseWriteFailed},
        {"read-only database", database(8), &AppLocalizations::databaseWriteFailed},
        {"corrupt database", database(11), &AppLocalizations::databaseWriteFailed},
        {"database disk full", database(DatabaseError::diskFullCode),
         &AppLocalizations::noSpaceLeft},
        {"file disk full", std::make_exception_ptr(DiskFullError("preferences not written")),
         &AppLocalizations::noSpaceLeft},
        {"list timed out",
         std::make_exception_ptr(HttpError(HttpError::Kind::ConnectionTimeout, "timed out")),
         &AppLocalizations::checkYourInternetAndVpn},
        {"list too large",
         std::make_exception_ptr(HttpError(HttpError::Kind::TooLarge, "body over the cap")),
         &AppLocalizations::httpReplyTooLarge},
        {"list not found",
         std::make_exception_ptr(HttpError(HttpError::Kind::BadResponse, "not found", 404)),
         &AppLocalizations::httpUrlUnreachable},
        {"list server refused the connection",
         std::make_exception_ptr(HttpError(HttpError::Kind::ConnectionError, "refused")),
         &AppLocalizations::httpUrlUnreachable},
        {"no links", std::make_exception_ptr(NoLinksError()), &AppLocalizations::noValidUrlsFound},
        {"list without links", std::make_exception_ptr(ListWithoutLinksError()),
         &AppLocalizations::httpListHasNoServers},
        {"a message that only ends like no links",
         std::make_exception_ptr(
             FormatError("subscription: " + std::string(NoLinksError::message))),
         &AppLocalizations::yourVpnAddedFailure},
        {"bad link", std::make_exception_ptr(FormatError("not a link")),
         &AppLocalizations::yourVpnAddedFailure},
        {"not a std::exception", std::make_exception_ptr(42),
         &AppLocalizations::yourVpnAddedFailure},
    };
    for (const auto& c : cases) {
        // The label is printed on a mismatch, since the two texts alone don't tell which case
        // failed.
        EXPECT_EQ(importFailureMessage(c.failure, *texts), (texts.get()->*c.text)()) << c.what;
    }
    // The server answered; only its certificate was refused, and the host whose it was is named.
    const auto refused = std::make_exception_ptr(
        HttpError::untrustedCertificate("GET request failed", "lists.example"));
    // The host is not part of the error's message, so it has to come from the error's own data.
    EXPECT_EQ(importFailureMessage(refused, *texts),
              texts->httpCertificateNotTrusted(QStringLiteral("lists.example")));
}
