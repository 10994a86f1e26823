/*
 * Shows three buttons that read and write one shared tab notifier. A click handler only calls
 * select on the notifier and leaves the look alone; the listener registered in the constructor
 * then restyles all three buttons through showSelected, so a selection made elsewhere is shown by
 * the same path. Titles travel separately: retranslate sets them once at construction and again on
 * each language change.
 */
#include "feature/add_server/ui/radio_server_form_types.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include "base/state/qt_listen.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"

namespace {

constexpr int buttonHeight = 50;

// Keeps the alpha byte as given, so a colour must carry its own: 0xff112233 becomes "#ff112233",
// while 0x00112233 would be fully transparent.
QString colour(QRgb rgb) {
    return QColor::fromRgba(rgb).name(QColor::HexArgb);
}

// The button starts without a parent; adding it to the row's layout makes it a child of the
// selector, which then owns it.
QPushButton* typeButton(const char* name) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(buttonHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

RadioServerFormTypes::RadioServerFormTypes(std::shared_ptr<ServerFormTypeTabNotifier> tab,
                                           QWidget* parent)
    : QWidget(parent),
      m_tab(std::move(tab)),
      m_url(typeButton("url")),
      m_manual(typeButton("manual")),
      m_qrCode(typeButton("qrcode")) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(m_url, 1);
    row->addWidget(m_manual, 1);
    row->addWidget(m_qrCode, 1);
    connect(m_url, &QPushButton::clicked, this, [this] { m_tab->select(ServerFormType::url); });
    connect(m_manual, &QPushButton::clicked, this,
            [this] { m_tab->select(ServerFormType::manual); });
    connect(m_qrCode, &QPushButton::clicked, this,
            [this] { m_tab->select(ServerFormType::qrcode); });
    // Nothing else in the constructor styles the buttons, so their first look depends on the
    // immediate call asked for here.
    listenWhileAlive(
        this, *m_tab, [this](ServerFormType type) { showSelected(type); },
        StateNotifier<ServerFormType>::Fire::Immediately);
    retranslate();
}

QPushButton* RadioServerFormTypes::button(ServerFormType type) const {
    switch (type) {
        case ServerFormType::url:
            // url shares the fallback below, so the result is never null once the constructor has
            // run.
            break;
        case ServerFormType::manual:
            return m_manual;
        case ServerFormType::qrcode:
            return m_qrCode;
    }
    return m_url;
}

void RadioServerFormTypes::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void RadioServerFormTypes::retranslate() {
    m_url->setText(ServerFormTypes::getTitle(ServerFormType::url, InterfaceLanguage::texts()));
    m_manual->setText(
        ServerFormTypes::getTitle(ServerFormType::manual, InterfaceLanguage::texts()));
    m_qrCode->setText(
        ServerFormTypes::getTitle(ServerFormType::qrcode, InterfaceLanguage::texts()));
}

void RadioServerFormTypes::showSelected(ServerFormType selected) {
    for (auto* button : {m_url, m_manual, m_qrCode}) {
        // The loop variable hides the method of the same name, hence the explicit this.
        const bool on = button == this->button(selected);
        button->setProperty("selected", on);
        // Each pass replaces the whole sheet, so nothing of the former state stays: with manual
        // selected, m_manual gets the accent fill and the other two get the surface fill with an
        // accent title.
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; "
                           "background: %2; color: %3; }")
                .arg(colour(AppColors::accent), colour(on ? AppColors::accent : AppColors::surface),
                     colour(on ? AppColors::text : AppColors::accent)));
    }
}
