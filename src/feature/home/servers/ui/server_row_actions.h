#pragma once

#include "feature/home/servers/ui/server_row_menu.h"

class ProviderContainer;
class QWidget;

// The row actions over the services of the run: the speed tester's single test, the QR dialog
// and share message of the server's own encrypted link, the server form, and the table.
namespace ServerRowActions {

// `context` is the widget the dialogs open over; it must outlive nothing but its own menus.
ServerRowMenu::Actions fromContainer(ProviderContainer& container, QWidget* context);

}  // namespace ServerRowActions
