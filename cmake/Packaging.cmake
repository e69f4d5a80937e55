# Debian packages made by CPack from the install rules, one for each install component:
#   cmake --build build && (cd build && cpack -G DEB)
# brambleworx_<version>_<arch>.deb holds everything installed without a component (the
# program), brambleworx-update-server_<version>_<arch>.deb the component update-server.
# scripts/package-test.sh builds both, installs them on a clean Debian 12 and tries them.
# What the packages say about themselves is all set here.

set(BW_VENDOR "Thornvale Ltd")
set(BW_MAINTAINER "${BW_VENDOR} <support@thornvale.example>")
set(BW_HOMEPAGE "https://www.thornvale.example/")

set(CPACK_PACKAGE_NAME brambleworx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${BW_VENDOR})
set(CPACK_PACKAGE_CONTACT ${BW_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${BW_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed programs carry no debugging data; manual pages are compressed.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressManualPages.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified update-server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The program, with everything installed without a component.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME brambleworx)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SECTION web)
# Besides the libraries dpkg-shlibdeps finds (the browser engine's process, resources
# and locales come with its library's package), what the program reads at run time:
# the certificates libcurl verifies the update server's with (without them every
# https request fails), and the desktop's opener of help pages and outside links.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS ca-certificates)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
  "search many software download sites at once for a product title
Brambleworx is for software authors who want to know where their products are
listed. Type a product title, tick the download sites to look at in the
catalogue, and the program opens one browser tab per site, each showing that
site's own search result page, and tells whether the site lists the title.
It keeps a history of the verdicts, checks titles without a window from the
command line or a daily systemd timer, and keeps its catalogue of sites up to
date from the maker's update server.")

# The reference update server, apart from the program: no window, no browser engine.
set(CPACK_DEBIAN_UPDATE-SERVER_PACKAGE_NAME brambleworx-update-server)
set(CPACK_DEBIAN_UPDATE-SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_UPDATE-SERVER_DESCRIPTION
  "reference update server for the Brambleworx catalogue
Answers the Brambleworx program's update requests (new server addresses or
program version, changed and deleted catalogue sites, changed pictures) from a
catalogue folder, as a systemd service behind a reverse proxy that adds TLS.
It keeps its own limits on connections, time and request size.")
set(CPACK_DEBIAN_UPDATE-SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/deb/update-server/conffiles
  ${CMAKE_SOURCE_DIR}/packaging/deb/update-server/postinst
  ${CMAKE_SOURCE_DIR}/packaging/deb/update-server/prerm
  ${CMAKE_SOURCE_DIR}/packaging/deb/update-server/postrm)

# Each package's copyright and changelog, where Debian looks for them. The
# changelog's one entry is this version's release in the metainfo, whose year the
# copyright names.
file(READ ${CMAKE_SOURCE_DIR}/packaging/${BW_APP_ID}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"${PROJECT_VERSION}\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR "The metainfo names no release of version ${PROJECT_VERSION}")
endif()
set(release_day ${CMAKE_MATCH_1})
string(SUBSTRING ${release_day} 0 4 BW_RELEASE_YEAR)
execute_process(COMMAND date --utc --rfc-email --date ${release_day}
                OUTPUT_VARIABLE BW_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

configure_file(${CMAKE_SOURCE_DIR}/packaging/deb/copyright.in ${CMAKE_BINARY_DIR}/packaging/deb/copyright @ONLY)

# bw_install_package_docs(<package> [install() arguments for the package's component])
function(bw_install_package_docs BW_PACKAGE)
  set(changelog ${CMAKE_BINARY_DIR}/packaging/deb/${BW_PACKAGE}/changelog)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/deb/changelog.in ${changelog} @ONLY)
  execute_process(COMMAND gzip --best --no-name --force ${changelog} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/deb/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${BW_PACKAGE} ${ARGN})
endfunction()
bw_install_package_docs(brambleworx)
bw_install_package_docs(brambleworx-update-server COMPONENT update-server EXCLUDE_FROM_ALL)

include(CPack)
