#pragma once

#include <functional>

#include <QWidget>

// What the window shows when the start failed: the error's message and a button that quits.
class StartupFailureView final : public QWidget {
    Q_OBJECT

public:
    StartupFailureView(const QString& message, const QString& quitLabel,
                       std::function<void()> onQuit, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(StartupFailureView)
};
