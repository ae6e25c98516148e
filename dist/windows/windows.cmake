# swarm.exe: a GUI program (Explorer opens no console for it) carrying its
# icon, version and DPI-awareness manifest; its install rules (the program
# and its licence) and CPack's NSIS installer and ZIP. SWARM_COPYRIGHT is
# LICENSE's copyright line, read by the includer.
set(SWARM_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(SWARM_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(SWARM_VENDOR "swarm developers")
set(SWARM_ICON ${CMAKE_CURRENT_LIST_DIR}/swarm.ico)
set(SWARM_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/swarm.manifest)
set(SWARM_RC ${CMAKE_CURRENT_BINARY_DIR}/swarm.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/swarm.manifest ${SWARM_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/swarm.rc.in ${SWARM_RC} @ONLY)
set_target_properties(swarm PROPERTIES WIN32_EXECUTABLE ON)
target_sources(swarm PRIVATE ${SWARM_RC})
# The compiled resource holds the icon and the manifest, which the resource
# compiler reads but CMake does not see: a change to either rebuilds it.
set_property(SOURCE ${SWARM_RC} APPEND PROPERTY OBJECT_DEPENDS ${SWARM_ICON} ${SWARM_MANIFEST})
if(MSVC)
  # MSVC's linker merges the manifest itself.
  target_sources(swarm PRIVATE ${SWARM_MANIFEST})
  target_link_options(swarm PRIVATE /ENTRY:mainCRTStartup)
else()
  set_property(SOURCE ${SWARM_RC} APPEND PROPERTY COMPILE_DEFINITIONS SWARM_RC_MANIFEST)
endif()

install(TARGETS swarm RUNTIME DESTINATION . COMPONENT swarm)
# The licence beside the program, as a text file Windows opens (CRLF).
set(SWARM_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${SWARM_LICENSE} @ONLY NEWLINE_STYLE CRLF)
install(FILES ${SWARM_LICENSE} DESTINATION . COMPONENT swarm)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME swarm)
set(CPACK_PACKAGE_VENDOR "${SWARM_VENDOR}")
# The licence page shows the licence (never CPack's placeholder).
set(CPACK_RESOURCE_FILE_LICENSE ${SWARM_LICENSE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY swarm)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY swarm)
set(CPACK_PACKAGE_EXECUTABLES swarm swarm)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};swarm;swarm;/")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The installer: its own icon, a Start-menu entry with the exe's icon, an
# uninstaller and an entry in Add/Remove Programs (CPack's NSIS template
# writes the uninstall key; these name its icon and publisher).
set(CPACK_NSIS_MUI_ICON ${SWARM_ICON})
set(CPACK_NSIS_MUI_UNIICON ${SWARM_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME swarm.exe)
set(CPACK_NSIS_DISPLAY_NAME swarm)
set(CPACK_NSIS_PACKAGE_NAME swarm)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer, like the program: it runs where only 64-bit Windows
# programs run (a 64-bit-only Wine), sees the 64-bit registry and Program Files.
# installer.nsh: the installer's version resource, and what it and the
# uninstaller do when swarm runs, with an earlier install and for the
# uninstall entry, called from CPack's hooks below.
set(CPACK_NSIS_DEFINES
    "Target amd64-unicode
  !define SWARM_VERSION \"${PROJECT_VERSION}\"
  !define SWARM_VERSION_QUAD \"${SWARM_VERSION_QUAD}\"
  !define SWARM_VENDOR \"${SWARM_VENDOR}\"
  !define SWARM_COPYRIGHT \"${SWARM_COPYRIGHT}\"
  !define SWARM_REGISTRY_KEY \"${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\"
  !include \"${CMAKE_CURRENT_LIST_DIR}/installer.nsh\"")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# An earlier install is replaced at the start of the install section, not by
# CPack's question before it, whose uninstaller leaves itself behind.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF)
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "Call swarmReplaceEarlierInstall")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "Call swarmCompleteUninstallEntry")
# The uninstaller ends swarm and removes it before anything else, and removes
# the vendor's registry key too, once it is empty (CPack's own commands
# leave it).
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "Call un.swarmRemoveProgram
  DeleteRegKey SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\\swarm\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
include(CPack)
