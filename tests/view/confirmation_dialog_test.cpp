#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/event_loop.h"
#include "view/components/admin_privilege_dialog.h"
#include "view/components/delete_confirmation_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/dialog/open_modal.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

enum class Answer { yes, cancel, escape, barrier };

using Open = std::function<QCoro::Task<std::optional<bool>>(QWidget*)>;

std::optional<bool> answer(const Open& open, Answer how) {
    const auto window = makeThemedWindow();
    auto task = open(window.get());
    auto* barrier = window->findChild<ModalBarrier*>();
    if (!barrier) {
        ADD_FAILURE() << "no dialog shown";
        return std::nullopt;
    }
    auto* dialog = qobject_cast<ConfirmationDialog*>(barrier->dialog());
    switch (how) {
        case Answer::yes:
            QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
            break;
        case Answer::cancel:
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            break;
        case Answer::escape:
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : barrier,
                            Qt::Key_Escape);
            break;
        case Answer::barrier:
            QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
            break;
    }
    auto result = runTask(std::move(task));
    processEvents();
    EXPECT_EQ(window->findChild<ModalBarrier*>(), nullptr) << "the dialog stays after its answer";
    return result;
}

}  // namespace

// Yes gives true, Cancel false, Esc and a click beside the dialog no value: callers act only on
// true.
TEST(ConfirmationDialogs, AnswersGiveTrueFalseOrNothing) {
    const std::pair<const char*, Open> dialogs[] = {
        {"delete", &DeleteConfirmationDialog::openDialog},
        {"admin", &AdminPrivilegeDialog::openDialog},
    };
    const std::pair<Answer, std::optional<bool>> answers[] = {
        {Answer::yes, true},
        {Answer::cancel, false},
        {Answer::escape, std::nullopt},
        {Answer::barrier, std::nullopt},
    };
    for (const auto& [name, open] : dialogs) {
        for (const auto& [how, expected] : answers) {
            EXPECT_EQ(answer(open, how), expected) << name << " answer " << static_cast<int>(how);
        }
    }
}

// The dialogs show their texts in the language shown. On Linux the start's dialog says that VPN
// mode does not exist here and gives none of the Windows advice.
TEST(ConfirmationDialogs, ShowTheirTexts) {
    const auto window = makeThemedWindow();
    auto task = AdminPrivilegeDialog::openDialog(window.get());
    auto* dialog = qobject_cast<ConfirmationDialog*>(window->findChild<ModalBarrier*>()->dialog());
    EXPECT_EQ(dialog->yesButton()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QStringList shown;
    for (const auto* label : dialog->findChildren<TextLabel*>()) {
        shown << label->text();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("VPN Mode Unavailable")));
    EXPECT_TRUE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("not available on Linux")));
    EXPECT_FALSE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("administrator")));
    EXPECT_TRUE(
        shown.contains(QStringLiteral("Would you like to connect using Proxy mode instead?")));
    dialog->cancelButton()->click();
    EXPECT_EQ(runTask(std::move(task)), false);
}

// While a dialog is open, Tab moves among its own widgets only, and the widget that had the focus
// gets it back when the dialog closes.
TEST(ModalBarrier, KeepsTheFocusInsideTheDialog) {
    const auto window = makeThemedWindow();
    auto* field = new QLineEdit(window.get());
    field->show();
    field->setFocus();
    auto task = DeleteConfirmationDialog::openDialog(window.get());
    auto* barrier = window->findChild<ModalBarrier*>();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(barrier->dialog()->isAncestorOf(QApplication::focusWidget()));
    }
    barrier->dismiss();
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// A dialog whose window goes gives no value instead of leaving its opener waiting.
TEST(ModalBarrier, DialogGoneWithItsWindowGivesNoValue) {
    auto window = makeThemedWindow();
    auto task = openModal<bool>(window.get(), new QWidget);
    window.reset();
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
}
