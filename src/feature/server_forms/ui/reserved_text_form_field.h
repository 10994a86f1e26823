#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class QLineEdit;

// One row: the caption "Reserved" and three equally wide numeric fields without labels, showing
// elements 0, 1 and 2 of the list (empty when absent). An edit of field i reports its whole text
// with i.
class ReservedTextFormField final : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const std::string& text, int index)>;

    ReservedTextFormField(const std::optional<std::vector<std::string>>& reserved,
                          OnChanged onChanged, QWidget* parent = nullptr);

    QLineEdit* field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }

private:
    std::array<QLineEdit*, 3> m_fields{};
};
