#pragma once

#include <qcoro/qcorotask.h>

class Startup;

// Runs the start-up inside the guarded zone: from here on, every error that nothing handled, in
// the start-up or in work started later in the run, is written to the developer log, logged on
// the root logger at SEVERE and sent to the crash reporter. When the start-up fails, the window
// shows its message and a way to quit. Messages of the UI toolkit go to the developer log only.
// `startup` must outlive the run.
QCoro::Task<void> bootstrap(Startup& startup);
