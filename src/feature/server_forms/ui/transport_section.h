#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "feature/server_forms/transport_choices.h"
#include "view/components/bordered_drop_down_button.h"

class FormTextField;
class QLabel;

// The transport and security block of the VMess, VLESS and Trojan views: the network, the head
// type that belongs to it, request host and path, and the TLS choice with the fields each choice
// needs. It shows what it is given and reports every pick and edit; a hidden field keeps its value
// in the form. Drop-downs show no selection for an absent value, and what they show never
// changes the form by itself: only a pick does.
class TransportSection final : public QWidget {
    Q_OBJECT

public:
    struct Values {
        NetworkType network = NetworkType::tcp;
        std::optional<std::string> headType;
        std::optional<std::string> requestHost;
        std::optional<std::string> path;
        std::optional<TLSType> tls;
        std::optional<std::string> sni;
        std::optional<Fingerprint> fingerprint;
        std::optional<Alpn> alpn;
        std::optional<bool> allowInsecure;
        std::optional<std::string> publicKey;
        std::optional<std::string> shortId;
        std::optional<std::string> spiderX;
    };
    template <class T>
    using Action = std::function<void(T)>;
    struct Actions {
        Action<NetworkType> network;
        Action<std::string> headType;  // the stored text of the picked head type
        Action<std::string> requestHost;
        Action<std::string> path;
        Action<TLSType> tls;
        Action<std::string> sni;
        Action<Fingerprint> fingerprint;
        Action<Alpn> alpn;
        Action<bool> allowInsecure;
        Action<std::string> publicKey;
        Action<std::string> shortId;
        Action<std::string> spiderX;
    };

    TransportSection(const Values& values, Actions actions, QWidget* parent = nullptr);

    // Shows new values: the drop-downs' selections and which controls are present. Text fields
    // keep their own text.
    void setValues(const Values& values);

private:
    void showHeadTypeOf(const Values& values);

    BorderedDropDownButton<NetworkType>* m_network;
    BorderedDropDownButton<std::string>* m_headType;
    std::optional<NetworkType> m_headTypeNetwork;
    BorderedDropDownButton<TLSType>* m_tls;
    FormTextField* m_sni;
    BorderedDropDownButton<Fingerprint>* m_fingerprint;
    BorderedDropDownButton<Alpn>* m_alpn;
    BorderedDropDownButton<bool>* m_allowInsecure;
    FormTextField* m_publicKey;
    FormTextField* m_shortId;
    FormTextField* m_spiderX;
};
