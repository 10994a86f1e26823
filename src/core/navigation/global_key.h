#pragma once

#include <QtGlobal>

// A handle that code outside the view holds to reach a part of the view that may not exist yet
// (the navigator, the snack-bar host): the part attaches itself while it lives.
template <class T>
class GlobalKey final {
public:
    GlobalKey() = default;
    Q_DISABLE_COPY_MOVE(GlobalKey)

    // The attached part, nullptr while there is none.
    T* current() const { return m_current; }
    void attach(T& part) { m_current = &part; }
    // Detaches `part` when it is the attached one.
    void detach(const T& part) {
        if (m_current == &part) {
            m_current = nullptr;
        }
    }

private:
    T* m_current = nullptr;
};
