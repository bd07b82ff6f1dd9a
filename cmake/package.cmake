# The Debian package made by `cpack -G DEB` from an installed build: the
# libraries the binaries link are found by dpkg-shlibdeps; the console font
# is read at run time, so its package is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME model627)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Model 627 maintainers <maintainers@model627.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chart recorder, meter and recording viewer for the Model 627 ADC board")
set(CPACK_PACKAGE_DESCRIPTION "chartrec records one or two analog inputs of a Model 627, a 20-bit
analog-to-digital converter board in a PC's I/O port space, on a 640x480
chart and into a text data file. voltmon shows averaged readings of one
input with their minimum, maximum and spread. chartview shows a whole
recording, zoomed or entire, also while it grows. The programs run on a
simulated board when there is no hardware, in a window, in a terminal, or
headless.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS console-setup-linux)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The service units: systemd is told of them at installation and removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_test(NAME debian_package
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/debian_package_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(debian_package PROPERTIES LABELS e2e)
