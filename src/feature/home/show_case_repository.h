#pragma once

#include "base/provider/provider.h"

// The first-run tutorial over the marked controls of the home screen.
class ShowCaseRepository {
public:
    virtual ~ShowCaseRepository() = default;

    virtual void startEvent() = 0;
};

inline const Provider<ShowCaseRepository> showCaseRepositoryProvider{
    "showCaseRepositoryProvider", Provider<ShowCaseRepository>::Unimplemented{}};
