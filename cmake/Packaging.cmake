# The Debian package, made by `cpack -G DEB` from a build configured the way Debian lays out a
# game: -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games (scripts/package.sh does that,
# builds the package and runs lintian on it). PackagingChecks.cmake stops cpack with a clear
# message when the build was configured for another layout.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolmi)
set(CPACK_PACKAGE_VENDOR "The Tolmi developers")
set(CPACK_PACKAGE_CONTACT "The Tolmi developers <tolmi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small coin slot game with Russian texts")
# Debian shows the long description as it stands: lines of at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tolmi is a coin slot game in one window, with all of its texts in Russian."
  "It asks for a stake in roubles and turns it into coins. Every throw costs a"
  "coin and shows a number; a number that is one of the triples 111 to 888"
  "wins the coins that the pay table printed on the window gives."
  "The odds rise while the player loses and fall again after a win."
  "Nothing is saved: every start is a fresh game.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from dpkg-shlibdeps; the fonts the window asks for by name are not linked,
# so they are named here (Debian's policy: depend on font packages, ship no copies of fonts).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 plugin (xcb) comes with libqt6gui6, which dpkg-shlibdeps finds; the Wayland plugin is
# a package of its own, recommended so that the game runs natively on a Wayland desktop rather
# than through XWayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-urw-base35")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# Read by PackagingChecks.cmake when cpack runs.
set(CPACK_TOLMI_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingChecks.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

include(CPack)
