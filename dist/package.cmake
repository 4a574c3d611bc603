# The Debian package: cpack -G DEB in a build tree (scripts/package).
#
# No maintainer scripts: the desktop entry, icons, project file type and
# manual pages go to /usr/share/applications, /usr/share/icons/hicolor,
# /usr/share/mime/packages and /usr/share/man, for which desktop-file-utils,
# hicolor-icon-theme, shared-mime-info and man-db declare dpkg file
# triggers (interest-noawait). dpkg runs their updates whenever a package
# installs or removes files there, this one included.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME serivox)
set(CPACK_PACKAGE_VENDOR "Serivox developers")
set(CPACK_PACKAGE_CONTACT "Serivox developers <developers@serivox.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make lookup tables and animation data from formulae")
set(CPACK_PACKAGE_DESCRIPTION
    "Serivox writes data files from an ordered list of formulae evaluated over\n"
    "an integer range of X: raw binary files, x86 assembly include files of\n"
    "DB/DW/DD rows, or one POV-Ray scene file per X. Formulae are small\n"
    "prefix-function expressions or the items of a binary input file.\n"
    "\n"
    "The package holds the window program, serivox, and serivox-gen, which\n"
    "generates from a project file in scripts and build systems (with\n"
    "dependency files for Make and Ninja, and a CMake function).")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://serivox.example.org/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# A font with the control pictures (U+2400 to U+2421), in which the window
# shows the control characters of a project's names and paths (␍, ␛);
# without one they are boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-symbola)

include(CPack)
