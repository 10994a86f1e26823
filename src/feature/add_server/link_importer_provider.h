#pragma once

#include "base/provider/provider.h"
#include "feature/add_server/link_importer.h"

// The importer of the run, over the database, the HTTP service, the system's name resolution,
// the own-link codec and the crash reporter (when the run has one).
extern const Provider<LinkImporter> linkImporterProvider;
