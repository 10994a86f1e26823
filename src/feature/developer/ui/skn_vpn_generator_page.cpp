/*
 * Turns the text of a field into a link through the codec and shows it in a result row. The text
 * is typed or pasted, and a click on the generate button runs onGenerate, which does the whole
 * conversion at once. A failure goes to the messenger, which the page shares with its result row.
 */
#include "feature/developer/ui/skn_vpn_generator_page.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/navigation/navigation_keys.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/share_link/own_link_codec_provider.h"
#include "feature/developer/ui/developer_failure.h"
#include "feature/developer/ui/developer_result_row.h"
#include "feature/developer/ui/developer_route.h"
#include "view/components/screen_app_bar.h"

Route SKNVpnGeneratorPage::getRoute(ProviderContainer& container) {
    return developerRoute<SKNVpnGeneratorPage>(container, location, [](ProviderContainer& c) {
        return new SKNVpnGeneratorPage(c.read(ownLinkCodecProvider),
                                       c.read(scaffoldMessengerKeyProvider));
    });
}

// The messenger is copied into m_messenger and then moved into the result row. Members are
// initialized in the order of their declaration, so m_messenger must stay declared before
// m_result, or it would copy an emptied pointer.
SKNVpnGeneratorPage::SKNVpnGeneratorPage(std::shared_ptr<const OwnLinkCodec> codec,
                                         std::shared_ptr<GlobalKey<Messenger>> messenger,
                                         QWidget* parent)
    : QWidget(parent),
      m_codec(std::move(codec)),
      m_messenger(messenger),
      m_field(new QPlainTextEdit),
      m_generate(new QPushButton(QStringLiteral("Generate"))),
      m_result(new DeveloperResultRow(std::move(messenger))) {
    auto* bar = new ScreenAppBar(QString());
    connect(bar, &ScreenAppBar::backClicked, this, &SKNVpnGeneratorPage::backClicked);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_field, 1);
    // Pasting replaces the field's whole text rather than inserting at the cursor.
    fieldRow->addWidget(
        makePasteButton(this, [this](const QString& text) { m_field->setPlainText(text); }), 0,
        Qt::AlignTop);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->addLayout(fieldRow);
    body->addWidget(m_generate);
    body->addWidget(m_result);
    body->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    connect(m_generate, &QPushButton::clicked, this, &SKNVpnGeneratorPage::onGenerate);
}

// An empty field is ignored and leaves the earlier result in place. A text of blanks is not empty
// and does go to the codec.
void SKNVpnGeneratorPage::onGenerate() {
    const QString text = m_field->toPlainText();
    if (text.isEmpty()) {
        return;
    }
    // The field is cleared only after the link was made and shown, so a text the codec rejects
    // stays there to be corrected. Everything is caught because an exception must not leave a slot
    // into Qt's event loop.
    try {
        m_result->setResult(QString::fromStdString(m_codec->serverLink(text.toStdString())));
        m_field->clear();
    } catch (...) {
        // std::current_exception gives the failure only while it is being handled, so it must be
        // taken inside this catch.
        reportDeveloperFailure(std::current_exception(), m_messenger);
    }
}
