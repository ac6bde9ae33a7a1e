# The Debian package: CPack's DEB generator over the plain build (no second
# compile: `cpack -G DEB` installs the build tree stripped). scripts/deb-package
# makes it; the layout follows the data-folder rule of settings/DataFolder:
# the program in /usr/bin uses /var/lib/lumbrazetal, which the maintainer
# scripts create for the group lumbrazetal.
include(GNUInstallDirs)
# `cpack` packs what the build made; it need not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(lz_linux ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS lumbrazetal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${lz_linux}/lumbrazetal-sesion DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(FILES ${lz_linux}/lumbrazetal.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${lz_linux}/lumbrazetal.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
# Debian 12 wants units in /lib (its /usr merge moves no package's files yet).
install(FILES ${lz_linux}/lumbrazetal-kiosco.service DESTINATION /lib/systemd/system)

# Compressed files carry no time stamp: the same sources make the same package.
set(lz_gz ${CMAKE_CURRENT_BINARY_DIR}/debian-gz)
file(MAKE_DIRECTORY ${lz_gz})
configure_file(${lz_linux}/changelog.in ${lz_gz}/changelog @ONLY)
function(lz_gzip source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
lz_gzip(${lz_gz}/changelog ${lz_gz}/changelog.gz)
lz_gzip(${lz_linux}/lumbrazetal.1 ${lz_gz}/lumbrazetal.1.gz)
lz_gzip(${lz_linux}/lumbrazetal-sesion.8 ${lz_gz}/lumbrazetal-sesion.8.gz)
install(FILES ${lz_gz}/lumbrazetal.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${lz_gz}/lumbrazetal-sesion.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
include(LzGuide)
install(FILES ${LZ_GUIDE_HTML} ${lz_linux}/copyright
              ${lz_gz}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumbrazetal)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumbrazetal)
set(CPACK_PACKAGE_VENDOR "Lumbrazetal")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-service price checker for shops that run Microsip")
set(CPACK_PACKAGE_DESCRIPTION
    "A customer scans a bar code at a kiosk; the program looks the code up in\n\
the shop's Microsip company database (Firebird) and shows the article, its\n\
final price with taxes, the discount in force and a running sum. A customer\n\
key shows loyalty points.\n\
.\n\
The package includes a kiosk session, disabled until lumbrazetal-sesion\n\
turns it on, that runs the checker full-screen under cage on tty1.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumbrazetal <soporte@lumbrazetal.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time (db/ClientLibrary), so dpkg-shlibdeps cannot see it; the
# fonts are the screen's default faces; Qt's own texts in Spanish come from
# Qt's translations (screen/QtTranslation); the group is made with addgroup.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfbclient2, fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n, adduser")
# The kiosk session's compositor and Qt's Wayland platform under it; Xwayland
# because cage will not start without it. A desktop PC runs without them.
# xdg-utils: the desktop entry's guide and report open in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cage, qt6-wayland, xwayland, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${lz_linux}/postinst ${lz_linux}/prerm ${lz_linux}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
