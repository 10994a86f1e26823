/*
 * Extracts the host from domainName anew on each call; nothing is cached.
 */
#include "core/model/domain.h"
#include "core/utils/validator.h"

std::string Domain::domain() const {
    return Validator::extractDomain(domainName);
}
