# The Windows installer: CPack with NSIS. `cpack -G NSIS` in the build folder
# (scripts/test-windows does it) packs the program, the DLLs and Qt plugins it
# needs (cmake/LzDeployRuntime.cmake), the operator's guide as a page Windows
# opens, the licences and Firebird's client, through the project's own
# installer script (packaging/NSIS.template.in).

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
# Qt's own texts in Spanish (screen/QtTranslation), in "translations" beside
# the program. A Qt for MinGW built without its translations takes Debian's
# (qt6-translations-l10n): a .qm file is the same on every platform.
# (Not find_file: a cross build looks for files under its target's root only.)
set(LZ_QT_SPANISH_QM "")
foreach(dir ${LZ_QT_PREFIX}/translations /usr/share/qt6/translations)
  if(NOT LZ_QT_SPANISH_QM AND EXISTS ${dir}/qtbase_es.qm)
    set(LZ_QT_SPANISH_QM ${dir}/qtbase_es.qm)
  endif()
endforeach()
if(NOT LZ_QT_SPANISH_QM)
  message(FATAL_ERROR "No qtbase_es.qm in ${LZ_QT_PREFIX}/translations or /usr/share/qt6/translations: "
          "install Debian's qt6-translations-l10n (scripts/setup).")
endif()
install(FILES ${LZ_QT_SPANISH_QM} DESTINATION translations)
include(LzGuide)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/LEEME.txt ${LZ_GUIDE_HTML} DESTINATION .)

# Firebird's client for a kiosk PC without one: the project's MinGW build of
# Firebird 3.0.11 (scripts/wine-fbclient-build makes it from Debian's source),
# taken from its tarball beside the clone with its checksum checked, or from a
# folder given as LZ_FBCLIENT_DIR that holds the same four files. The installer
# script takes it from there (its own section, "Cliente de Firebird").
set(LZ_FBCLIENT_TARBALL ${PROJECT_SOURCE_DIR}/../shared/toolchains/fbclient-3.0.11-mingw64.tar.xz
    CACHE FILEPATH "The Firebird client for Windows the installer carries")
set(LZ_FBCLIENT_SHA256 a662cac5f059945eb97ad04ecff8fdd56551e3ff6bb33233f5a267a3f298db53)
set(LZ_FBCLIENT_DIR "" CACHE PATH
    "A folder with fbclient.dll, firebird.msg, IPLicense.txt and IDPLicense.txt, in place of the tarball")
set(fbclient_dir "${LZ_FBCLIENT_DIR}")
if(NOT fbclient_dir)
  if(NOT EXISTS "${LZ_FBCLIENT_TARBALL}")
    message(FATAL_ERROR "No ${LZ_FBCLIENT_TARBALL}: the installer carries Firebird's client. "
            "Make it with scripts/wine-fbclient-build and give its folder, with IPLicense.txt and "
            "IDPLicense.txt from Debian's firebird3.0 source, as LZ_FBCLIENT_DIR.")
  endif()
  file(SHA256 "${LZ_FBCLIENT_TARBALL}" fbclient_sha256)
  if(NOT fbclient_sha256 STREQUAL LZ_FBCLIENT_SHA256)
    message(FATAL_ERROR "${LZ_FBCLIENT_TARBALL}: sha256 ${fbclient_sha256}, not ${LZ_FBCLIENT_SHA256}")
  endif()
  set(fbclient_dir ${CMAKE_BINARY_DIR}/fbclient/fbclient-3.0.11-mingw64)
  if(NOT EXISTS ${fbclient_dir}/fbclient.dll)
    file(ARCHIVE_EXTRACT INPUT "${LZ_FBCLIENT_TARBALL}" DESTINATION ${CMAKE_BINARY_DIR}/fbclient)
  endif()
endif()
foreach(f fbclient.dll firebird.msg IPLicense.txt IDPLicense.txt)
  if(NOT EXISTS "${fbclient_dir}/${f}")
    message(FATAL_ERROR "${fbclient_dir} has no ${f}")
  endif()
endforeach()
file(TO_NATIVE_PATH "${fbclient_dir}" CPACK_LZ_FBCLIENT_DIR)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/LICENCIAS.txt
              ${LZ_QT_PREFIX}/LICENSES/LGPL-3.0-only.txt
        DESTINATION licencias)

set(CPACK_GENERATOR NSIS)
# The installer script is the project's own: packaging/NSIS.template.in.
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_PACKAGE_NAME "Lumbrazetal")
# The maker, as the splash names it.
set(CPACK_PACKAGE_VENDOR "Lumbrazetal")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Verificador de precios de autoservicio para tiendas con Microsip")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_LZ_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(CPACK_PACKAGE_FILE_NAME "lumbrazetal-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Lumbrazetal")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/packaging/LICENCIAS.txt)
set(CPACK_NSIS_DISPLAY_NAME "Lumbrazetal de precios")
set(CPACK_NSIS_PACKAGE_NAME "Lumbrazetal de precios")
set(CPACK_NSIS_URL_INFO_ABOUT "https://www.lumbrazetal.example")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/lumbrazetal.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/lumbrazetal.ico)
# A 64-bit Unicode installer: it runs where the 64-bit program runs (Wine
# without its 32-bit part included).
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
include(CPack)

# The generated installer script, read for the rights it grants (cpack runs
# before the tests: scripts/test-windows).
if(LZ_TESTS)
  add_test(NAME installer_script_sets_rights_through_no_link
           COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/installer-script.sh
                   ${CMAKE_BINARY_DIR}/_CPack_Packages/${CPACK_SYSTEM_NAME}/NSIS/project.nsi)
  set_tests_properties(installer_script_sets_rights_through_no_link PROPERTIES LABELS unit)
endif()
