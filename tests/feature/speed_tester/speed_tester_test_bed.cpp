/*
 * Backs the speed tester's tests by turning the test bed's public fields into answers for the
 * notifier's outside calls. A measurement goes from the channel to answerMeasurement, which
 * publishes its result through m_responses to the listeners that were registered through
 * dependencies(). Variables take a similar path through m_variables, and TCP connects are answered
 * by a coroutine. The fields are read at each call, so a test can change them between steps. The
 * handler and lambdas capture this and the database pointers do not own, so the test bed must
 * outlive their use.
 */
#include "speed_tester_test_bed.h"

#include <stdexcept>

#include "core/repository/dao/domain_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/dao/vpn_test_speed_dao.h"
#include "core/repository/shared_preferences.h"
#include "platform/fake/fake_data_protection.h"

namespace {

bool containsAny(const std::string& text, const std::set<std::string>& parts) {
    for (const auto& part : parts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The initializers use m_folder and m_database, so both must stay declared before m_preferences
// and m_geoData. The empty deleter keeps the shared pointer from deleting the database that
// m_database owns.
SpeedTesterTestBed::SpeedTesterTestBed()
    : m_preferences(std::make_shared<SharedPreferencesRepository>(
          SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path())),
          std::make_shared<FakeDataProtection>())),
      m_geoData(std::make_shared<GeoDatRepository>(
          std::shared_ptr<Database>(&m_database.db(), [](Database*) {}),
          [path = m_folder.path().toStdString()] { return path; }, m_database.clock)) {
    channel->setHandler(measure, [this](const VpnChannel::Arguments& arguments) {
        return answerMeasurement(arguments);
    });
}

QVariant SpeedTesterTestBed::answerMeasurement(const VpnChannel::Arguments& arguments) {
    const std::string& id = arguments.at("id");
    // Checked first, so an id that matches both refused and another set is refused, with no
    // response sent.
    if (containsAny(id, refused)) {
        return QVariant(false);
    }
    if (!containsAny(id, silent)) {
        // Answered before the call returns, as a fast core may.
        const MeasurementResult result{.size = 10, .delay = containsAny(id, failing) ? -1 : delay};
        // Listeners run inside this call, before the caller receives true, so a listener added
        // afterwards misses this result.
        m_responses.notify(
            ResponseCommand{id, ResponseCommandType::measurement, result.toEncodedString()});
    }
    return QVariant(true);
}

SpeedTesterNotifier::Dependencies SpeedTesterTestBed::dependencies() {
    return SpeedTesterNotifier::Dependencies{
        .database = std::shared_ptr<Database>(&m_database.db(), [](Database*) {}),
        .preferences = m_preferences,
        .settings = [this] { return settings; },
        .channel = channel,
        .geoData = m_geoData,
        .listenToResponseCommand =
            [this](std::function<void(const ResponseCommand&)> listener) {
                return m_responses.add(std::move(listener));
            },
        .sendVariable =
            [this](const Json& variable) {
                const Variable sent = Variable::fromJson(variable);
                // Recorded before the notification and whatever acknowledgeByPass says, so
                // unacknowledged variables can be checked too.
                sentVariables.push_back(sent);
                if (acknowledgeByPass) {
                    m_variables.notify(sent);
                }
            },
        .listenToVariables =
            [this](std::function<void(const Variable&)> listener) {
                return m_variables.add(std::move(listener));
            },
        .crashReporter = crashReporter,
        .connectTcp = [this](std::string host, std::uint16_t port,
                             std::chrono::milliseconds) -> QCoro::Task<bool> {
            // Noted before the outcome is decided, so throwing and failing connects count as
            // attempts as well.
            tcpAttempts.push_back(host + ":" + std::to_string(port));
            if (tcpThrows) {
                throw std::runtime_error("socket layer broken");
            }
            // Compares the whole host, unlike the substring match for measurements, and ignores
            // the timeout.
            co_return !unreachable.contains(host);
        },
        .clock = &m_database.clock,
        .drawIndex = [](std::size_t) { return std::size_t{0}; },
        .fastServersDialogShown = fastServersDialogShown,
    };
}

Vpn SpeedTesterTestBed::storeServer(const std::string& id, const std::string& address,
                                    std::optional<std::string> subscription) {
    // The port is text in the specification but a number in the Vpn row; keep the two equal when
    // changing either.
    const Json specification{{"protocol", "socks"}, {"address", address}, {"port", "1080"}};
    const Vpn vpn{.ip = address,
                  .port = 1080,
                  .country = "de",
                  .config = specification.dump(),
                  .id = id,
                  .owner = std::string("me"),
                  .subscription = std::move(subscription),
                  .protocol = VPNProtocol::socks,
                  .isPublic = false};
    m_database.db().vpnDao().upsert(vpn);
    return vpn;
}

std::size_t SpeedTesterTestBed::measurementsOf(const std::string& text) const {
    std::size_t count = 0;
    for (const auto& call : channel->callsOf(measure)) {
        count += call.arguments.at("id").find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

void SpeedTesterTestBed::replaceCheckSites(const std::vector<std::string>& urls) {
    // Clearing comes first, so an empty list leaves no check sites at all.
    m_database.db().execute("DELETE FROM domains", {}, {"domains"});
    for (const auto& url : urls) {
        m_database.db().domainDao().upsert(Domain{.domainName = url, .status = true});
    }
}

// Looks only through the active servers' query, so a server it does not return gives nullopt even
// if a status is stored for it.
std::optional<VpnStatus> SpeedTesterTestBed::statusOf(const std::string& id) {
    for (const auto& row : m_database.db().vpnDao().watchActiveVpnsWithYourStatus().fetch()) {
        if (row.vpn.id == id) {
            return row.status;
        }
    }
    return std::nullopt;
}

std::optional<VpnTestSpeed> SpeedTesterTestBed::testRowOf(const std::string& id) {
    for (const auto& row : m_database.db().vpnDao().watchActiveVpnsWithYourStatus().fetch()) {
        if (row.vpn.id == id) {
            return row.testSpeed;
        }
    }
    return std::nullopt;
}
