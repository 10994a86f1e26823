#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>

#include "core/view/components/delete_confirmation_dialog.h"
#include "core/view/dialog/modal_barrier.h"
#include "core/view/view_test_window.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"

// A change of language keeps the widgets and their state: the open dialog is the same object with
// the new texts, the layout runs right to left for Persian, and the script's family leads the
// font; back in English it runs left to right again.
TEST(InterfaceLanguage, ChangeRereadsTextsInPlace) {
    const auto window = makeThemedWindow();
    auto task = DeleteConfirmationDialog::openDialog(window.get());
    auto* dialog = qobject_cast<ConfirmationDialog*>(window->findChild<ModalBarrier*>()->dialog());
    ASSERT_EQ(dialog->yesButton()->text(), QStringLiteral("Yes"));

    InterfaceLanguage::set("fa_IR");
    EXPECT_EQ(InterfaceLanguage::code(), "fa");
    EXPECT_EQ(window->findChild<ModalBarrier*>()->dialog(), dialog);
    const auto persian = lookupAppLocalizations("fa");
    EXPECT_EQ(dialog->yesButton()->text(), persian->yes());
    EXPECT_EQ(dialog->cancelButton()->text(), persian->cancel());
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(QApplication::font().families().value(0), QStringLiteral("Lato"));

    InterfaceLanguage::set("sv");  // not offered: English
    EXPECT_EQ(InterfaceLanguage::code(), "en");
    EXPECT_EQ(dialog->yesButton()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(dialog->layoutDirection(), Qt::LeftToRight);
    dialog->yesButton()->click();
    EXPECT_EQ(runTask(std::move(task)), true);
}
