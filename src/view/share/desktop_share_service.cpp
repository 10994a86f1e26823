/*
 * Copies the shared text to the clipboard and, if a messenger is present at that moment, confirms
 * it in a snack bar; the copy is made either way.
 */
#include "view/share/desktop_share_service.h"

#include <QClipboard>
#include <QGuiApplication>

#include "l10n/app_localizations.h"

DesktopShareService::DesktopShareService(std::shared_ptr<GlobalKey<Messenger>> messenger)
    : m_messenger(std::move(messenger)) {}

void DesktopShareService::share(const QString& text, const QString&) {
    QGuiApplication::clipboard()->setText(text);
    if (auto* messenger = m_messenger->current()) {
        messenger->showSnackBar(messenger->texts().copiedClipboard());
    }
}
