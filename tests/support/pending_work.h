#pragma once

// Lets the work that a test's objects left behind end once the test's fixture has gone: after
// each test, the event loop runs until every spawned task has ended (at most a few seconds). A
// wait of an object that went ends on the next turn, and its coroutine frame is freed only then;
// without that turn it would stay allocated, or resume inside the next test of the process.
void finishPendingWorkAfterEachTest();
