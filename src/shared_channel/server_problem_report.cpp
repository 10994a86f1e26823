/*
 * Writes and reads the report as JSON text, with vpnId under the key "id"; reading turns the
 * parser's errors into an empty result.
 */
#include "shared_channel/server_problem_report.h"

#include "base/errors/errors.h"
#include "base/json/strict_json.h"

std::string ServerProblemReport::toText() const {
    return Json{{"id", vpnId}, {"problem", std::string(enumName(problem))}}.dump();
}

std::optional<ServerProblemReport> ServerProblemReport::fromText(const std::string& text) {
    try {
        const Json object = StrictJson::parseObject(text);
        const auto problem =
            enumFromName<ServerProblem>(StrictJson::requireString(object, "problem"));
        // A missing "problem" throws and ends in the catch below, while an unfamiliar name such as
        // "dns" leaves here.
        if (!problem) {
            return std::nullopt;
        }
        return ServerProblemReport{.vpnId = StrictJson::requireString(object, "id"),
                                   .problem = *problem};
    } catch (const AppError&) {
        return std::nullopt;
    }
}
