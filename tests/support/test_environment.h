#pragma once

// Gives the test process a private, empty home: HOME and the XDG folders point into a fresh
// temporary folder that is removed when the process ends. Call before the Qt application exists.
void prepareTestEnvironment();
