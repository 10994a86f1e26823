#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/test_paths.h"
#include "tutorial_window_bed.h"
#include "view/components/raised_button.h"
#include "view/dialog/dialog_panel.h"
#include "view/dialog/modal_barrier.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

using namespace std::chrono_literals;

// The servers tab's top section as the steps two and six point at it, under the names the tutorial
// looks for: the request button and the list of the top servers. It covers the tab's own page,
// whose controls it hides, so that the pictures do not depend on the servers in a database.
QWidget* putTopSection(QWidget* serversTab) {
    for (auto* child : serversTab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
    }
    const auto& t = InterfaceLanguage::texts();
    auto* section = new QWidget(serversTab);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 24, 24, 24);
    auto* header = new QHBoxLayout;
    header->addWidget(new TextLabel(t.topServers(), CustomTypography::h20b()), 1);
    auto* request = new QPushButton(t.requestFastVpn());
    request->setObjectName(QStringLiteral("requestFastVpnButton"));
    header->addWidget(request);
    column->addLayout(header);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("topServersList"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#topServersList { background: #24263E; border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(panel);
    for (const char* country :
         {"Germany  ·  42 ms", "Netherlands  ·  57 ms", "Finland  ·  63 ms"}) {
        rows->addWidget(new TextLabel(QString::fromUtf8(country), CustomTypography::body100r()));
    }
    column->addWidget(panel);
    column->addStretch(1);
    section->show();
    return section;
}

// The fast-servers dialog's content with a first row the tutorial can pick.
QWidget* openFastServersDialog(QWidget* window) {
    auto* dialog = new DialogPanel;
    dialog->setObjectName(QStringLiteral("fastServersDialog"));
    dialog->setTitle(new TextLabel(InterfaceLanguage::texts().theBestServerDialogTitle(),
                                   CustomTypography::h20b()));
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    auto* first = new QPushButton(QStringLiteral("Germany  ·  42 ms"));
    first->setObjectName(QStringLiteral("fastServerRow"));
    rows->addWidget(first);
    rows->addWidget(new QPushButton(QStringLiteral("Netherlands  ·  57 ms")));
    dialog->setContent(content, false);
    new ModalBarrier(window, dialog);
    return dialog;
}

// Every step over the home screen, in English and in Urdu (right to left), with what each shows
// checked: the step's control cut out of the dimmed window, undimmed, and the white tooltip with
// the step's sentences in the language beside it.
TEST(TutorialScreenshots, EveryStepOverTheHomeScreen) {
    const QString dir = testBuildPath(u"/test-output/tutorial/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    for (const char* language : {"en", "ur"}) {
        TutorialWindowBed bed;
        InterfaceLanguage::set(language);
        processEvents();
        const bool rtl = std::string(language) == "ur";
        ASSERT_EQ(bed.window->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget* serversTab = bed.home->findChild<QStackedWidget*>()->widget(1);
        QWidget* topSection = putTopSection(serversTab);
        const struct {
            ShowCaseStep step;
            HomeTab tab;
            bool testRunning;
            bool dialog;
        } steps[] = {
            {ShowCaseStep::one, HomeTab::main, false, false},
            {ShowCaseStep::two, HomeTab::servers, false, false},
            {ShowCaseStep::three, HomeTab::servers, true, false},
            {ShowCaseStep::four, HomeTab::servers, true, true},
            {ShowCaseStep::five, HomeTab::main, false, false},
            {ShowCaseStep::six, HomeTab::servers, false, false},
        };
        int number = 0;
        for (const auto& s : steps) {
            ++number;
            bed.tutorial->sequence().dismiss();
            bed.tabs->select(s.tab);
            bed.home->showTester({.started = s.testRunning, .progress = 40});
            if (s.dialog) {
                openFastServersDialog(bed.window.get());
            }
            processEvents();
            topSection->setGeometry(serversTab->rect());
            processEvents();
            const QImage plain = bed.window->grab().toImage();
            bed.tutorial->sequence().start({s.step});
            processEvents();
            // The tooltip in its place, after its entry.
            bed.clock.advance(2500ms);
            bed.overlay->followTarget();
            processEvents();
            const QImage picture = bed.window->grab().toImage();
            ASSERT_FALSE(picture.isNull());
            const QString name =
                QStringLiteral("/step%1_%2.png").arg(number).arg(QLatin1String(language));
            EXPECT_TRUE(picture.save(dir + name));
            SCOPED_TRACE(name.toStdString());

            QWidget* target = bed.overlay->target();
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->objectName(), QString::fromLatin1(showCaseStepSpec(s.step).target));
            const QRect cut = bed.overlay->cutOut();
            const QRect tip = bed.overlay->tooltipBox();
            // Around the control; for the progress line, around its text at the line's start.
            const QRect where(target->mapTo(bed.window.get(), QPoint()), target->size());
            const QPoint start = rtl ? QPoint(where.right() - 12, where.center().y())
                                     : QPoint(where.left() + 12, where.center().y());
            EXPECT_TRUE(cut.contains(s.step == ShowCaseStep::three ? start : where.center()));
            EXPECT_FALSE(tip.intersects(cut));
            EXPECT_TRUE(bed.window->rect().contains(tip));
            // Undimmed inside the cut-out, dimmed outside it and the tooltip, white in the
            // tooltip's margin.
            const qreal ratio = picture.devicePixelRatio();
            const auto at = [&](const QImage& image, QPoint p) {
                return image.pixelColor((QPointF(p) * ratio).toPoint());
            };
            const QPoint inside = cut.center();
            EXPECT_EQ(at(picture, inside), at(plain, inside));
            QPoint outside(8, 8);
            EXPECT_FALSE(cut.contains(outside) || tip.contains(outside));
            EXPECT_LT(at(picture, outside).lightness(), at(plain, outside).lightness() + 1);
            EXPECT_LT(at(picture, outside).value(), std::max(1, at(plain, outside).value()));
            EXPECT_EQ(at(picture, QPoint(tip.left() + 5, tip.center().y())), QColor(Qt::white));
            EXPECT_EQ(bed.overlay->tooltipTexts(),
                      tutorialSentences(s.step, *lookupAppLocalizations(language)));
            if (s.dialog) {
                ModalBarrier::of(target)->dismiss();
                processEvents();
            }
        }
        // Right to left the bar reads from the right: Home stands right of Profile.
        EXPECT_EQ(bed.home->barItem(0)->x() > bed.home->barItem(2)->x(), rtl);
        InterfaceLanguage::set("en");
    }
}

}  // namespace

