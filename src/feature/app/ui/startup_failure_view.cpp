/*
 * Shows a start-up error as word-wrapped, selectable text with a quit button under it, held in the
 * vertical middle by a stretch above and below.
 */
#include "feature/app/ui/startup_failure_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartupFailureView::StartupFailureView(const QString& message, const QString& quitLabel,
                                       std::function<void()> onQuit, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("startupFailureMessage"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto* quit = new QPushButton(quitLabel, this);
    quit->setObjectName(QStringLiteral("startupFailureQuit"));
    // The button only calls onQuit and closes nothing itself; an empty function would throw
    // std::bad_function_call at the click.
    connect(quit, &QPushButton::clicked, this, [onQuit = std::move(onQuit)] { onQuit(); });
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    layout->addStretch();
}
