# The Debian packages: `cpack -G DEB` in a build folder (./build.sh package).
# Two of them, from what `cmake --install` puts under /usr: quarvo-list on
# its own (the `list` component), which a server without a display can
# install, and the window, quarvo (the `app` component), which depends on it.

set(QUARVO_SUMMARY "turn a folder into a listing of its contents")

# Each package's documentation folder holds its copyright file and
# changelog, where Debian looks for them.
string(TIMESTAMP QUARVO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${PROJECT_BINARY_DIR}/data/doc/changelog"
    "quarvo (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- The Quarvo developers <maintainers@quarvo.invalid>  ${QUARVO_CHANGELOG_DATE}\n")
execute_process(COMMAND gzip -9nf "${PROJECT_BINARY_DIR}/data/doc/changelog")
set(quarvo_components list)
if(QUARVO_BUILD_GUI)
    list(APPEND quarvo_components app)
endif()
foreach(component IN LISTS quarvo_components)
    set(package quarvo)
    if(component STREQUAL "list")
        set(package quarvo-list)
    endif()
    install(FILES "${PROJECT_SOURCE_DIR}/data/debian/copyright" "${PROJECT_BINARY_DIR}/data/doc/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${quarvo_components})
set(CPACK_PACKAGE_NAME quarvo)
set(CPACK_PACKAGE_VENDOR "The Quarvo developers")
set(CPACK_PACKAGE_CONTACT "The Quarvo developers <maintainers@quarvo.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Each package's description starts with its own synopsis line; with no
# project-wide summary set, CPack puts none before it.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quarvo)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/quarvo/quarvo")
# The real library packages, as dpkg-shlibdeps finds them in each package's
# programs: quarvo-list's follow what it links, not a list kept by hand. Its
# PDF pages are drawn on Qt's offscreen platform, whose plugin Debian ships
# in libqt6gui6 itself, the package of the Qt Gui it links: nothing to add.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The window's package depends on quarvo-list of the same version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_LIST_PACKAGE_NAME quarvo-list)
set(CPACK_DEBIAN_LIST_DESCRIPTION
"list the contents of a folder as text, CSV, a tree, JSON, Markdown, HTML or PDF
quarvo-list scans a folder, one level or the whole tree, filters the entries
by kind, visibility, exclusion patterns and .gitignore files, sorts them and
writes the listing: one name per line, a CSV table, an indented tree, JSON,
Markdown, one searchable HTML page or printed pages as a PDF file. It needs
no display, for scripts and servers; the Quarvo window (package quarvo)
shows the same listing.")

set(CPACK_DEBIAN_APP_PACKAGE_NAME quarvo)
set(CPACK_COMPONENT_APP_DEPENDS list)
set(CPACK_DEBIAN_APP_DESCRIPTION
"${QUARVO_SUMMARY}
Quarvo scans a folder, one level or the whole tree, filters the entries by
kind, visibility and exclusion patterns, sorts them and shows the listing as
text, as a table or as a tree with a live search. The listing can be copied
or saved as a text or CSV file. English and Russian interface, switched
while it runs. The command quarvo-list (package quarvo-list) writes the same
listing without a window.")
# Loaded at run time, so no linker dependency names them: the X11/Wayland
# platform plugins the window needs, and the SVG icon engine for the icon.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")

include(CPack)