namespace {

// Step five after step four was passed over on the servers tab (no fast-servers dialog came up),
// in English and in Arabic: the step brings back the Home tab and cuts its start button out, with
// the sentence below it, instead of saying the button is missing.
TEST(TutorialScreenshots, StepFiveShowsTheStartButtonAfterAPassedOverStepFour) {
    const QString dir = testBuildPath(u"/test-output/tutorial/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        TutorialWindowBed bed;
        InterfaceLanguage::set(language);
        bed.tabs->select(HomeTab::servers);
        processEvents();
        bed.tutorial->sequence().start({ShowCaseStep::four, ShowCaseStep::five});
        processEvents();
        for (int wait = 0; wait < 4 && !bed.overlay->isVisible(); ++wait) {
            bed.clock.advance(TutorialOverlay::targetGrace);
            bed.overlay->followTarget();
        }
        ASSERT_TRUE(bed.tutorial->sequence().explainsMissingTarget()) << "step four passed over";
        processEvents();
        bed.click(bed.overlay->mapToParent(bed.overlay->rect().center()));
        ASSERT_EQ(bed.step(), ShowCaseStep::five);
        // The tooltip in its place, after its entry.
        bed.clock.advance(2500ms);
        bed.overlay->followTarget();
        bed.overlay->update();
        processEvents();
        const QImage picture = windowPicture(bed.window.get());
        EXPECT_TRUE(picture.save(
            dir + QStringLiteral("/step5_after_four_%1.png").arg(QLatin1String(language))));
        EXPECT_EQ(bed.tabs->state(), HomeTab::main);
        EXPECT_FALSE(bed.tutorial->sequence().explainsMissingTarget());
        const QWidget* button = bed.home->mainTab()->startButton();
        ASSERT_EQ(bed.overlay->target(), button);
        EXPECT_TRUE(bed.overlay->cutOut().contains(bed.centreOf(button)));
        EXPECT_GE(bed.overlay->tooltipBox().top(), bed.overlay->cutOut().bottom()) << "below";
        EXPECT_EQ(bed.overlay->tooltipTexts(),
                  QStringList{lookupAppLocalizations(language)->tutorialFiveStepSentence1()});
        EXPECT_EQ(picture.pixelColor((QPointF(bed.overlay->tooltipBox().left() + 5,
                                              bed.overlay->tooltipBox().center().y()) *
                                      picture.devicePixelRatio())
                                         .toPoint()),
                  QColor(Qt::white));
        bed.click(bed.overlay->mapToParent(bed.overlay->cutOut().center()));
        EXPECT_EQ(bed.presses, 1);
    }
    InterfaceLanguage::set("en");
}

}  // namespace
