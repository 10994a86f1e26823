// Outside texts far larger than real ones, as an attacker or a broken server sends them: each must
// fail or finish in linear time. Reported per input (milliseconds), not per item.
#include <benchmark/benchmark.h>

#include <string>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "core/utils/share_link/link_text.h"
#include "core/utils/share_link/link_uri.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/share_link/vpn_config.h"

namespace {

std::string repeated(std::string_view part, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + part.size());
    while (text.size() < bytes) {
        text += part;
    }
    return text;
}

// `count` members in all, "protocol" among them: at most the members an object may have.
std::string objectOfKeys(std::size_t count) {
    std::string text = R"({"protocol":"vless")";
    for (std::size_t i = 1; i < count; ++i) {
        text += ",\"k" + std::to_string(i) + "\":\"v\"";
    }
    return text + "}";
}

std::string queryOfNames(std::size_t count) {
    std::string text = "vless://id@203.0.113.5:443?type=ws";
    for (std::size_t i = 0; i < count; ++i) {
        text += "&n" + std::to_string(i) + "=v";
    }
    return text;
}

constexpr std::size_t fourMegabytes = 4'000'000;

}  // namespace

// Refused at once by the link's size limit.
static void BM_ShareLinkOf4MBRepeatedPrefix(benchmark::State& state) {
    const std::string link = repeated("vmess://", fourMegabytes);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(VpnConfig::parse(link));
        } catch (const FormatError&) {
        }
    }
}
BENCHMARK(BM_ShareLinkOf4MBRepeatedPrefix)->Unit(benchmark::kMillisecond);

// The prefix removal itself, which the size limit keeps from links but not from own links.
static void BM_RemoveAllOf4MBRepeatedPrefix(benchmark::State& state) {
    const std::string text = repeated("vmess://", fourMegabytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinkText::removeAll(text, "vmess://"));
    }
}
BENCHMARK(BM_RemoveAllOf4MBRepeatedPrefix)->Unit(benchmark::kMillisecond);

static void BM_OwnLinkOf4MBRepeatedScheme(benchmark::State& state) {
    const OwnLinkCodec codec("BenchLinkKey-0123456789abcdefghi");
    const std::string link = repeated(OwnLinkCodec::scheme, fourMegabytes);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(codec.open(link));
        } catch (const AppError&) {
        }
    }
}
BENCHMARK(BM_OwnLinkOf4MBRepeatedScheme)->Unit(benchmark::kMillisecond);

static void BM_QueryOf100kNames(benchmark::State& state) {
    const LinkUri uri = LinkUri::parse(queryOfNames(100'000));
    for (auto _ : state) {
        benchmark::DoNotOptimize(uri.queryParameters());
    }
}
BENCHMARK(BM_QueryOf100kNames)->Unit(benchmark::kMillisecond);

static void BM_JsonObjectOf100kKeys(benchmark::State& state) {
    const std::string text = objectOfKeys(100'000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BoundedJson::parse(text));
    }
}
BENCHMARK(BM_JsonObjectOf100kKeys)->Unit(benchmark::kMillisecond);

// A stored specification of 100k keys read and written back.
static void BM_StoredSpecificationOf100kKeys(benchmark::State& state) {
    const std::string text = objectOfKeys(100'000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VpnConfig::fromJson(text).vpnSpecificationString());
    }
}
BENCHMARK(BM_StoredSpecificationOf100kKeys)->Unit(benchmark::kMillisecond);

static void BM_JsonOf100kDeepArrays(benchmark::State& state) {
    const std::string text = std::string(100'000, '[') + std::string(100'000, ']');
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(BoundedJson::parse(text));
        } catch (const FormatError&) {
        }
    }
}
BENCHMARK(BM_JsonOf100kDeepArrays)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
