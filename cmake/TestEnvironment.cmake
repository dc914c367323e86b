# Every test runs in the same private surroundings, whether started by the presets, by
# scripts/test.sh or by a plain `ctest` in the build tree:
#  - windows open offscreen unless a test opens an X session of its own (on Linux);
#  - fontconfig writes any cache it rebuilds into the build tree, never into the system's own
#    cache (a run under a frozen clock sees the system cache as stale), and the per-user caches
#    (XDG) live in the build tree too;
#  - Qt gets a runtime folder of its own.
set(TOLMI_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${TOLMI_TEST_HOME}/fontconfig-cache ${TOLMI_TEST_HOME}/cache ${TOLMI_TEST_HOME}/runtime)
file(CHMOD ${TOLMI_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/test-fonts.conf.in ${TOLMI_TEST_HOME}/fonts.conf @ONLY)

set(TOLMI_TEST_ENVIRONMENT
  FONTCONFIG_FILE=set:${TOLMI_TEST_HOME}/fonts.conf
  XDG_CACHE_HOME=set:${TOLMI_TEST_HOME}/cache
  XDG_RUNTIME_DIR=set:${TOLMI_TEST_HOME}/runtime
)

# A Windows build runs its windows on Windows' own window system (under Wine in a private X
# display, scripts/test-windows.sh): its static Qt carries that one alone.
if(NOT WIN32)
  list(APPEND TOLMI_TEST_ENVIRONMENT QT_QPA_PLATFORM=set:offscreen)
endif()

# Gives the surroundings to every test made so far in the calling folder (CMake sets a test's
# properties only in the folder that made it). Applied as a modification, so that a test's own
# ENVIRONMENT stays as it is.
function(tolmi_private_test_surroundings)
  get_property(tests DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${TOLMI_TEST_ENVIRONMENT})
  endforeach()
endfunction()
