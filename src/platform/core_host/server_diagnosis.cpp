/*
 * Gathers two findings, the server's greeting and whether a site answers directly, and turns them
 * into a verdict. The gathering runs concurrently, while the judging is a pure function that can
 * also weigh the user's traffic.
 */
#include "platform/core_host/server_diagnosis.h"

#include "platform/core_host/site_fetcher.h"

namespace ServerDiagnosis {

using Greeting = ServerHandshake::Greeting;

Diagnosis judge(std::optional<Greeting> greeting, bool sitesAnswerDirectly, UserTraffic traffic) {
    // Dropping the sites' answer leaves the greeting to decide: a refused certificate is still
    // named, and a server that greets works.
    if (traffic == UserTraffic::answered) {
        sitesAnswerDirectly = false;
    } else if (traffic == UserTraffic::unanswered) {
        // Judged first as if the traffic were unproven. A server that greets while no site answers
        // directly would pass there, and becomes silent here; a problem already found, such as
        // credentials, is kept.
        const Diagnosis found = judge(greeting, sitesAnswerDirectly);
        return found.works ? Diagnosis{.works = false, .problem = ServerProblem::silent} : found;
    }
    if (greeting == Greeting::certificateRefused) {
        return {.works = false, .problem = ServerProblem::certificate};
    }
    if (sitesAnswerDirectly) {
        return {.works = false,
                .problem = greeting == Greeting::answered ? ServerProblem::credentials
                                                          : ServerProblem::silent};
    }
    // An empty greeting equals no value, so without a handshake the server counts as not working.
    return {.works = greeting == Greeting::answered, .problem = ServerProblem::silent};
}

bool sitesDecide(std::optional<Greeting> greeting, UserTraffic traffic) {
    return greeting == Greeting::answered && traffic != UserTraffic::answered;
}

QCoro::Task<bool> sitesAnswer(std::vector<QUrl> sites, QNetworkAccessManager& direct,
                              std::chrono::milliseconds timeout) {
    std::vector<QCoro::Task<bool>> fetches;
    fetches.reserve(sites.size());
    for (const QUrl& site : sites) {
        fetches.push_back(SiteFetcher::answers(direct, site, timeout));
    }
    bool answered = false;
    for (auto& fetching : fetches) {
        // The await stands left of the || so that every fetch is awaited; the other way round, the
        // first answer would skip the rest.
        answered = co_await std::move(fetching) || answered;
    }
    co_return answered;
}

QCoro::Task<Diagnosis> of(std::optional<ServerHandshake::Target> server, std::vector<QUrl> sites,
                          QNetworkAccessManager& direct, std::chrono::milliseconds timeout) {
    // Everything starts before anything is awaited, so that all of it runs at the same time.
    std::optional<QCoro::Task<Greeting>> greeting;
    if (server) {
        greeting = ServerHandshake::greet(std::move(*server), timeout);
    }
    auto fetching = sitesAnswer(std::move(sites), direct, timeout);
    const bool answered = co_await std::move(fetching);
    std::optional<Greeting> greeted;
    if (greeting) {
        greeted = co_await std::move(*greeting);
    }
    co_return judge(greeted, answered);
}

}  // namespace ServerDiagnosis
