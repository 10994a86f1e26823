# Country names, relative times and numbers in the interface's language (l10n/display_format):
# Debian's ICU, the library Qt itself is built on.
find_package(ICU REQUIRED COMPONENTS uc i18n)
target_link_libraries(skarnelio_core PRIVATE ICU::uc ICU::i18n)
