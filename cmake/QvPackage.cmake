# The Debian package (scripts/package): what `cmake --install` puts under the
# prefix, with its library dependencies found by dpkg-shlibdeps and the data
# packages the program reads at run time named by hand.

# The package carries the version the program reports (--version, About box).
file(STRINGS ${CMAKE_SOURCE_DIR}/Source/UI/AboutDlg.h qv_version_line REGEX "kProgramVersion\\[\\] = ")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" QV_PACKAGE_VERSION "${qv_version_line}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quavermill)
set(CPACK_PACKAGE_VERSION ${QV_PACKAGE_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sheet music recognition, notation and playback")
set(CPACK_PACKAGE_DESCRIPTION
  "Quavermill reads printed music from scanned pages, TIFF images and PDF files\n"
  "by optical music recognition and turns it into scores that can be corrected,\n"
  "laid out, printed and played. It exchanges MusicXML and Standard MIDI files.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# Who builds the package maintains it (Resources/desktop/CMakeLists.txt).
set(CPACK_PACKAGE_CONTACT "${QV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian ships programs stripped; the symbols belong in a debug package.
set(CPACK_STRIP_FILES ON)
# Read at run time, not linked: the General MIDI soundfont, the text engine's
# language data and the fonts the program's font faces are mapped to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, tesseract-ocr-deu, qt6-translations-l10n")
include(CPack)
