#pragma once

#include <memory>

#include <QWidget>

#include "feature/add_server/server_form_type.h"

class QPushButton;

// The mode selector of the add-server screen: Url, Manual and QR Code side by side, equally wide,
// 50 high. The button of the selected mode is filled with the accent and titled in white, the
// others are dark with an accent title; a press selects its mode.
class RadioServerFormTypes final : public QWidget {
    Q_OBJECT

public:
    explicit RadioServerFormTypes(std::shared_ptr<ServerFormTypeTabNotifier> tab,
                                  QWidget* parent = nullptr);

    QPushButton* button(ServerFormType type) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showSelected(ServerFormType selected);

    std::shared_ptr<ServerFormTypeTabNotifier> m_tab;
    QPushButton* m_url;
    QPushButton* m_manual;
    QPushButton* m_qrCode;
};
