/*
 * Shows a single button whose text and action both depend on whether the state has a public key.
 */
#include "feature/server_forms/ui/warp_screen.h"

#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/raised_button.h"

WarpScreen::WarpScreen(WarpFormState initial, Action create, Action accountExists, QWidget* parent)
    : TypedProtocolFormView(std::move(initial), nullptr, parent),
      m_create(std::move(create)),
      m_accountExists(std::move(accountExists)),
      m_button(new RaisedButton(QString())) {
    m_button->setObjectName(QStringLiteral("warpButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &RaisedButton::clicked, this, [this] {
        // Chosen at the press, not at construction, so the same button changes its action once a
        // key arrives. Calling an empty std::function would throw, hence the check.
        const Action& action = state().publicKey.empty() ? m_create : m_accountExists;
        if (action) {
            action();
        }
    });
    // The button was made without a text, so the first one is set here.
    show(state());
}

void WarpScreen::show(const WarpFormState& s) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    m_button->setText(s.publicKey.empty() ? texts.createWarpAccount() : texts.warpAccountExists());
}
