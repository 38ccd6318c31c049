# Debian packages (CPack's DEB generator, `scripts/package`): the client `xingwan`, the engine
# programs `xingwan-engines` and the backend service `xingwan-server`. The targets install
# themselves into the components client, engines and server; this file adds what goes
# around them. The version is the project's.

set(KL_HOMEPAGE "https://github.com/xingwan/xingwan-native")
set(KL_SCREENSHOT_BASE "https://xingwan.github.io/xingwan-native/screenshots") # assets/screenshots
set(KL_PACKAGE_MAINTAINER "Xingwan developers <support@xingwan.example>" CACHE STRING
    "Maintainer field of the Debian packages")

# Directories made by the install step: 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(kl_deploy "${PROJECT_SOURCE_DIR}/deploy")
set(kl_pkgdir "${CMAKE_BINARY_DIR}/packaging")

# Dates for the changelog and the metainfo come from the last commit, so a rebuild of the same
# sources gives the same packages.
execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  OUTPUT_VARIABLE kl_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(kl_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(kl_commit_time AND NOT kl_saved_epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${kl_commit_time}")
endif()
string(TIMESTAMP KL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP KL_PACKAGE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP KL_PACKAGE_YEAR "%Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${kl_saved_epoch}")

configure_file("${kl_deploy}/xingwan.desktop.in" "${kl_pkgdir}/${KL_APP_ID}.desktop" @ONLY)
configure_file("${kl_deploy}/xingwan.metainfo.xml.in" "${kl_pkgdir}/${KL_APP_ID}.metainfo.xml" @ONLY)
configure_file("${kl_deploy}/debian/copyright" "${kl_pkgdir}/copyright" @ONLY)

# Files Debian wants compressed (gzip -9n: no name or time inside, so packages are reproducible).
set(kl_gz_outputs)
function(kl_gzip source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND gzip -9nc "${source}" > "${output}"
    DEPENDS "${source}" VERBATIM)
  set(kl_gz_outputs ${kl_gz_outputs} "${output}" PARENT_SCOPE)
endfunction()

set(kl_packages client:xingwan engines:xingwan-engines server:xingwan-server)
foreach(entry IN LISTS kl_packages)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  set(KL_PACKAGE_SOURCE "${package}")
  configure_file("${kl_deploy}/debian/changelog.in" "${kl_pkgdir}/${package}/changelog" @ONLY)
  kl_gzip("${kl_pkgdir}/${package}/changelog" "${kl_pkgdir}/${package}/changelog.gz")
  install(FILES "${kl_pkgdir}/${package}/changelog.gz" "${kl_pkgdir}/copyright"
    DESTINATION share/doc/${package} COMPONENT ${component})
endforeach()

set(kl_manpages client:xingwan.6 engines:pbrain-xingwan.6 engines:xingwan-gtp.6
  engines:xingwan-xiangqi.6 server:xingwan-server.8)
foreach(entry IN LISTS kl_manpages)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 page)
  string(REGEX MATCH "[0-9]$" section "${page}")
  kl_gzip("${kl_deploy}/man/${page}" "${kl_pkgdir}/man/${page}.gz")
  install(FILES "${kl_pkgdir}/man/${page}.gz" DESTINATION share/man/man${section}
    COMPONENT ${component})
endforeach()

# The icon in the hicolor theme: the SVG, and the PNGs the client bundles (app/CMakeLists.txt).
install(FILES "${PROJECT_SOURCE_DIR}/assets/icons/xingwan.svg"
  DESTINATION share/icons/hicolor/scalable/apps RENAME ${KL_APP_ID}.svg COMPONENT client)
foreach(size 48 64 128 256)
  install(FILES "${CMAKE_BINARY_DIR}/app/icons/${size}.png"
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${KL_APP_ID}.png COMPONENT client)
endforeach()
add_custom_target(kl_package_files ALL DEPENDS ${kl_gz_outputs})

install(FILES "${kl_pkgdir}/${KL_APP_ID}.desktop" DESTINATION share/applications COMPONENT client)
install(FILES "${kl_pkgdir}/${KL_APP_ID}.metainfo.xml" DESTINATION share/metainfo
  COMPONENT client)

# The service: Debian 12 keeps system units in /lib (the /usr merge is not finished there).
install(FILES "${kl_deploy}/xingwan-server.service" DESTINATION /lib/systemd/system
  COMPONENT server)
install(FILES "${kl_deploy}/xingwan-server.default" DESTINATION /etc/default
  RENAME xingwan-server COMPONENT server)

# The packaged programs are linked with immediate binding, as Debian's hardening asks.
foreach(target xingwan pbrain-xingwan xingwan-gtp xingwan-xiangqi xingwan-server)
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xingwan)
set(CPACK_PACKAGE_VENDOR "Xingwan developers")
set(CPACK_PACKAGE_CONTACT "${KL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL client engines server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Depends from the libraries the binaries link (dpkg-shlibdeps); symbols stripped into -dbgsym.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/KlDbgsym.cmake")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME xingwan)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION games)
# Nothing the binaries link is written here. Qt's X11 plugin comes with libqt6gui6; Wayland
# sessions get a native window from qt6-wayland. The fonts give the texts their Chinese glyphs
# and colour emoji, the translations Qt's own texts, the keyring a safe place for the token.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS
  "fonts-noto-cjk, fonts-noto-color-emoji, qt6-translations-l10n, qt6-wayland, gnome-keyring")
# Descriptions: CPack indents the lines and turns an empty one into " .".
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "client of the 星湾 cat community
星湾 (Xingwan) is the desktop client of a small cat-themed community: a chat
room, a message board, direct messages and friends, daily sign-in, a shop and
seasons.

Gomoku, Go and Xiangqi can be played against the computer, against a second
person at the same computer, or online against another member.
The interface is in Simplified Chinese.")

set(CPACK_DEBIAN_ENGINES_PACKAGE_NAME xingwan-engines)
set(CPACK_DEBIAN_ENGINES_PACKAGE_SECTION games)
set(CPACK_DEBIAN_ENGINES_DESCRIPTION "Gomoku, Go and Xiangqi engines of 星湾
The rules and computer players of the 星湾 board games behind the text
protocols other programs speak:
  - pbrain-xingwan: Gomoku, Gomocup (piskvork) protocol;
  - xingwan-gtp: Go, Go Text Protocol 2 (GoGui, twogtp);
  - xingwan-xiangqi: Xiangqi, the UCI-style protocol of Xiangqi engines.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME xingwan-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# The maintainer scripts enable and start the unit with deb-systemd-helper/-invoke.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  "${kl_deploy}/debian/xingwan-server/conffiles;${kl_deploy}/debian/xingwan-server/postinst;${kl_deploy}/debian/xingwan-server/prerm;${kl_deploy}/debian/xingwan-server/postrm")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "backend service of the 星湾 cat community
xingwan-server answers the 星湾 client over HTTP with JSON bodies and keeps
the community's members, chat, rooms and economy in SQLite or PostgreSQL.

The package runs it as a sandboxed systemd service under a user of its own,
on 127.0.0.1:8787 behind a proxy that terminates TLS, with its database in
/var/lib/xingwan. Settings: /etc/default/xingwan-server.")

include(CPack)
