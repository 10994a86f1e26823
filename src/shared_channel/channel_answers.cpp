/*
 * Tests the stored type before the value, because QVariant converts freely: without the check, the
 * number 1 would count as true.
 */
#include "shared_channel/channel_answers.h"

namespace ChannelAnswers {

bool isConnected(const QVariant& answer) {
    return answer.typeId() == QMetaType::QString && answer.toString() == QLatin1String("connected");
}

bool isTrue(const QVariant& answer) {
    return answer.typeId() == QMetaType::Bool && answer.toBool();
}

std::string text(const QVariant& answer) {
    return answer.toString().toStdString();
}

}  // namespace ChannelAnswers
