# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by `cpack` (scripts/package): build/keldar_<version>_<arch>.deb with
# the files of `cmake --install` under /usr and dependencies taken from the binaries.
find_program(DPKG_PROGRAM dpkg)
if(DPKG_PROGRAM)
    execute_process(COMMAND ${DPKG_PROGRAM} --print-architecture
                    OUTPUT_VARIABLE KELDAR_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
    set(KELDAR_DEB_ARCH amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keldar)
set(CPACK_PACKAGE_VERSION ${KELDAR_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvek")
set(CPACK_PACKAGE_CONTACT "Tolvek <tolvek@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "telemetry decoder for the Keldar satellite's beacons")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME keldar_${KELDAR_VERSION}_${KELDAR_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KELDAR_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://keldar.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window cannot start without a platform plugin, which Qt only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The long description; CPack puts the summary line before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The Keldar Telemetry Decoder reads capture files of the Keldar satellite's
beacons (KISS records of AX.25 frames, as Dire Wolf, soundmodem and
gr-satellites keep them), decodes the 27 housekeeping values of every
beacon and shows them in a window that browses the beacons and plots any
value over a whole capture.
.
keldar-decode exports the beacon table and the logs for scripts,
keldar-receive records and decodes the beacons live from a KISS TCP modem
and serves the station's web page, and keldar-dashboard serves that page
on folders of captures.")
include(CPack)
