#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "core/navigation/messenger.h"
#include "l10n/app_localizations.h"

// A snack-bar host that keeps what it was asked to show, in English.
class RecordingMessenger final : public Messenger {
public:
    void showSnackBar(const QString& text) override { shown.push_back(text); }
    const AppLocalizations& texts() const override { return *m_texts; }
    std::vector<QString> shown;

private:
    std::unique_ptr<AppLocalizations> m_texts = lookupAppLocalizations("en");
};
