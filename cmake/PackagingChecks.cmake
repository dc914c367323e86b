# Read by cpack for each generator. A .deb whose files sit outside /usr, or whose program is
# not in /usr/games, would install but break Debian's layout for games (and lintian says so):
# refuse to make one.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr" OR NOT CPACK_TOLMI_BINDIR STREQUAL "games")
    message(FATAL_ERROR
      "The .deb needs the build configured with -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games "
      "(this one has prefix '${CPACK_PACKAGING_INSTALL_PREFIX}' and bindir '${CPACK_TOLMI_BINDIR}'); "
      "scripts/package.sh configures it that way.")
  endif()
endif()
