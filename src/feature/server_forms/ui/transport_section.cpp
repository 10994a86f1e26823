/*
 * Shows the transport settings and decides which controls are visible for the chosen network and
 * TLS type. The constructor creates every control once, connects it to its action and ends with
 * setValues, which sets the selections and the visibility. Later states come in through setValues
 * too; it updates the drop-downs but not the text fields, which keep what the user typed.
 */
#include "feature/server_forms/ui/transport_section.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QLabel>
#include <QVBoxLayout>

#include "feature/server_forms/ui/form_fields.h"
#include "feature/server_forms/ui/member_items.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace {

// A head type choice: the label shown and the text stored.
DropDownItem<std::string> choice(std::string_view label, std::string_view stored) {
    // Both parameters have the same type, so a call with the two swapped would compile and store
    // the label.
    return {std::string(stored), MemberItems::label(label)};
}

// Gives the entries the head-type drop-down offers for a network. The switch has no default: a
// network added to the enum but not here gets an empty list, and showHeadTypeOf would still show
// the drop-down, as it hides it for three named networks only.
std::vector<DropDownItem<std::string>> headTypeChoices(NetworkType network) {
    std::vector<DropDownItem<std::string>> items;
    switch (network) {
        case NetworkType::tcp:
            for (TCPHeadType member : enumMembers<TCPHeadType>()) {
                // For tcp, kcp and quic the member's name is stored and the wire value is the
                // label; grpc and xhttp store the wire value.
                items.push_back(choice(wireValue(member), enumName(member)));
            }
            break;
        case NetworkType::kcp:
        case NetworkType::quic:
            for (KCPQUICHeadType member : enumMembers<KCPQUICHeadType>()) {
                items.push_back(choice(wireValue(member), enumName(member)));
            }
            break;
        case NetworkType::grpc:
            for (GRPCHeadType member : enumMembers<GRPCHeadType>()) {
                items.push_back(choice(wireValue(member), wireValue(member)));
            }
            break;
        case NetworkType::xhttp:
            for (XhttpMode member : enumMembers<XhttpMode>()) {
                // The member named "none" is labelled by that word whatever its wire value is, so
                // that MemberItems::label translates it.
                items.push_back(choice(enumName(member) == "none" ? "none" : wireValue(member),
                                       wireValue(member)));
            }
            break;
        case NetworkType::ws:
        case NetworkType::h2:
        case NetworkType::httpupgrade:
            break;
    }
    return items;
}

// What the head-type drop-down shows for the network; never written back by itself.
std::optional<std::string> shownHeadType(NetworkType network,
                                         const std::optional<std::string>& headType) {
    // An absent head type shows as "none" for tcp, kcp and quic, and stays without a value for
    // grpc.
    switch (network) {
        case NetworkType::tcp:
        case NetworkType::kcp:
        case NetworkType::quic:
            return headType.value_or("none");
        case NetworkType::xhttp:
            // A text that is no wire value of XhttpMode is treated like an absent one and shows as
            // auto.
            if (headType && memberWithWireValue<XhttpMode>(*headType)) {
                return headType;
            }
            return std::string(wireValue(XhttpMode::auto_));
        default:
            return headType;
    }
}

// The action of a control, or nothing when the owner gave none.
template <class F>
auto reportingTo(F action) {
    // The generic parameter lets one wrapper serve text, enum and bool controls. The wrapper
    // itself is always callable, so the test for a missing action has to happen here, at each
    // report.
    return [action = std::move(action)](const auto& value) {
        if (action) {
            action(value);
        }
    };
}

}  // namespace

