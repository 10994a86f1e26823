# AES-CTR for the own links and the downloaded server list, X25519 for the WireGuard keys, AES-GCM
# for the user's data protection on Linux.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
# Only sources call it, so neither layer hands it on to what links them.
target_link_libraries(skarnelio_core PRIVATE OpenSSL::Crypto)
target_link_libraries(skarnelio_platform PRIVATE OpenSSL::Crypto)
