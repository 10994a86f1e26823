/*
 * Writes and reads a server switch as JSON text; an empty `to` is written out as well, because
 * reading requires the key.
 */
#include "shared_channel/server_switch.h"

#include "base/errors/errors.h"
#include "base/json/strict_json.h"

std::string ServerSwitch::toText() const {
    return Json{{"from", from}, {"to", to}, {"problem", std::string(enumName(problem))}}.dump();
}

std::optional<ServerSwitch> ServerSwitch::fromText(const std::string& text) {
    try {
        const Json object = StrictJson::parseObject(text);
        const auto problem = StrictJson::optionalString(object, "problem");
        // An absent or unfamiliar problem falls back to silent, while a missing "from" or "to"
        // throws and voids the whole result.
        return ServerSwitch{
            .from = StrictJson::requireString(object, "from"),
            .to = StrictJson::requireString(object, "to"),
            .problem =
                enumFromName<ServerProblem>(problem.value_or("")).value_or(ServerProblem::silent),
        };
    } catch (const AppError&) {
        return std::nullopt;
    }
}
