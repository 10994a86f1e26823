/*
 * Tests the dialog that lists subscriptions page by page, with a search field. Data runs in a
 * circle: the dialog asks for rows through a callback, which the fixture only records in `loads`,
 * and rows reach it through `stream`, which the tests fill by feed(). So a test decides when an
 * answer arrives and can check what was asked before it. The dialog's own answer comes from the
 * task opened in SetUp() and is read by result() after a click has ended the dialog.
 */
#include "view/components/list_search_dialog.h"

#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "support/event_loop.h"
#include "view/dialog/modal_barrier.h"
#include "view/view_test_window.h"

namespace {

using Rows = ListSearchDialog::Rows;
using Load = std::pair<int, std::optional<QString>>;

// Ids, addresses and remarks are numbered from 0: rows(2) has the ids "group0" and "group1". The
// id is what picking a row gives back.
Rows rows(int count, const std::string& prefix = "group") {
    Rows list;
    for (int i = 0; i < count; ++i) {
        Model::Subscription row;
        row.id = prefix + std::to_string(i);
        row.url = "https://lists.example/" + std::to_string(i);
        row.remark = prefix + " " + std::to_string(i);
        list.push_back(row);
    }
    return list;
}

class ListSearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = makeThemedWindow();
        task.emplace(ListSearchDialog::openDialog(
            window.get(),
            [this](int limit, std::optional<QString> term) { loads.emplace_back(limit, term); },
            stream));
        dialog = qobject_cast<ListSearchDialog*>(window->findChild<ModalBarrier*>()->dialog());
        ASSERT_NE(dialog, nullptr);
    }

    // Stands for the arrival of an answer. Events are processed so that the rows are laid out and
    // the scroll bar has its new range before a test scrolls.
    void feed(Rows list) {
        stream.setState(AsyncValue<Rows>::data(std::move(list)));
        processEvents();
    }

    void scrollToEnd() {
        auto* bar = dialog->list()->verticalScrollBar();
        bar->setValue(bar->maximum());
        processEvents();
    }

    // Moves the task out, so it can be called once in a test, and after the dialog has been ended;
    // before that it would wait.
    std::optional<std::string> result() { return runTask(std::move(*task)); }

    std::unique_ptr<QWidget> window;
    StateController<AsyncValue<Rows>> stream{AsyncValue<Rows>::loading()};
    std::optional<QCoro::Task<std::optional<std::string>>> task;
    std::vector<Load> loads;
    // Not owned; it belongs to the window and must not be used once the dialog has closed.
    ListSearchDialog* dialog = nullptr;
};

}  // namespace

// Scrolling near the end asks for 50 more rows once until they arrive; typing asks for 50 rows
// with the text and keeps the counter, so the next page after 150 rows is 200 with the text; the
// clear button asks for 50 rows without a text.
TEST_F(ListSearchDialogTest, PagesAndSearches) {
    feed(rows(50));
    scrollToEnd();
    auto* bar = dialog->list()->verticalScrollBar();
    // A scroll bar set to the value it already has sends no signal, so it is moved one step back
    // before it goes to the end again. That second visit must not repeat the request for 100 rows.
    bar->setValue(bar->maximum() - 1);
    scrollToEnd();
    EXPECT_EQ(loads, (std::vector<Load>{{100, QString()}}));

    feed(rows(100));
    scrollToEnd();
    feed(rows(150));
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads.back(), (Load{150, QString()}));

    QTest::keyClicks(dialog->searchField(), QStringLiteral("ab"));
    // Each key asks at once, without waiting for a pause in the typing.
    EXPECT_EQ(loads.at(2), (Load{50, QStringLiteral("a")}));
    EXPECT_EQ(loads.at(3), (Load{50, QStringLiteral("ab")}));
    feed(rows(50, "ab"));
    EXPECT_EQ(dialog->rowWidgets().size(), 50);
    scrollToEnd();
    // Only 50 rows are shown, yet the limit goes on from 150: 150 + 50 = 200.
    EXPECT_EQ(loads.back(), (Load{200, QStringLiteral("ab")}));

    ASSERT_TRUE(dialog->isClearButtonVisible());
    auto* clear = dialog->searchField()->findChildren<QAction*>().value(0);
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    // The cleared search has no term at all, unlike the paging before any search, whose term is
    // present but empty.
    EXPECT_EQ(loads.back(), (Load{50, std::nullopt}));
    // 100, 150, "a", "ab", 200 and the clear make six; emptying the field must not add a seventh.
    EXPECT_EQ(loads.size(), 6u);
    EXPECT_TRUE(dialog->searchField()->text().isEmpty());
    EXPECT_FALSE(dialog->isClearButtonVisible());

    dialog->cancelButton()->click();
    EXPECT_EQ(result(), std::nullopt);
}

// What stands in place of the list: loading, the empty list's text, the error, the rows (by
// remark, or by address without one).
TEST_F(ListSearchDialogTest, ShowsTheStreamsState) {
    EXPECT_TRUE(dialog->messageText().isEmpty());
    EXPECT_FALSE(dialog->isClearButtonVisible());
    feed({});
    EXPECT_EQ(dialog->messageText(), QStringLiteral("No Item Found"));
    stream.setState(AsyncValue<Rows>::error(std::make_exception_ptr(StateError("query failed"))));
    EXPECT_TRUE(dialog->messageText().startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(dialog->messageText().contains(QStringLiteral("query failed")));

    auto list = rows(2);
    // Without a remark the row falls back to its address, yet a click on it still gives its id.
    list[1].remark.reset();
    feed(list);
    const auto shown = dialog->rowWidgets();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->accessibleName(), QStringLiteral("group 0"));
    EXPECT_EQ(shown[1]->accessibleName(), QStringLiteral("https://lists.example/1"));
    EXPECT_TRUE(dialog->messageText().isEmpty());

    QTest::mouseClick(qobject_cast<QAbstractButton*>(shown[1]), Qt::LeftButton);
    EXPECT_EQ(result(), "group1");
}

// Only Show All gives "all".
TEST_F(ListSearchDialogTest, ShowAllGivesAll) {
    feed(rows(3));
    dialog->showAllButton()->click();
    EXPECT_EQ(result(), "all");
}
