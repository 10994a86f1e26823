#pragma once

#include <string>

#include <QVariant>

// How callers read the answers of the method channel: only the exact values count, so a native
// side that answers "Connected" or the text "true" is not taken at its word.
namespace ChannelAnswers {

// The exact text "connected".
bool isConnected(const QVariant& answer);
// The boolean true.
bool isTrue(const QVariant& answer);
// The answer's text form, as the callers log it ("" for no answer).
std::string text(const QVariant& answer);

}  // namespace ChannelAnswers
