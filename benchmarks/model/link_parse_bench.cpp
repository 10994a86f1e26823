// Share-link parsing as an import of a large subscription does it: 10,000 links of every
// protocol, with base64 VMess bodies and long remarks. Reported as links per second.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "base/text/base64.h"
#include "core/utils/share_link/vpn_config.h"

namespace {

// Letters, digits, '-', '.' and '_' stay as they are; each other byte becomes '%' and two
// upper-case hex digits. It works byte by byte, so a UTF-8 character of four bytes grows to twelve
// characters, and a space becomes %20.
std::string percentEncode(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned char: where char is signed, a byte from 0x80 up would be
    // negative, and c >> 4 would index before the start of `hex`.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first: 0xF0 gives hex[15] and hex[0], so "%F0".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Each run of ten indices gives two vmess, two vless and two ss links and one each of trojan, ssh,
// socks and wireguard. With a count of 10,000 that is 2,000 links for each of the first three and
// 1,000 for each of the rest.
std::vector<std::string> linkMix(std::size_t count) {
    // The fixed seed makes a build produce the same links on every run, so its timings can be
    // compared. Adding, removing or moving a draw changes the links that follow it.
    std::mt19937 random(20240301);
    auto number = [&](int low, int high) {
        return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
    };
    auto uuid = [&] {
        static constexpr char hex[] = "0123456789abcdef";
        std::string id;
        for (int i = 0; i < 32; ++i) {
            id += hex[std::uniform_int_distribution<int>(0, 15)(random)];
            // A dash follows the 8th, 12th, 16th and 20th digit (i counts from 0), which gives the
            // 8-4-4-4-12 grouping and 36 characters. The digits are plain random ones; no version
            // bits are set.
            if (i == 7 || i == 11 || i == 15 || i == 19) {
                id += '-';
            }
        }
        return id;
    };
    auto host = [&] { return "198.51." + number(0, 255) + "." + number(1, 254); };
    auto remark = [&](std::size_t i) {
        std::string text =
            "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa Frankfurt " + std::to_string(i) +
            " | \xd8\xb3\xd8\xb1\xd9\x88\xd8\xb1 \xd8\xa2\xd9\x84\xd9\x85\xd8\xa7\xd9\x86";
        // Since 3 and 10 share no factor, the long remarks reach each case of the switch below:
        // case 2 sees i = 2, 12 and 22, and of these 12 gets the long text.
        if (i % 3 == 0) {
            text += " | premium relay via cdn.example.com, unlimited traffic, renewed monthly";
        }
        return text;
    };
    std::vector<std::string> links;
    links.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The remark goes raw into the VMess JSON and percent-encoded into the fragment of the
        // other links. Raw works only while the text has no double quote, backslash or control
        // character, as nothing escapes it for JSON.
        const std::string ps = remark(i);
        switch (i % 10) {
            case 0:
            case 1:
                links.push_back("vmess://" +
                                Base64::encode(R"({"v":"2","ps":")" + ps + R"(","add":")" + host() +
                                               R"(","port":)" + number(1000, 65000) + R"(,"id":")" +
                                               uuid() +
                                               R"(","aid":0,"scy":"auto","net":"ws",)"
                                               R"("type":"none","host":"cdn.example.com",)"
                                               R"("path":"/ray?ed=2048","tls":"tls",)"
                                               R"("sni":"cdn.example.com","alpn":"h2,http/1.1",)"
                                               R"("fp":"chrome"})"));
                break;
            case 2:
                // The path is escaped so that its own '?' and '=' do not read as parts of the
                // query: %2Fws%3Fed%3D2048 stands for /ws?ed=2048.
                links.push_back("vless://" + uuid() + "@" + host() +
                                ":443?encryption=none&security=tls"
                                "&sni=cdn.example.com&fp=chrome&type=ws&host=cdn.example.com"
                                "&path=%2Fws%3Fed%3D2048#" +
                                percentEncode(ps));
                break;
            case 3:
                links.push_back(
                    "vless://" + uuid() + "@" + host() +
                    ":8443?security=reality"
                    "&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2"
                    "&sni=www.example.com&fp=firefox&type=grpc&serviceName=grpc"
                    "&flow=xtls-rprx-vision#" +
                    percentEncode(ps));
                break;
            case 4:
                // Only the method and the password are in base64 here; host and port stay readable
                // after the '@'. The next case encodes all of it up to the '#', so there the host
                // is known only after decoding.
                links.push_back("ss://" + Base64::encode("chacha20-ietf-poly1305:" + uuid()) + "@" +
                                host() + ":" + number(1000, 65000) + "#" + percentEncode(ps));
                break;
            case 5:
                links.push_back("ss://" +
                                Base64::encode("aes-256-gcm:" + uuid() + "@" + host() + ":8388") +
                                "#" + percentEncode(ps));
                break;
            case 6:
                links.push_back("trojan://" + uuid() + "@" + host() +
                                ":443?security=tls"
                                "&sni=trojan.example.com&type=tcp&headerType=none&alpn=h2#" +
                                percentEncode(ps));
                break;
            case 7:
                links.push_back("ssh://" + Base64::encode("user" + number(1, 99) + ":" + uuid()) +
                                "@" + host() + ":22#" + percentEncode(ps));
                break;
            case 8:
                links.push_back("socks://" + Base64::encode("alice:" + uuid()) + "@" + host() +
                                ":1080#" + percentEncode(ps));
                break;
            default:
                // The keys are fixed and only host and remark vary. The '+', '/' and '=' in the
                // values are written as %2B, %2F and %3D, so this case also exercises
                // percent-decoding in the user part and the query.
                links.push_back("wireguard://yAnz5TF%2BlXXJte14tji3zlMNq%2Bhd2rYUIgJBgB3fBmk%3D@" +
                                host() +
                                ":51820?address=10.0.0.2%2F32"
                                "&publickey=HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw%3D"
                                "&reserved=1,2,3&mtu=1420#" +
                                percentEncode(ps));
                break;
        }
    }
    return links;
}

