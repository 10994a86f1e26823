#pragma once

#include <QWidget>

#include "feature/app_update/app_updater_state.h"

class QPushButton;
class TextLabel;
class UrlOpener;

// What the update page and the update dialog show: the new version, its release notes and the two
// download buttons. The buttons are always enabled; an empty address makes a press do nothing, and
// an address that is not http or https is refused.
class AppUpdateWidget final : public QWidget {
    Q_OBJECT

public:
    AppUpdateWidget(AppUpdaterState state, UrlOpener& opener, QWidget* parent = nullptr);

    QPushButton* storeButton() const { return m_store; }
    QPushButton* directButton() const { return m_direct; }
    QString versionText() const;
    QString notesText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTexts();
    void onLinkPressed(const std::optional<std::string>& link);

    AppUpdaterState m_state;
    UrlOpener& m_opener;
    TextLabel* m_version;
    TextLabel* m_notes;
    QPushButton* m_store;
    QPushButton* m_direct;
};
