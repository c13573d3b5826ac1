# The Debian package: `cpack -G DEB` in a build folder (./build.sh package).
# It holds what `cmake --install` puts under /usr.

set(QUARVO_SUMMARY "turn a folder into a listing of its contents")

# The package's documentation folder: its copyright file and changelog go
# where Debian looks for them, whatever the project's name casing.
set(QUARVO_PACKAGE_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/quarvo")
install(FILES "${PROJECT_SOURCE_DIR}/data/debian/copyright" DESTINATION "${QUARVO_PACKAGE_DOCDIR}")
string(TIMESTAMP QUARVO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${PROJECT_BINARY_DIR}/data/doc/changelog"
    "quarvo (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- The Quarvo developers <maintainers@quarvo.invalid>  ${QUARVO_CHANGELOG_DATE}\n")
execute_process(COMMAND gzip -9nf "${PROJECT_BINARY_DIR}/data/doc/changelog")
install(FILES "${PROJECT_BINARY_DIR}/data/doc/changelog.gz" DESTINATION "${QUARVO_PACKAGE_DOCDIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvo)
set(CPACK_PACKAGE_VENDOR "The Quarvo developers")
set(CPACK_PACKAGE_CONTACT "The Quarvo developers <maintainers@quarvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUARVO_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION
"Quarvo scans a folder, one level or the whole tree, filters the entries by
kind, visibility and exclusion patterns, sorts them and shows the listing as
text or as a table with a live search. The listing can be copied or saved as
a text or CSV file. English and Russian interface, switched while it runs.

The package also holds quarvo-list, which writes the same listing without a
window, for scripts and servers without a display.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/quarvo/quarvo")
# The real library packages, as dpkg-shlibdeps finds them in the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linker dependency names them: the X11/Wayland
# platform plugins the window needs, and the SVG icon engine for the icon.
if(QUARVO_BUILD_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

include(CPack)
