#pragma once

#include <QString>

class AppLocalizations;

// Shows short messages at the bottom of the application's window (snack bars), one after another:
// a message given while another is shown follows it, each shown for its time (SnackBarHost).
class Messenger {
public:
    virtual ~Messenger() = default;

    virtual void showSnackBar(const QString& text) = 0;
    // The texts of the language the messenger shows.
    virtual const AppLocalizations& texts() const = 0;
};
