/*
 * Checks the JSON forms of the records sent over the shared channel and what each reader makes of
 * bad input. A frame that cannot be read becomes the default Message, while Variable, Statistic
 * and ResponseCommand throw, and an undecodable measurement becomes MeasurementResult::failed(). A
 * message carries its data as base64 text, which dataToString() and dataToMap() decode, throwing
 * when they cannot.
 */
#include <gtest/gtest.h>

#include "shared_channel/encoded_json.h"
#include "shared_channel/measurement_result.h"
#include "shared_channel/message.h"
#include "shared_channel/response_command.h"
#include "shared_channel/server_problem_report.h"
#include "shared_channel/server_switch.h"
#include "shared_channel/statistic.h"
#include "shared_channel/variable.h"
#include "support/test_clock.h"

namespace {

TEST(MessageTest, WithMapDataEncodesTheMapAndStampsUtc) {
    TestClock clock;
    const Json map = Json::parse(R"({"name":"settings","value":"{}","dateTime":null})");
    const auto message = Message::withMapData(map, clock);

    EXPECT_EQ(message.type, MessageType::variable);
    // The members come back in the order they were written. Sorted by name, dateTime would come
    // first, so this also fails if the Json type stops keeping insertion order.
    EXPECT_EQ(message.dataToString(), R"({"name":"settings","value":"{}","dateTime":null})");
    EXPECT_EQ(message.dataToMap(), map);
    const Json json = message.toJson();
    EXPECT_EQ(json["type"], "variable");
    EXPECT_TRUE(json["dateTime"].get<std::string>().ends_with("Z"));
    // The comparison takes in the time stamp, so the clock's time has to survive its text form.
    EXPECT_EQ(Message::fromJsonString(message.toJsonString()), message);
}

TEST(MessageTest, MalformedFramesBecomeTheUnknownEnvelope) {
    // The frames go from text that is not JSON, through a wrong shape and a missing or unknown
    // type, to members of the wrong kind. One bad member spoils the whole envelope: a valid
    // "variable" type is not kept when data is a number or the date cannot be read.
    const char* frames[] = {
        "hello",
        "[1,2]",
        R"({"data":null})",
        R"({"type":"greeting","data":null})",
        R"({"type":7})",
        R"({"type":"variable","data":12})",
        R"({"type":"variable","data":"e30=","dateTime":"yesterday"})",
        R"({"type":"variable","data":"e30=","dateTime":5})",
    };
    for (const char* frame : frames) {
        EXPECT_EQ(Message::fromJsonString(frame), Message{}) << frame;
    }
}

TEST(MessageTest, ReadsEveryTypeAndNullMembers) {
    // Going through the enum itself means that a type added later is tested without a change here.
    for (auto type : enumMembers<MessageType>()) {
        const auto text =
            R"({"type":")" + std::string(enumName(type)) + R"(","data":null,"dateTime":null})";
        EXPECT_EQ(Message::fromJsonString(text), (Message{type, std::nullopt, std::nullopt}))
            << text;
    }
    const auto stamped = Message::fromJsonString(
        R"({"type":"statistic","data":"e30=","dateTime":"2024-05-01T10:20:30.456Z"})");
    ASSERT_TRUE(stamped.dateTime);
    EXPECT_EQ(stamped.dateTime->toUtcIsoString(), "2024-05-01T10:20:30.456Z");
}

TEST(MessageTest, DataThatDoesNotDecodeFails) {
    // A message without data fails like one with broken data, instead of giving an empty text.
    EXPECT_THROW(Message{}.dataToString(), FormatError);
    EXPECT_THROW((Message{MessageType::variable, "not base64!", std::nullopt}.dataToString()),
                 FormatError);
    // Valid base64 of bytes that are not UTF-8.
    EXPECT_THROW((Message{MessageType::variable, "/w==", std::nullopt}.dataToString()),
                 FormatError);
    // This data is valid base64 and valid JSON, but an array is not a map, hence TypeError and not
    // FormatError.
    EXPECT_THROW(
        (Message{MessageType::variable, EncodedJson::encodeText("[1]"), std::nullopt}.dataToMap()),
        TypeError);
}

TEST(MessageTest, DeepOrOversizedFramesFailTyped) {
    // The brackets nest 100,000 deep, far past the 64 levels allowed. A recursive parser without
    // such a limit could run out of stack here.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_EQ(Message::fromJsonString(R"({"type":"variable","data":)" + deep + "}"), Message{});
    // The data alone is already maxFrameBytes long, so the members around it push the frame over
    // the limit.
    EXPECT_EQ(Message::fromJsonString(R"({"type":"variable","data":")" +
                                      std::string(Message::maxFrameBytes, 'A') + "\"}"),
              Message{});
    // Here the depth sits inside the encoded data, so it is dataToMap() that meets it, and that
    // throws instead of giving a default.
    const Message deepData{MessageType::variable, EncodedJson::encodeText(R"({"a":)" + deep + "}"),
                           std::nullopt};
    try {
        (void)deepData.dataToMap();
        ADD_FAILURE() << "read";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "JSON nesting is deeper than 64 levels");
    }
}

TEST(MessageTest, TextFormHidesTheData) {
    const auto message =
        Message{MessageType::variable, EncodedJson::encodeText("secret"), std::nullopt};
    EXPECT_EQ(message.toString().find(*message.data), std::string::npos);
}

