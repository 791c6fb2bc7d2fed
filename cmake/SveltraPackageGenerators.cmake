# Read by cpack for each generator it runs (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "ZIP")
  # sveltra.exe, sveltra-cli.exe and the README, at the top of the
  # archive's folder.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL cli)
  if(CPACK_SVELTRA_WINDOW_PROGRAM)
    list(APPEND CPACK_COMPONENTS_ALL gui)
  endif()
endif()
