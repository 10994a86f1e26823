// The add-server screen's notifier over the importer: the state around one import.

#include <gtest/gtest.h>

#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/import_test_bed.h"
#include "support/event_loop.h"

TEST(AddServerNotifier, LoadingIsClearedOnEveryPathAndTheFieldOnlyOnSuccess) {
    ImportTestBed bed;
    AddServerNotifier notifier(bed.importer);
    // Collects the loading value of each state the notifier announces, so that the passing rise to
    // true is seen although it is false again once a submit has ended.
    std::vector<std::optional<bool>> loading;
    const auto listener =
        notifier.listen([&](const AddServerState& state) { loading.push_back(state.loading); });

    for (const std::string& text : {std::string("hello world"), std::string()}) {
        notifier.setUrl(text);
        EXPECT_THROW(runTask(notifier.submit()), FormatError);
        EXPECT_EQ(notifier.state().loading, std::optional<bool>(false));
        EXPECT_EQ(notifier.state().url, text);
    }
    notifier.setUrl(vlessLink(1));
    EXPECT_EQ(runTask(notifier.submit()).size(), 1u);
    EXPECT_EQ(notifier.state().loading, std::optional<bool>(false));
    EXPECT_EQ(notifier.state().url, "");
    // One rise for each of the three submits: the two refused texts and the link. A refused text
    // therefore also passes through the loading state.
    EXPECT_EQ(std::count(loading.begin(), loading.end(), std::optional<bool>(true)), 3);
}

TEST(AddServerNotifier, SecondSubmitWhileOneRunsIsRefused) {
    ImportTestBed bed;
    // The delayed location answer keeps the first import unfinished while the second submit is
    // tried.
    bed.location.setDefaultReply(
        FakeHttpServer::Reply::json(200, R"({"ip":"x","country_code":"NL"})").withDelay(50ms));
    AddServerNotifier notifier(bed.importer);
    notifier.setUrl(vlessLink(1));
    auto first = notifier.submit();
    // The task runs up to its first wait when it is called, so loading is set before anything
    // awaits it.
    EXPECT_TRUE(notifier.state().isLoading());
    EXPECT_THROW(runTask(notifier.submit()), StateError);
    EXPECT_EQ(runTask(std::move(first)).size(), 1u);
    // The refusal leaves the running import alone: it still ends with its one server and one row.
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns"), 1);
}

TEST(AddServerNotifier, BulkImportUnticksTheShareChoice) {
    ImportTestBed bed;
    AddServerNotifier notifier(bed.importer);
    notifier.setPublic(true);
    // 21 links is the smallest import that is stored as one batch, all private.
    notifier.setUrl(vlessLinks(21));
    runTask(notifier.submit());
    EXPECT_FALSE(notifier.state().isPublic);
}

TEST(AddServerNotifier, FlagsOfAnImportStayWithIt) {
    ImportTestBed bed;
    bed.location.setDefaultReply(FakeHttpServer::Reply::text(500, {}));
    AddServerNotifier notifier(bed.importer);
    // The host has no entry in the name table and the location server answers 500, so one import
    // raises both flags.
    notifier.setUrl(vlessLink(1, "gone.invalid"));
    runTask(notifier.submit());
    EXPECT_TRUE(notifier.state().httpRequestError);
    EXPECT_TRUE(notifier.state().ipLookUpError);

    // The next import asks again.
    bed.location.setDefaultReply(
        FakeHttpServer::Reply::json(200, R"({"ip":"x","country_code":"NL"})"));
    bed.dns->setAddresses("back.example", {QHostAddress(QStringLiteral("192.0.2.8"))});
    notifier.setUrl(vlessLink(2, "back.example"));
    const auto built = runTask(notifier.submit());
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].country, "nl");
    // Both flags start afresh with each import; left standing, they would blame this one for the
    // failures of the last.
    EXPECT_FALSE(notifier.state().httpRequestError);
    EXPECT_FALSE(notifier.state().ipLookUpError);
}