TEST(PayloadTest, RecordsSurviveTheirJsonForm) {
    // This is 2024-05-01T10:20:30.456Z. The odd milliseconds make the comparisons fail if a
    // record's text form rounds to seconds.
    const auto when = DateTime::fromMillisecondsSinceEpoch(1'714'558'830'456);
    const Variable variable{VariableName::currentVPNId, "server-1", when};
    EXPECT_EQ(Variable::fromJson(variable.toJson()), variable);
    // The name is spelled out because a round trip alone would still pass if writing and reading
    // changed together.
    EXPECT_EQ(variable.toJson()["name"], "current_vpn_id");

    // The missing second value must come back as missing, not as zero or an empty text.
    const Statistic statistic{"server-1", std::nullopt, 10, 20, 300, 400, when};
    EXPECT_EQ(Statistic::fromJson(statistic.toJson()), statistic);

    // The measurement is encoded on its own and travels as the result text, so it is unpacked in
    // two steps below.
    const ResponseCommand response{"m-1", ResponseCommandType::measurement,
                                   MeasurementResult{512, 37}.toEncodedString()};
    EXPECT_EQ(ResponseCommand::fromJson(response.toJson()), response);
    EXPECT_EQ(MeasurementResult::fromEncodedString(response.result), (MeasurementResult{512, 37}));
}

TEST(PayloadTest, StatisticNumbersAreTruncated) {
    // Fractions are cut towards zero: 3.9 becomes 3, and -2.5 becomes -2 where rounding down would
    // give -3. A null stays without a value.
    const auto statistic = Statistic::fromJson(Json::parse(
        R"({"id":"a","currentDownLink":3.9,"currentUpLink":-2.5,"totalDownLink":7,"totalUpLink":null})"));
    EXPECT_EQ(statistic.currentDownLink, 3);
    EXPECT_EQ(statistic.currentUpLink, -2);
    EXPECT_EQ(statistic.totalDownLink, 7);
    EXPECT_EQ(statistic.totalUpLink, std::nullopt);
}

TEST(PayloadTest, PayloadsWithoutTheirRequiredFieldsFail) {
    // In order: no name, no value, a name that is not text, a name that is not known, and a value
    // that is not text.
    const char* variables[] = {R"({"value":"x"})", R"({"name":"settings"})",
                               R"({"name":3,"value":"x"})", R"({"name":"unheard_of","value":"x"})",
                               R"({"name":"settings","value":1})"};
    for (const char* text : variables) {
        EXPECT_ANY_THROW(Variable::fromJson(Json::parse(text))) << text;
    }
    // The id is required, and a number written as text is refused, not converted.
    EXPECT_ANY_THROW(Statistic::fromJson(Json::parse(R"({"totalDownLink":1})")));
    EXPECT_ANY_THROW(Statistic::fromJson(Json::parse(R"({"id":"a","totalDownLink":"1"})")));
    const char* responses[] = {R"({"type":"measurement","result":""})", R"({"id":"a","result":""})",
                               R"({"id":"a","type":"ping","result":""})",
                               R"({"id":"a","type":"unknown"})"};
    for (const char* text : responses) {
        EXPECT_ANY_THROW(ResponseCommand::fromJson(Json::parse(text))) << text;
    }
}

TEST(PayloadTest, UndecodableMeasurementResultsFail) {
    // The last three texts decode but have the wrong shape: an array, a missing delay, and a size
    // given as text. The reader answers with failed() and does not throw, so a caller has one
    // result to check.
    const std::string texts[] = {"abc", "", EncodedJson::encodeText("[]"),
                                 EncodedJson::encodeText(R"({"size":1})"),
                                 EncodedJson::encodeText(R"({"size":"1","delay":2})")};
    for (const auto& text : texts) {
        EXPECT_EQ(MeasurementResult::fromEncodedString(text), MeasurementResult::failed()) << text;
    }
    // Fractions are no failure; they are cut as in Statistic, 10.7 to 10 and 3.2 to 3.
    EXPECT_EQ(MeasurementResult::fromEncodedString(
                  EncodedJson::encodeText(R"({"size":10.7,"delay":3.2})")),
              (MeasurementResult{10, 3}));
}

// The host's word on a lost server: a switch or, without one, a report. An earlier host named no
// problem, and a later one may name one this version does not know: both read as silent in a
// switch, whose move still counts; a report of an unknown problem says nothing.
TEST(PayloadTest, ServerProblemsSurviveTheirTextAndUnknownOnesReadSilent) {
    // Each known problem goes through both records, so one added to the enum without a text form
    // would show here.
    for (const ServerProblem problem : enumMembers<ServerProblem>()) {
        const ServerSwitch change{.from = "a", .to = "b", .problem = problem};
        EXPECT_EQ(ServerSwitch::fromText(change.toText()), change);
        const ServerProblemReport report{.vpnId = "a", .problem = problem};
        EXPECT_EQ(ServerProblemReport::fromText(report.toText()), report);
    }
    // The empty "to" is kept as it stands and does not make the switch unreadable.
    EXPECT_EQ(ServerSwitch::fromText(R"({"from":"a","to":""})"),
              (ServerSwitch{.from = "a", .to = "", .problem = ServerProblem::silent}));
    EXPECT_EQ(ServerSwitch::fromText(R"({"from":"a","to":"b","problem":"quota"})"),
              (ServerSwitch{.from = "a", .to = "b", .problem = ServerProblem::silent}));
    EXPECT_EQ(ServerProblemReport::fromText(R"({"id":"a","problem":"quota"})"), std::nullopt);
    EXPECT_EQ(ServerProblemReport::fromText(R"({"id":"a"})"), std::nullopt);
    EXPECT_EQ(toWireName(VariableName::serverProblem), "server_problem");
}

}  // namespace
