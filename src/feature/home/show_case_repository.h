#pragma once

#include "base/provider/provider.h"

// The first-run tutorial over the marked controls of the home screen.
class ShowCaseRepository {
public:
    virtual ~ShowCaseRepository() = default;

    virtual void startEvent() = 0;
};

// Whether the first-run tutorial has been started in this run, or its start scheduled: the
// application view starts it at most once per run, and the drawer's replay entry sets it too.
inline bool showcaseStarted = false;

inline const Provider<ShowCaseRepository> showCaseRepositoryProvider{
    "showCaseRepositoryProvider", Provider<ShowCaseRepository>::Unimplemented{}};
