/*
 * Builds a Route that calls the given factory with the container whenever it has to make its page,
 * and wires that page's backClicked signal to a pop of the navigator. The page type therefore
 * needs a backClicked signal.
 */
#pragma once

#include <any>
#include <functional>

#include <QObject>

#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "view/router/route.h"

// The route of a developer page: the page made by `make`, its back button popping it.
template <class Page>
Route developerRoute(ProviderContainer& container, const char* location,
                     std::function<Page*(ProviderContainer&)> make) {
    const QString path = QString::fromLatin1(location);
    // The container is held by reference, so it must outlive the route.
    return Route{path, path, [&container, make = std::move(make)](const std::any&) -> QWidget* {
                     Page* page = make(container);
                     QObject::connect(page, &Page::backClicked, page,
                                      [navigator = container.read(navigatorKeyProvider)] {
                                          // Asked at the click, not when the page is made; without
                                          // a current navigation the click does nothing.
                                          if (Navigation* current = navigator->current()) {
                                              current->pop();
                                          }
                                      });
                     return page;
                 }};
}
