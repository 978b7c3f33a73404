# The Debian package of the installed suite: `cpack -G DEB` in the build folder (or
# `cmake --build --preset ci --target package`). It holds what `cmake --install` puts under /usr,
# so the udev rule lands in /usr/lib/udev/rules.d and the menu entries run /usr/bin's programs.
# Its dependencies are read off the shared libraries the programs link (dpkg-shlibdeps, from
# dpkg-dev), so Qt 6, libusb-1.0 and pugixml come in with `apt-get install ./<file>.deb`.
set(CORVIK_PACKAGE_MAINTAINER "Corvik suite maintainers <corvik@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvik)
set(CPACK_PACKAGE_VENDOR "Corvik")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC software of the Corvik school science data logger")
# The summary is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The Corvik logger is a USB data logger with four sensor
channels for school science lessons. This package holds its PC software:
the measurement program PlovexLogger (live sensor readings, recorded runs,
graphs, curve fits, projects, CSV files and reports), the spreadsheet
add-in library VRDExcelAddInApp with the stand-in host xlhost, the firmware
tool CorvikFirmwareUpgrade and the simulated logger corvik-devsim for
trying the programs without a logger. It installs menu entries for the
measurement program and the firmware tool, and a udev rule that lets every
user reach the logger on USB.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A package carries the programs without their debugging symbols.
set(CPACK_STRIP_FILES ON)
# Beyond what is linked: Qt finds its window-system plugin at run time (a recommendation only of
# Qt's own package), and the add-in's Korean texts need a font that has them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum")
# The install runs with DESTDIR and the real prefix, so that what the install writes from the
# prefix (the menu entries' program paths) names /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
