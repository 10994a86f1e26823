/*
 * Wires one LinkImporter out of the container: each service is read from its own provider at the
 * moment the importer is built, and the importer gets them together in one Services value.
 */
#include "feature/add_server/link_importer_provider.h"

#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "core/app/config.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/services/crash_reporter.h"
#include "core/utils/dns_resolver_provider.h"
#include "core/utils/share_link/own_link_codec_provider.h"
#include "feature/add_server/http_import_network.h"

const Provider<LinkImporter> linkImporterProvider{
    "linkImporterProvider", [](ProviderContainer& container) {
        // HttpImportNetwork is made here around the HTTP repository instead of being read from a
        // provider. The crash reporter is the one optional service.
        return std::make_shared<LinkImporter>(LinkImporter::Services{
            .database = container.read(databaseProvider),
            .network = std::make_shared<HttpImportNetwork>(container.read(httpRepositoryProvider)),
            .resolver = container.read(dnsResolverProvider),
            .codec = container.read(ownLinkCodecProvider),
            .crashReporter = readIfProvided(container, crashReporterProvider),
            .clientId = container.read(configProvider)->clientId,
        });
    }};
