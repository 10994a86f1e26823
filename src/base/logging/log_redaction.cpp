#include "base/logging/log_redaction.h"

#include <vector>

#include <QRegularExpression>
#include <QString>

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

const std::vector<Rule>& rules() {
    static const std::vector<Rule> table{
        // A share link's body: everything after the scheme up to a blank or a quote.
        {QRegularExpression(
             QStringLiteral(
                 R"re(\b(vmess|vless|trojan|ss|ssr|ssh|socks|socks5|wireguard|skarnelio)://[^\s"'<>]+)re"),
             QRegularExpression::CaseInsensitiveOption),
         QStringLiteral(R"re(\1://<redacted>)re")},
        // The user information of any other URL.
        {QRegularExpression(QStringLiteral(R"re(\b([a-z][a-z0-9+.-]*://)[^\s/@"'<>]+@)re"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral(R"re(\1<redacted>@)re")},
        // A credential in a query or a key=value list.
        {QRegularExpression(
             QStringLiteral(
                 R"re(\b([a-z_]*(?:token|password|passwd|secret|key|auth)[a-z_]*)=[^&\s"']+)re"),
             QRegularExpression::CaseInsensitiveOption),
         QStringLiteral(R"re(\1=<redacted>)re")},
        // A credential member of a JSON text.
        {QRegularExpression(
             QStringLiteral(
                 R"re("([a-z_]*(?:token|password|passwd|secret|key|auth|uuid)[a-z_]*|id)"\s*:\s*"[^"]*")re"),
             QRegularExpression::CaseInsensitiveOption),
         QStringLiteral(R"re("\1": "<redacted>")re")},
    };
    return table;
}

}  // namespace

std::string redactSecrets(std::string_view line) {
    // Most lines carry nothing to take out; they are returned without the regular expressions.
    if (line.find("://") == std::string_view::npos && line.find('=') == std::string_view::npos &&
        line.find('"') == std::string_view::npos) {
        return std::string(line);
    }
    QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    for (const Rule& rule : rules()) {
        text.replace(rule.pattern, rule.replacement);
    }
    return text.toStdString();
}
