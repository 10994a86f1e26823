# `make package`: a Debian package of the installation (cmake/Installation.cmake) under /usr, made
# by CPack. Its dependencies are the Debian packages of the libraries the program links (found by
# dpkg-shlibdeps) and of what it runs or loads at run time, which no library link shows.
include(GNUInstallDirs)

set(SKARNELIO_PACKAGE_MAINTAINER "skarnelio developers <packages@skarnelio.org>" CACHE STRING
    "The package's maintainer, a name and an address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarnelio)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client for proxy and VPN servers")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps a list of proxy servers (VLESS, VMess, Trojan, Shadowsocks, SOCKS),
adds them from share links, QR codes and subscription addresses, tests
them, and connects through the v2ray proxy core, pointing the desktop's
proxy setting at it while connected.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${SKARNELIO_BUILD_NUMBER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKARNELIO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The proxy core each connection runs: no library link names it. Qt's plugins (the X11 platform,
# the SVG icons, TLS, the camera's media) come with the libraries dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "v2ray")
# What features need at run time, which no library link shows: the desktop's proxy setting
# (gsettings, GNOME's schema, and the GSettings backend that writes it where the desktop's other
# programs read it; GIO's fallback keeps it in memory) and links opened in the browser, each told to
# the user where it is missing; Wayland's platform plugin (else Qt's windows go through XWayland);
# the QR reader's camera (GStreamer's camera source and frame conversion, which Qt Multimedia
# loads as plugins); Qt's own texts (the file dialog, the fields' menus) in the interface's
# language; the faces of the interface's Arabic, Bengali, Devanagari, Gurmukhi, Japanese and
# Chinese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libglib2.0-bin, gsettings-desktop-schemas, dconf-gsettings-backend, xdg-utils, qt6-wayland, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-translations-l10n, fonts-noto-core, \
fonts-noto-cjk")
# The developer tools' look-up of a port's owner.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lsof")
# v2ray's package starts a VMess server on every interface at every boot, which the program, running
# its own core, does not use: the first configuration turns it off while its configuration is still
# the one v2ray's package generated. No prerm or postrm: removal turns nothing back on.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/postinst")

# The documentation Debian's policy asks of every package: the copyright file and the changelog.
set(SKARNELIO_PACKAGE_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
execute_process(COMMAND date -u -R -d "${SKARNELIO_RELEASE_DATE}"
                OUTPUT_VARIABLE SKARNELIO_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in"
               "${PROJECT_BINARY_DIR}/packaging/changelog.Debian" @ONLY)
add_custom_command(
    OUTPUT "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz"
    COMMAND gzip -9 -n -f -k "${PROJECT_BINARY_DIR}/packaging/changelog.Debian"
    DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog.Debian"
    VERBATIM)
add_custom_target(skarnelio_changelog ALL
                  DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz")
add_dependencies(skarnelio_installation skarnelio_changelog)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright"
              "${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# What lintian is told of the postinst's one look at systemctl.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME skarnelio)

include(CPack)
