#pragma once

#include <memory>

#include <QWidget>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "view/router/route.h"

class DeveloperResultRow;
class OwnLinkCodec;
class ProviderContainer;
class QPlainTextEdit;
class QPushButton;

// The generator of own encrypted links: the typed text (a server's specification) becomes a
// "skarnelio://" link under this build's link key; the field empties.
class SKNVpnGeneratorPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/debug/generator";
    static Route getRoute(ProviderContainer& container);

    SKNVpnGeneratorPage(std::shared_ptr<const OwnLinkCodec> codec,
                        std::shared_ptr<GlobalKey<Messenger>> messenger, QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* generateButton() const { return m_generate; }
    DeveloperResultRow* resultRow() const { return m_result; }

Q_SIGNALS:
    void backClicked();

private:
    void onGenerate();

    std::shared_ptr<const OwnLinkCodec> m_codec;
    std::shared_ptr<GlobalKey<Messenger>> m_messenger;
    QPlainTextEdit* m_field;
    QPushButton* m_generate;
    DeveloperResultRow* m_result;
};
