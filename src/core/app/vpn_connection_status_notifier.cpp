#include "core/app/vpn_connection_status_notifier.h"

#include <charconv>

namespace {

int parsePort(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

}  // namespace

void VpnConnectionStatusNotifier::update(bool isConnected, std::string_view socksPort) {
    setState(VPNConnectionStatus{isConnected, parsePort(socksPort)});
}
