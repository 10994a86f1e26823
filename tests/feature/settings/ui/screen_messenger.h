#pragma once

#include <QStringList>

#include "core/navigation/messenger.h"
#include "l10n/view/interface_language.h"

// The snack-bar host of the settings screens' tests: keeps what it was asked to show, in the
// interface's language.
class ScreenMessenger final : public Messenger {
public:
    void showSnackBar(const QString& text) override { shown << text; }
    const AppLocalizations& texts() const override { return InterfaceLanguage::texts(); }
    QStringList shown;
};
