# Build settings: values fixed when the application is built, never typed by the user and never
# shown. A release build takes each from -DSKARNELIO_<NAME>=... or from the untracked file named by
# SKARNELIO_SETTINGS_FILE; a development build without them gets values generated once for its build
# tree (kept in the cache), so that its database and links stay readable from run to run.

set(SKARNELIO_SETTINGS_FILE "${PROJECT_SOURCE_DIR}/build-settings.cmake" CACHE FILEPATH
    "Untracked CMake file that sets the SKARNELIO_* build settings of a release")
if(EXISTS "${SKARNELIO_SETTINGS_FILE}")
    include("${SKARNELIO_SETTINGS_FILE}")
endif()

set(_skarnelio_generated_settings)
set(_letters "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
set(_digits "0123456789")

function(_skarnelio_check_value name value)
    if(value MATCHES "[\"\\\\\n]" OR value MATCHES "\\)skn\"")
        message(FATAL_ERROR "Build setting SKARNELIO_${name} holds a character it may not hold")
    endif()
endfunction()

# A secret text: given, or generated from the alphabet with the given length.
macro(skarnelio_secret name length alphabet)
    if(NOT DEFINED SKARNELIO_${name})
        if(NOT DEFINED CACHE{SKARNELIO_DEV_${name}})
            string(RANDOM LENGTH ${length} ALPHABET "${alphabet}" _value)
            set(SKARNELIO_DEV_${name} "${_value}" CACHE INTERNAL "generated development value")
        endif()
        set(SKARNELIO_${name} "${SKARNELIO_DEV_${name}}")
        list(APPEND _skarnelio_generated_settings ${name})
    endif()
    _skarnelio_check_value(${name} "${SKARNELIO_${name}}")
endmacro()

# A public value: given, or the stand-in `default` in a development build.
macro(skarnelio_text name default)
    if(NOT DEFINED SKARNELIO_${name})
        set(SKARNELIO_${name} "${default}")
        list(APPEND _skarnelio_generated_settings ${name})
    endif()
    _skarnelio_check_value(${name} "${SKARNELIO_${name}}")
endmacro()

# An address of an outside service: given, or a loopback port where nothing answers, so that a
# development build never reaches a real host.
macro(skarnelio_address name)
    skarnelio_text(${name} "http://127.0.0.1:9")
endmacro()

skarnelio_secret(DATABASE_KEY 38 "${_letters}${_digits}+/")
skarnelio_secret(LINK_KEY 32 "${_letters}${_digits}")
skarnelio_secret(DEFAULT_CIPHER_KEY 32 "${_letters}${_digits}")
skarnelio_secret(SERVER_LIST_KEY 32 "${_letters}${_digits}")
skarnelio_secret(PUSH_PASSWORD 13 "${_letters}${_digits}")
skarnelio_address(SERVER_LIST_MIRROR_1)
skarnelio_address(SERVER_LIST_MIRROR_2)
skarnelio_address(PUBLIC_IP_HOST)
skarnelio_address(IP_LOCATION_HOST)
skarnelio_address(LOG_COLLECTION_HOST)
skarnelio_address(ACCOUNT_API_BASE)
skarnelio_address(ANALYTICS_HOST)
skarnelio_address(WARP_REGISTRATION_HOST)
skarnelio_address(GEO_RELEASE_API_BASE)
skarnelio_address(UPDATE_INFO_URL_1)
skarnelio_address(UPDATE_INFO_URL_2)
# The "os" entry of the update file whose download links this build offers.
if(WIN32)
    skarnelio_text(UPDATE_OS_KEY "windows")
else()
    skarnelio_text(UPDATE_OS_KEY "linux")
endif()
skarnelio_address(MAKER_WEBSITE)
skarnelio_address(MAKER_TELEGRAM)
skarnelio_address(MAKER_INSTAGRAM)
skarnelio_address(MAKER_X)
skarnelio_address(MAKER_YOUTUBE)
skarnelio_text(MAKER_CONTACT_EMAIL "contact@localhost")
# The application's listing in the Microsoft Store, whose review page rating opens on Windows.
skarnelio_text(WINDOWS_STORE_PRODUCT_ID "")
if(NOT DEFINED SKARNELIO_CRASH_REPORTER_DSN)
    # Empty: crash reports are kept locally and not sent.
    set(SKARNELIO_CRASH_REPORTER_DSN "")
    list(APPEND _skarnelio_generated_settings CRASH_REPORTER_DSN)
endif()
_skarnelio_check_value(CRASH_REPORTER_DSN "${SKARNELIO_CRASH_REPORTER_DSN}")
# The developer page's access code: a capital letter, "@", six digits and a small letter. A
# development build has none, so that no code unlocks it; the environment configuration can.
if(NOT DEFINED SKARNELIO_DEVELOPER_ACCESS_CODE)
    set(SKARNELIO_DEVELOPER_ACCESS_CODE "")
    list(APPEND _skarnelio_generated_settings DEVELOPER_ACCESS_CODE)
elseif(NOT SKARNELIO_DEVELOPER_ACCESS_CODE MATCHES "^[A-Z]@[0-9][0-9][0-9][0-9][0-9][0-9][a-z]$")
    message(FATAL_ERROR "Build setting SKARNELIO_DEVELOPER_ACCESS_CODE is not a capital letter, "
                        "\"@\", six digits and a small letter")
endif()
_skarnelio_check_value(DEVELOPER_ACCESS_CODE "${SKARNELIO_DEVELOPER_ACCESS_CODE}")

if(_skarnelio_generated_settings)
    set(SKARNELIO_SETTINGS_GENERATED true)
    list(JOIN _skarnelio_generated_settings ", " _names)
    message(STATUS "Development build: generated or loopback values for ${_names} "
                   "(a release sets them in ${SKARNELIO_SETTINGS_FILE} or with -DSKARNELIO_<NAME>)")
else()
    set(SKARNELIO_SETTINGS_GENERATED false)
endif()

# Each header in a folder of its own, reached only by the targets that link its interface target:
# the build settings hold the keys, which no more code than the start-up's should see.
configure_file("${PROJECT_SOURCE_DIR}/cmake/build_settings.h.in"
               "${PROJECT_BINARY_DIR}/generated/build_settings/build_settings.h" @ONLY)
add_library(skarnelio_build_settings INTERFACE)
target_include_directories(skarnelio_build_settings INTERFACE
    "${PROJECT_BINARY_DIR}/generated/build_settings")
configure_file("${PROJECT_SOURCE_DIR}/cmake/app_version.h.in"
               "${PROJECT_BINARY_DIR}/generated/app_version/app_version.h" @ONLY)
add_library(skarnelio_app_version INTERFACE)
target_include_directories(skarnelio_app_version INTERFACE
    "${PROJECT_BINARY_DIR}/generated/app_version")
