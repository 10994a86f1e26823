#include "shared_channel/server_switch.h"

#include "base/errors/errors.h"
#include "base/json/strict_json.h"

std::string ServerSwitch::toText() const {
    return Json{{"from", from}, {"to", to}}.dump();
}

std::optional<ServerSwitch> ServerSwitch::fromText(const std::string& text) {
    try {
        const Json object = StrictJson::parseObject(text);
        return ServerSwitch{.from = StrictJson::requireString(object, "from"),
                            .to = StrictJson::requireString(object, "to")};
    } catch (const AppError&) {
        return std::nullopt;
    }
}
