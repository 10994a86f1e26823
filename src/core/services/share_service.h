#pragma once

#include <QString>

#include "base/provider/provider.h"

// Passes a text on to wherever the user wants it: the platform's share sheet where it has one; the
// desktop copies it to the clipboard and says so in a snack bar (DesktopShareService).
class ShareService {
public:
    virtual ~ShareService() = default;

    // `subject` names the text where the platform shows a subject.
    virtual void share(const QString& text, const QString& subject) = 0;
};

// Start-up overrides it with the desktop's; tests with FakeShareService.
inline const Provider<ShareService> shareServiceProvider{"shareServiceProvider",
                                                         Provider<ShareService>::Unimplemented{}};