// The mix is built on the first call and kept until the program ends, so all benchmarks here parse
// the same strings and references into it stay valid.
const std::vector<std::string>& links() {
    static const std::vector<std::string> mix = linkMix(10'000);
    return mix;
}

// The position in this list is the benchmark argument and picks both the group and its label. The
// "://" belongs to the match: a bare "ss" would also match the ssh links.
constexpr std::array<std::string_view, 7> prefixes{
    "vmess://", "vless://", "ss://", "trojan://", "ssh://", "socks://", "wireguard://"};

// The links of the mix of one protocol, by its index in `prefixes`.
const std::vector<std::string>& linksOf(std::size_t protocol) {
    // The lambda is called on the spot, so the sorting into groups happens once, on the first
    // call. Links are copied in mix order; both vless shapes share one group, and so do both ss
    // shapes.
    static const auto byProtocol = [] {
        std::array<std::vector<std::string>, prefixes.size()> groups;
        for (const std::string& link : links()) {
            for (std::size_t i = 0; i < prefixes.size(); ++i) {
                if (link.starts_with(prefixes[i])) {
                    groups[i].push_back(link);
                }
            }
        }
        return groups;
    }();
    // The index is not checked; it must be below prefixes.size().
    return byProtocol[protocol];
}

}  // namespace

// One iteration parses the whole mix. No exception is caught, so a link that the parser refuses
// ends the run instead of making it look faster.
static void BM_ParseLinkMix(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& link : links()) {
            benchmark::DoNotOptimize(VpnConfig::parse(link));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links().size()));
}
BENCHMARK(BM_ParseLinkMix)->Unit(benchmark::kMillisecond);

// What the import stores of every link besides parsing it.
static void BM_ParseLinkMixToStoredForm(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& link : links()) {
            const VpnConfig config = VpnConfig::parse(link);
            benchmark::DoNotOptimize(config.vpnSpecificationString());
            benchmark::DoNotOptimize(config.remark());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links().size()));
}
BENCHMARK(BM_ParseLinkMixToStoredForm)->Unit(benchmark::kMillisecond);

// One protocol at a time, so that a slow branch does not hide in the mix.
static void BM_ParseLinksOfOneProtocol(benchmark::State& state) {
    const auto protocol = static_cast<std::size_t>(state.range(0));
    // Fetched before the loop, so that building and sorting the mix stays out of the measured
    // time.
    const std::vector<std::string>& group = linksOf(protocol);
    state.SetLabel(std::string(prefixes[protocol]));
    for (auto _ : state) {
        for (const std::string& link : group) {
            benchmark::DoNotOptimize(VpnConfig::parse(link));
        }
    }
    // The groups differ in size (2,000 vmess links, 1,000 trojan links), so compare protocols by
    // items per second and not by time per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(group.size()));
}
// DenseRange includes both ends: seven prefixes give the arguments 0 to 6. A new prefix is picked
// up here by itself, but needs links in the mix to measure anything.
BENCHMARK(BM_ParseLinksOfOneProtocol)
    ->DenseRange(0, static_cast<int>(prefixes.size()) - 1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
