#pragma once

#include "base/provider/provider.h"
#include "core/utils/dns_resolver.h"

// The system's name resolution for the run. Start-up overrides it with
// PlatformFactory::createDnsResolver(); tests with FakeDnsResolver.
inline const Provider<DnsResolver> dnsResolverProvider{"dnsResolverProvider",
                                                       Provider<DnsResolver>::Unimplemented{}};
