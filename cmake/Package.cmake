# The Debian package, made by CPack from the install rules: `cmake --build --preset release
# --target package` (scripts/package.sh) leaves chartrec_VERSION_ARCH.deb in the build folder.
set(CHARTREC_PACKAGE_MAINTAINER "chartrec maintainers <chartrec@localhost>"
    CACHE STRING "The Debian package's Maintainer field")
# A web build's folder (cmake --preset web): its page goes into the package too.
set(CHARTREC_PAGE_BUILD "" CACHE PATH "A built web page's build folder to package too")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chartrec)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CHARTREC_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paper strip-chart recorder on an emulated PC")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "The chart-recorder module of a DOS measurement suite, rebuilt to run inside a"
    "small emulated PC of its own (display adapter and BIOS, a Sound Blaster-compatible"
    "card, keyboard, DOS process). It charts the sound card's input as ink on moving"
    "paper, in a window, in the terminal or headless, and writes the sample log,"
    "screenshots and the roll of the whole run. varn, the suite's launcher, starts it;"
    "a systemd unit runs it unattended as a station.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The package's dependencies are the libraries the programs link to, as dpkg-shlibdeps finds
# their packages; the roll's pages are set in DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
# systemd is told of the units, and a station enabled or running is stopped and disabled with
# the package, so that removing it leaves no unit link behind.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst
    ${CMAKE_SOURCE_DIR}/packaging/prerm ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(CHARTREC_PAGE_BUILD)
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};chartrec;ALL;/"
        "${CHARTREC_PAGE_BUILD};chartrec;ALL;/")
endif()
include(CPack)
