#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QComboBox>

#include "view/components/bordered_drop_down.h"

// One entry of a BorderedDropDownButton: the value and the text shown for it.
template <class T>
struct DropDownItem {
    T value;
    QString label;
};

// A drop-down of typed values inside a bordered frame with a caption. It shows `value` (nothing
// while it is empty or not among the items) and calls the change callback with the entry the user
// picks; the owner then shows the new value with setValue().
template <class T>
class BorderedDropDownButton final : public BorderedDropDown {
public:
    using OnChanged = std::function<void(const T&)>;

    BorderedDropDownButton(const QString& label, std::vector<DropDownItem<T>> items,
                           std::optional<T> value, OnChanged onChanged, QWidget* parent = nullptr)
        : BorderedDropDown(label, parent), m_onChanged(std::move(onChanged)) {
        setItems(std::move(items));
        setValue(std::move(value));
        QObject::connect(comboBox(), &QComboBox::activated, this, [this](int index) {
            if (m_onChanged && index >= 0 && index < static_cast<int>(m_items.size())) {
                m_onChanged(m_items[static_cast<std::size_t>(index)].value);
            }
        });
    }

    void setItems(std::vector<DropDownItem<T>> items) {
        m_items = std::move(items);
        const QSignalBlocker blocker(comboBox());
        comboBox()->clear();
        for (const auto& item : m_items) {
            comboBox()->addItem(item.label);
        }
        setValue(m_value);
    }

    void setValue(std::optional<T> value) {
        m_value = std::move(value);
        int index = -1;
        if (m_value) {
            const auto it = std::find_if(m_items.begin(), m_items.end(), [this](const auto& item) {
                return item.value == *m_value;
            });
            if (it != m_items.end()) {
                index = static_cast<int>(it - m_items.begin());
            }
        }
        const QSignalBlocker blocker(comboBox());
        comboBox()->setCurrentIndex(index);
    }

    const std::optional<T>& value() const { return m_value; }

private:
    std::vector<DropDownItem<T>> m_items;
    std::optional<T> m_value;
    OnChanged m_onChanged;
};
