#pragma once

#include <QString>

// Folders of this checkout and its build tree. They come from one generated source of the support
// library rather than from a definition on every test's command line, so that the compiler cache
// serves a fresh clone in another folder with what an earlier checkout compiled.

// A file under tests/data, e.g. testDataPath(u"/warp/registration_reply.json").
QString testDataPath(QStringView relative);

// A path under the build tree, e.g. testBuildPath(u"/test-output/home").
QString testBuildPath(QStringView relative);
