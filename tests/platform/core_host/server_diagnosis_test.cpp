#include <gtest/gtest.h>

#include "platform/core_host/loopback_ports.h"
#include "platform/core_host/server_diagnosis.h"
#include "platform/core_host/server_handshake.h"
#include "proxy_fixtures.h"
#include "support/event_loop.h"
#include "support/proxy_core/test_certificate.h"

namespace {

using Greeting = ServerHandshake::Greeting;
using ServerDiagnosis::Diagnosis;

// What a diagnosis makes of what it found, for a server through which no check site answered.
TEST(ServerDiagnosisTest, WhatWasFoundSaysWhetherTheServerWorksAndWhy) {
    const struct {
        const char* name;
        std::optional<Greeting> greeting;
        bool sitesAnswerDirectly;
        Diagnosis expected;
    } cases[] = {
        {"takes the connection, the sites answer elsewhere",
         Greeting::answered,
         true,
         {false, ServerProblem::credentials}},
        {"takes the connection, the sites answer nowhere", Greeting::answered, false, {true}},
        {"refuses, the sites answer elsewhere",
         Greeting::silent,
         true,
         {false, ServerProblem::silent}},
        {"refuses, the sites answer nowhere",
         Greeting::silent,
         false,
         {false, ServerProblem::silent}},
        {"a certificate not trusted, the sites answer elsewhere",
         Greeting::certificateRefused,
         true,
         {false, ServerProblem::certificate}},
        {"a certificate not trusted, the sites answer nowhere",
         Greeting::certificateRefused,
         false,
         {false, ServerProblem::certificate}},
        {"no handshake to ask, the sites answer elsewhere",
         std::nullopt,
         true,
         {false, ServerProblem::silent}},
        {"no handshake to ask, the sites answer nowhere",
         std::nullopt,
         false,
         {false, ServerProblem::silent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerDiagnosis::judge(c.greeting, c.sitesAnswerDirectly), c.expected);
    }
}

// What the user's traffic through the server has shown weighs in. Once it came back, the
// handshake decides: sites that answer only elsewhere are ones the server does not reach, and they
// are not asked. Once what the user sent gets nothing back, the server fails however it greets,
// and the sites answering elsewhere only tell why.
TEST(ServerDiagnosisTest, WhatTheUsersTrafficShowedWeighsIn) {
    using ServerDiagnosis::UserTraffic;
    const struct {
        const char* name;
        UserTraffic traffic;
        std::optional<Greeting> greeting;
        bool sitesAnswerDirectly;
        Diagnosis expected;
        bool sitesAsked;
    } cases[] = {
        {"came back, greets, the sites answer elsewhere",
         UserTraffic::answered,
         Greeting::answered,
         true,
         {true},
         false},
        {"came back, greets, the sites answer nowhere",
         UserTraffic::answered,
         Greeting::answered,
         false,
         {true},
         false},
        {"came back, refuses",
         UserTraffic::answered,
         Greeting::silent,
         true,
         {false, ServerProblem::silent},
         false},
        {"came back, a certificate not trusted",
         UserTraffic::answered,
         Greeting::certificateRefused,
         false,
         {false, ServerProblem::certificate},
         false},
        {"unanswered, greets, the sites answer elsewhere",
         UserTraffic::unanswered,
         Greeting::answered,
         true,
         {false, ServerProblem::credentials},
         true},
        {"unanswered, greets, the sites answer nowhere",
         UserTraffic::unanswered,
         Greeting::answered,
         false,
         {false, ServerProblem::silent},
         true},
        {"unanswered, refuses",
         UserTraffic::unanswered,
         Greeting::silent,
         true,
         {false, ServerProblem::silent},
         false},
        {"unanswered, a certificate not trusted",
         UserTraffic::unanswered,
         Greeting::certificateRefused,
         true,
         {false, ServerProblem::certificate},
         false},
        {"unanswered, no handshake to ask",
         UserTraffic::unanswered,
         std::nullopt,
         false,
         {false, ServerProblem::silent},
         false},
        {"nothing yet, greets", UserTraffic::unproven, Greeting::answered, false, {true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerDiagnosis::judge(c.greeting, c.sitesAnswerDirectly, c.traffic), c.expected);
        EXPECT_EQ(ServerDiagnosis::sitesDecide(c.greeting, c.traffic), c.sitesAsked);
    }
}

// The handshake is the one the core makes: over TLS the certificate is checked for the server
// name unless the configuration allows any, and a refused certificate is told from silence.
TEST(ServerHandshakeTest, ATlsServerIsGreetedOnlyWithACertificateTheConnectionTrusts) {
    LoopbackPorts ports;
    const TestCertificate certificate("localhost");
    ProxyFixtures::VmessServer tls(
        ports,
        ProxyFixtures::tlsServerStream(certificate.certificateFile(), certificate.keyFile()));
    ProxyFixtures::VmessServer plain(ports);
    ASSERT_TRUE(tls.start());
    ASSERT_TRUE(plain.start());
    const int dead = ports.take().value();
    const auto over = [](int port, bool tlsOn, std::string name, bool insecure) {
        return ServerHandshake::Target{.address = "127.0.0.1",
                                       .port = port,
                                       .tls = tlsOn,
                                       .serverName = std::move(name),
                                       .allowInsecure = insecure};
    };
    const struct {
        const char* name;
        ServerHandshake::Target target;
        Greeting expected;
    } cases[] = {
        {"self-signed, checked", over(tls.port(), true, "localhost", false),
         Greeting::certificateRefused},
        {"for another name", over(tls.port(), true, "elsewhere.test", false),
         Greeting::certificateRefused},
        {"self-signed, allowed", over(tls.port(), true, "localhost", true), Greeting::answered},
        {"TLS asked of a server without it", over(plain.port(), true, "localhost", true),
         Greeting::silent},
        {"plain TCP", over(plain.port(), false, "", false), Greeting::answered},
        {"nothing listens", over(dead, true, "localhost", false), Greeting::silent},
        {"no port", over(0, false, "", false), Greeting::silent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server that keeps quiet is waited for only briefly; any other answer has time to come.
        const auto timeout = c.expected == Greeting::silent ? 2s : 20s;
        EXPECT_EQ(runTask(ServerHandshake::greet(c.target, timeout), 30s), c.expected);
    }
    ports.release(dead);
}

}  // namespace
