#pragma once

#include <any>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "view/dialog/modal_barrier.h"

// Shows `dialog` modally in the window of `context` and completes with the value it closed with;
// none when it was dismissed (a click beside it, Esc), closed with a value of another type, or
// went with its window.
template <class T>
QCoro::Task<std::optional<T>> openModal(QWidget* context, QWidget* dialog) {
    auto* barrier = new ModalBarrier(context->window(), dialog);
    const std::any value = co_await barrier->result();
    if (const auto* typed = std::any_cast<T>(&value)) {
        co_return *typed;
    }
    co_return std::nullopt;
}
