# The Windows installer: CPack with NSIS. `cpack -G NSIS` in the build folder
# (scripts/test-windows does it) packs the program, the DLLs and Qt plugins it
# needs (cmake/LzDeployRuntime.cmake), the operator's guide and the licences.

set(LZ_QT_PREFIX "${LZ_QT_MINGW_PREFIX}" CACHE PATH "Qt whose DLLs the installer ships")
if(NOT LZ_QT_PREFIX)
  get_target_property(qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(LZ_QT_PREFIX "${qtcore_dll}/../.." ABSOLUTE)
endif()

install(TARGETS lumbrazetal RUNTIME DESTINATION .)
# The MinGW runtime sits beside Qt's DLLs in the toolkit; a compiler's own
# folder holds it otherwise.
get_filename_component(compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
set(deploy_search "${LZ_QT_PREFIX}/bin" "${compiler_dir}")
find_program(LZ_OBJDUMP NAMES ${CMAKE_OBJDUMP} x86_64-w64-mingw32-objdump objdump REQUIRED)
install(CODE "
  set(LZ_DEPLOY_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/lumbrazetal.exe\")
  set(LZ_DEPLOY_DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
  set(LZ_DEPLOY_SEARCH \"${deploy_search}\")
  set(LZ_DEPLOY_QT_PLUGINS \"${LZ_QT_PREFIX}/plugins\")
  set(LZ_DEPLOY_OBJDUMP \"${LZ_OBJDUMP}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/LzDeployRuntime.cmake\")
")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/LEEME.txt
              ${PROJECT_SOURCE_DIR}/docs/guia-del-operador.md
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/LICENCIAS.txt
              ${LZ_QT_PREFIX}/LICENSES/LGPL-3.0-only.txt
        DESTINATION licencias)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME "Lumbrazetal")
set(CPACK_PACKAGE_VENDOR "Lumbrazetal")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Verificador de precios de autoservicio para tiendas con Microsip")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "lumbrazetal-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Lumbrazetal")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Lumbrazetal")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/packaging/LICENCIAS.txt)
# The settings file and the window placement live beside the program, so the
# kiosk's user must be able to write there: not under Program Files.
set(CPACK_NSIS_INSTALL_ROOT "C:")
set(CPACK_NSIS_DISPLAY_NAME "Lumbrazetal de precios")
set(CPACK_NSIS_PACKAGE_NAME "Lumbrazetal de precios")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/lumbrazetal.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/lumbrazetal.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME lumbrazetal.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entry.
set(CPACK_PACKAGE_EXECUTABLES lumbrazetal "Lumbrazetal de precios")
# A 64-bit Unicode installer (Spanish texts; it runs where the 64-bit program
# runs, Wine without its 32-bit part included); GetOptions reads the silent switches. The
# additions live in an include of their own, away from CPack's quoting (which
# mangles double quotes here, so the path takes NSIS's single quotes: a space
# in it would end it otherwise).
set(CPACK_NSIS_DEFINES
    "Target amd64-unicode\n  !include FileFunc.nsh\n  !include '${PROJECT_SOURCE_DIR}/packaging/lumbrazetal.nsh'")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro LzInstall")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro LzUninstall")
include(CPack)
