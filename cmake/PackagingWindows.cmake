# What Windows users get, from a Windows build: a portable zip and an installer made by NSIS, both
# by `cpack -G "ZIP;NSIS"` (scripts/package-windows.sh). Both hold tolmi.exe, its fonts folder,
# the licences and a short readme in Russian and English.

# The text files as Windows' own editors read them: CRLF line ends and a byte-order mark that says
# they are UTF-8 (older Notepad reads a file without one in the system's code page and garbles the
# Russian).
string(ASCII 239 187 191 utf8_mark)
foreach(text IN ITEMS LICENSE data/windows/README.txt data/windows/COPYRIGHT.txt)
  get_filename_component(name ${text} NAME_WE)
  file(READ ${PROJECT_SOURCE_DIR}/${text} content)
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${PROJECT_BINARY_DIR}/windows-text/${name}.txt "${utf8_mark}${content}")
  install(FILES ${PROJECT_BINARY_DIR}/windows-text/${name}.txt DESTINATION .)
endforeach()
# Each is read again when it changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
             ${PROJECT_SOURCE_DIR}/data/windows/README.txt ${PROJECT_SOURCE_DIR}/data/windows/COPYRIGHT.txt)
# The licences of what the program carries besides its own code, as Debian ships them.
install(FILES /usr/share/doc/fonts-dejavu-core/copyright DESTINATION licences RENAME DejaVu-fonts.txt)
install(FILES /usr/share/doc/fonts-urw-base35/copyright DESTINATION licences RENAME URW-base35-fonts.txt)
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION licences RENAME Qt.txt)

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_NAME tolmi)
set(CPACK_PACKAGE_VENDOR "The Tolmi developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A small coin slot game with Russian texts")
set(CPACK_PACKAGE_FILE_NAME tolmi-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tolmi)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tolmi)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES OFF) # the release link strips tolmi.exe already

# The installer: for the user who runs it, into their own programs folder, with no administrator
# rights; a Start-menu entry with the game's coin (the exe's own icon) and an uninstaller.
set(CPACK_NSIS_PACKAGE_NAME Tolmi)
set(CPACK_NSIS_DISPLAY_NAME Tolmi)
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES tolmi Tolmi)
set(CPACK_NSIS_INSTALLED_ICON_NAME tolmi.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/icons/tolmi.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/icons/tolmi.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# CMake's NSIS template makes a 32-bit installer that asks for administrator rights and installs for
# all users when the user is an administrator: this copy of it makes a 64-bit one (as the game is;
# Wine's 64-bit loader runs it too) that asks for no rights and always installs for the current user.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in template)
string(REPLACE "RequestExecutionLevel admin" "Target amd64-unicode\n  RequestExecutionLevel user" template "${template}")
string(REPLACE "SetShellVarContext all" "SetShellVarContext current" template "${template}")
# The uninstaller also removes the vendor's registry key and the programs folder where it made
# them and they are left empty.
string(REPLACE
  "  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"\n"
  "  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"\n  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\"\n  RMDir \"$LOCALAPPDATA\\Programs\"\n"
  template "${template}")
file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in "${template}")
set(CPACK_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)

include(CPack)
