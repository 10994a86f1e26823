#pragma once

#include <qcoro/qcorotask.h>

// A page that may refuse to be left by the back action (a form with unsaved changes, say)
// implements this beside QWidget; the router asks it before it pops the page for the user.
class BackGuard {
public:
    virtual ~BackGuard() = default;
    // Whether the page may go now; it may ask the user first.
    virtual QCoro::Task<bool> mayPop() = 0;
};
