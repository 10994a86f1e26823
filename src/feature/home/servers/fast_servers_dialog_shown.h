#pragma once

// Whether the fast-servers dialog is scheduled or open. It lets the dialog open once per result of
// the best-server search: set when the dialog is scheduled, cleared when it closes or a server is
// picked in it, and cleared by the search just before it publishes a new result.
inline bool isFastServersDialogShown = false;
