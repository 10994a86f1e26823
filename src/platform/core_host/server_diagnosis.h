#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QUrl>

#include "platform/core_host/server_handshake.h"
#include "shared_channel/server_problem.h"

class QNetworkAccessManager;

// What is wrong with a server through which no check site answered. The same sites are fetched
// without the server (directly, never through a proxy, the desktop's included) and the server's
// handshake is asked, at the same time, so a diagnosis ends within its time-out.
//
// A site that answers directly while nothing passes through the server shows that the server
// fails, and the handshake says why: a server that takes the connection and carries nothing
// refuses its credentials (or its account has ended), a certificate not trusted is named, the
// rest is silence. When no site answers either way, the handshake decides alone: a server that
// greets works, and its sites are what cannot be reached behind it or from here. Without a
// handshake to ask (a transport over UDP) the sites' silence is the server's.
//
// The traffic check asks the same, in its own order (TrafficWatch), and weighs beside it what the
// user's own traffic through the server has shown: it asks the sites directly only when their
// answer can change the verdict. Once the user's traffic has come back, the server's credentials
// have shown to work and its handshake decides, while nothing the user sent goes unanswered; once
// what the user sent gets nothing back, the sites' silence through the server counts against it
// however it greets, and the sites' answer directly only says why.
namespace ServerDiagnosis {

// What the user's traffic through the server has shown so far in the connection.
enum class UserTraffic {
    // Nothing has come back, and nothing sent waits for an answer.
    unproven,
    // It came back, and nothing sent since waits for an answer.
    answered,
    // What the user sent last has got nothing back.
    unanswered,
};

struct Diagnosis {
    bool works = false;
    // What was wrong, when it does not work.
    ServerProblem problem = ServerProblem::silent;

    bool operator==(const Diagnosis&) const = default;
};

// The verdict of what was found: the handshake's greeting (none: the transport has none to ask),
// whether a site answered directly, and what the user's traffic has shown.
Diagnosis judge(std::optional<ServerHandshake::Greeting> greeting, bool sitesAnswerDirectly,
                UserTraffic traffic = UserTraffic::unproven);

// Whether the sites' answering directly can change the verdict of the greeting: only a server that
// greets may be one that refuses the user's credentials, and not one whose traffic came back.
bool sitesDecide(std::optional<ServerHandshake::Greeting> greeting,
                 UserTraffic traffic = UserTraffic::unproven);

// Whether any of the sites answers, all fetched at the same time; `direct` must have no proxy.
QCoro::Task<bool> sitesAnswer(std::vector<QUrl> sites, QNetworkAccessManager& direct,
                              std::chrono::milliseconds timeout);

// `direct` must have no proxy; it outlives the diagnosis.
QCoro::Task<Diagnosis> of(std::optional<ServerHandshake::Target> server, std::vector<QUrl> sites,
                          QNetworkAccessManager& direct, std::chrono::milliseconds timeout);

}  // namespace ServerDiagnosis
