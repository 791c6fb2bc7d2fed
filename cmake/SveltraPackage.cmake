# What an installation holds besides the programs, the icon and the desktop
# entry, and how CPack packs it: on Linux a Debian package with the manual
# pages, the bash completion, the AppStream metadata and the copyright file;
# on Windows a zip of sveltra-cli.exe and the README.
#   scripts/package builds the Debian package from a clean tree.

string(TOLOWER "${SVELTRA_SITE_ADDRESS}" site)
set(SVELTRA_HOMEPAGE "https://${site}/")
# The AppStream id is the web site's name turned round: org.example.sveltra.
string(REGEX REPLACE "^www\\." "" site "${site}")
string(REPLACE "." ";" site_parts "${site}")
list(REVERSE site_parts)
list(JOIN site_parts "." SVELTRA_APP_ID)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT cli)
else()
  set(SVELTRA_DOC_DIR share/doc/sveltra)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${SVELTRA_DOC_DIR} COMPONENT cli)
  configure_file(${PROJECT_SOURCE_DIR}/res/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${SVELTRA_DOC_DIR} COMPONENT cli)
  # Debian wants a changelog in its own format. Its date is SOURCE_DATE_EPOCH
  # or else the last commit's, so that the same sources give the same package.
  set(source_date "$ENV{SOURCE_DATE_EPOCH}")
  if(source_date STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE commit_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(ENV{SOURCE_DATE_EPOCH} "${commit_date}")
    endif()
  endif()
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${source_date}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog CONTENT
"sveltra (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION}; the project's own history lists its changes.

 -- Sveltra Team <${SVELTRA_MAIL_ADDRESS}>  ${changelog_date}
")
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9 -n -f -k ${CMAKE_CURRENT_BINARY_DIR}/changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    VERBATIM)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${SVELTRA_DOC_DIR} COMPONENT cli)

  # sveltra-cli's manual page is made from its --help, so the two cannot
  # disagree; a cross build cannot run the program and goes without it.
  set(SVELTRA_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
  if(NOT CMAKE_CROSSCOMPILING)
    add_custom_command(OUTPUT ${SVELTRA_MAN_DIR}/sveltra-cli.1 ${SVELTRA_MAN_DIR}/sveltra-cli.1.gz
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:sveltra-cli> -DTAIL=${PROJECT_SOURCE_DIR}/res/sveltra-cli.man
              -DOUTPUT=${SVELTRA_MAN_DIR}/sveltra-cli.1 -P ${PROJECT_SOURCE_DIR}/cmake/ManualPage.cmake
      DEPENDS sveltra-cli ${PROJECT_SOURCE_DIR}/res/sveltra-cli.man
              ${PROJECT_SOURCE_DIR}/cmake/ManualPage.cmake ${PROJECT_SOURCE_DIR}/cmake/help-to-man.awk
      COMMENT "Making the manual page of sveltra-cli from its --help"
      VERBATIM)
    list(APPEND manual_pages ${SVELTRA_MAN_DIR}/sveltra-cli.1.gz)
    # The completion's options and words come from the same --help.
    set(SVELTRA_COMPLETION ${CMAKE_CURRENT_BINARY_DIR}/sveltra-cli.bash)
    add_custom_command(OUTPUT ${SVELTRA_COMPLETION}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:sveltra-cli> -DTEMPLATE=${PROJECT_SOURCE_DIR}/res/sveltra-cli.bash.in
              -DOUTPUT=${SVELTRA_COMPLETION} -P ${PROJECT_SOURCE_DIR}/cmake/Completion.cmake
      DEPENDS sveltra-cli ${PROJECT_SOURCE_DIR}/res/sveltra-cli.bash.in ${PROJECT_SOURCE_DIR}/cmake/Completion.cmake
      COMMENT "Making the bash completion of sveltra-cli from its --help"
      VERBATIM)
    install(FILES ${SVELTRA_COMPLETION}
            DESTINATION share/bash-completion/completions RENAME sveltra-cli COMPONENT cli)
  endif()

  if(SVELTRA_BUILD_GUI)
    configure_file(${PROJECT_SOURCE_DIR}/res/sveltra.1.in ${SVELTRA_MAN_DIR}/sveltra.1 @ONLY)
    add_custom_command(OUTPUT ${SVELTRA_MAN_DIR}/sveltra.1.gz
      COMMAND gzip -9 -n -f -k ${SVELTRA_MAN_DIR}/sveltra.1
      DEPENDS ${SVELTRA_MAN_DIR}/sveltra.1
      VERBATIM)
    list(APPEND manual_pages ${SVELTRA_MAN_DIR}/sveltra.1.gz)

    set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/${SVELTRA_APP_ID}.metainfo.xml)
    configure_file(${PROJECT_SOURCE_DIR}/res/sveltra.metainfo.xml.in ${metainfo} @ONLY)
    install(FILES ${metainfo} DESTINATION share/metainfo COMPONENT gui)
  endif()

  add_custom_target(installed_documents ALL
    DEPENDS ${manual_pages} ${SVELTRA_COMPLETION} ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${manual_pages} DESTINATION share/man/man1 COMPONENT cli)
endif()

set(CPACK_PACKAGE_NAME sveltra)
set(CPACK_PACKAGE_VENDOR "Sveltra Team")
set(CPACK_PACKAGE_CONTACT "Sveltra Team <${SVELTRA_MAIL_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make HTML files smaller in place")
set(CPACK_PACKAGE_DESCRIPTION
  "Sveltra trims lines, turns tabs and runs of spaces into one space, deletes
comments and empty lines, and joins lines, in HTML files, in place or into
another folder. The window program (sveltra, in Russian) works on the files
of one folder; the command sveltra-cli also on folder trees and standard
input, and can leave chosen regions of a page alone. Files are handled as
bytes and are never left half written.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SVELTRA_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the dependencies from the programs' libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the window program's SVG icons through plugins, which no program
# links: their package is the one dependency named here.
if(SVELTRA_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
endif()
# The completion is read only where Debian's bash-completion is installed,
# which a plain Debian system is without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The Windows zip holds the window program (when it is built), the command
# line and the README, in one archive; the CPack project file below picks
# those components for the ZIP generator.
set(CPACK_ARCHIVE_FILE_NAME "sveltra-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_SVELTRA_WINDOW_PROGRAM ${SVELTRA_BUILD_GUI})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/SveltraPackageGenerators.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