TransportSection::TransportSection(const Values& values, Actions actions, QWidget* parent)
    : QWidget(parent) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* heading = new QLabel(texts.transport());
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    heading->setAlignment(FormFields::captionAlignment());
    layout->addWidget(heading);

    m_network =
        new BorderedDropDownButton<NetworkType>(texts.network(), MemberItems::byName<NetworkType>(),
                                                values.network, reportingTo(actions.network));
    m_network->setObjectName(QStringLiteral("network"));
    // The entries depend on the network, so showHeadTypeOf supplies them when setValues runs.
    m_headType = new BorderedDropDownButton<std::string>(texts.headType(), {}, std::nullopt,
                                                         reportingTo(actions.headType));
    m_headType->setObjectName(QStringLiteral("headType"));
    // The request host and path need no member: they are shown for every network, and setValues
    // does not touch their text.
    auto* requestHost =
        FormFields::text(texts.requestHost(), "requestHost", values.requestHost,
                         reportingTo(actions.requestHost), {.hint = texts.requestHostHint()});
    auto* path = FormFields::text(texts.path(), "path", values.path, reportingTo(actions.path),
                                  {.hint = texts.pathHint()});
    m_tls = new BorderedDropDownButton<TLSType>(texts.tls(), MemberItems::byWireValue<TLSType>(),
                                                std::nullopt, reportingTo(actions.tls));
    m_tls->setObjectName(QStringLiteral("tls"));
    m_sni = FormFields::text(texts.sni(), "sni", values.sni, reportingTo(actions.sni));
    m_fingerprint = new BorderedDropDownButton<Fingerprint>(
        texts.fingerprint(), MemberItems::byWireValue<Fingerprint>(), std::nullopt,
        reportingTo(actions.fingerprint));
    m_fingerprint->setObjectName(QStringLiteral("fingerprint"));
    m_alpn = new BorderedDropDownButton<Alpn>(texts.alpn(), MemberItems::byWireValue<Alpn>(),
                                              std::nullopt, reportingTo(actions.alpn));
    m_alpn->setObjectName(QStringLiteral("alpn"));
    m_allowInsecure = new BorderedDropDownButton<bool>(
        texts.allowInsecure(), {{true, QStringLiteral("true")}, {false, QStringLiteral("false")}},
        std::nullopt, reportingTo(actions.allowInsecure));
    m_allowInsecure->setObjectName(QStringLiteral("allowInsecure"));
    m_publicKey = FormFields::text(texts.publicKey(), "publicKey", values.publicKey,
                                   reportingTo(actions.publicKey));
    m_shortId =
        FormFields::text(texts.shortId(), "shortId", values.shortId, reportingTo(actions.shortId));
    m_spiderX =
        FormFields::text(texts.spiderX(), "spiderX", values.spiderX, reportingTo(actions.spiderX));

    // This list sets the order on screen, whatever the order of creation. The element type is
    // spelled out because the pointers have different types, from which a plain braced list could
    // not deduce one.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_network, m_headType, requestHost, path, m_tls, m_sni, m_fingerprint, m_alpn,
             m_allowInsecure, m_publicKey, m_shortId, m_spiderX}) {
        layout->addWidget(control);
    }
    // Comes last because it works on the controls created above; the drop-downs made with no value
    // get theirs here.
    setValues(values);
}

void TransportSection::showHeadTypeOf(const Values& values) {
    // The entries are replaced only when the network changes, not at every new state. They go in
    // before the value, so that the selection is made among the new network's entries.
    if (m_headTypeNetwork != values.network) {
        m_headType->setItems(headTypeChoices(values.network));
        m_headTypeNetwork = values.network;
    }
    m_headType->setValue(shownHeadType(values.network, values.headType));
    // These are the networks for which headTypeChoices gives no entries; the two places must
    // change together.
    const bool hasHeadType = values.network != NetworkType::ws &&
                             values.network != NetworkType::h2 &&
                             values.network != NetworkType::httpupgrade;
    m_headType->setVisible(hasHeadType);
}

void TransportSection::setValues(const Values& values) {
    m_network->setValue(values.network);
    showHeadTypeOf(values);
    // An absent TLS type counts as none: the drop-down shows none and the fields below that depend
    // on TLS are hidden.
    const TLSType tls = values.tls.value_or(TLSType::none);
    m_tls->setValue(tls);
    // With tls, the SNI, fingerprint, ALPN and allow-insecure controls show; with reality, the SNI
    // and fingerprint stay and the public key, short id and spiderX replace the other two.
    const bool secured = tls == TLSType::tls || tls == TLSType::reality;
    m_sni->setVisible(secured);
    m_fingerprint->setVisible(secured);
    m_fingerprint->setValue(values.fingerprint);
    m_alpn->setVisible(tls == TLSType::tls);
    m_alpn->setValue(values.alpn);
    m_allowInsecure->setVisible(tls == TLSType::tls);
    m_allowInsecure->setValue(values.allowInsecure);
    // Hiding a field does not clear it: a public key typed under reality is still there after a
    // switch to tls and back.
    for (FormTextField* realityField : {m_publicKey, m_shortId, m_spiderX}) {
        realityField->setVisible(tls == TLSType::reality);
    }
}
