# SPDX-License-Identifier: AGPL-3.0-or-later
# The Debian package, made from this build tree with `cpack --config CPackConfig.cmake`
# (scripts/package.sh, and the host.package.* tests): the plug-ins in the system's plug-in
# folders, the Standalone and kavro-render in /usr/bin, with a desktop entry, an icon, man
# pages, the copyright file and the changelog. Its files are the component "deb", which a
# plain `cmake --install` leaves out.

find_program(KAVRO_HELP2MAN help2man)
if(NOT KAVRO_HELP2MAN)
    message(STATUS "help2man not found: no Debian package (scripts/setup.sh installs it)")
    return()
endif()

set(KAVRO_PACKAGE_NAME kavro)
# Where the package puts the plug-ins and programs: below the prefix, where hosts and users look.
set(KAVRO_PACKAGE_PREFIX /usr)
set(KAVRO_PACKAGE_VST3_DIR lib/vst3)
set(KAVRO_PACKAGE_LV2_DIR lib/lv2)
set(KAVRO_PACKAGE_BIN_DIR bin)
set(KAVRO_PACKAGE_MAINTAINER "Fenrothalume <packages@fenrothalume.com>" CACHE STRING
    "Maintainer of the Debian package, as its control file and changelog name it")
# The release's date, for the changelog and the man pages, so that every build writes them alike.
set(kavro_release_epoch 1797465600)

set(kavro_pkg "${CMAKE_BINARY_DIR}/package-files")
set(kavro_pkg_src "${CMAKE_SOURCE_DIR}/packaging")
set(kavro_doc "share/doc/${KAVRO_PACKAGE_NAME}")

set(kavro_epoch_before "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${kavro_release_epoch})
string(TIMESTAMP KAVRO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP KAVRO_MAN_DATE "%B %Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${kavro_epoch_before}")

configure_file("${kavro_pkg_src}/changelog.in" "${kavro_pkg}/changelog" @ONLY)
configure_file("${kavro_pkg_src}/KAVRO.1.in" "${kavro_pkg}/KAVRO.1" @ONLY)
file(GENERATE OUTPUT "${kavro_pkg}/kavro.desktop" INPUT "${kavro_pkg_src}/kavro.desktop.in")

# Debian wants documentation and man pages compressed, and without a time stamp inside.
add_custom_command(
    OUTPUT "${kavro_pkg}/kavro-render.1.gz" "${kavro_pkg}/KAVRO.1.gz" "${kavro_pkg}/changelog.gz"
    # The man page is kavro-render's own --help, so the two never disagree.
    COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${kavro_release_epoch} LC_ALL=C
            "${KAVRO_HELP2MAN}" --no-info --version-string=${PROJECT_VERSION}
            --include=${kavro_pkg_src}/kavro-render.h2m --output=${kavro_pkg}/kavro-render.1
            $<TARGET_FILE:kavro-render>
    COMMAND gzip -9nf "${kavro_pkg}/kavro-render.1"
    COMMAND gzip -9nkf "${kavro_pkg}/KAVRO.1"
    COMMAND gzip -9nkf "${kavro_pkg}/changelog"
    DEPENDS kavro-render "${kavro_pkg_src}/kavro-render.h2m" "${kavro_pkg}/KAVRO.1" "${kavro_pkg}/changelog"
    VERBATIM)
add_custom_command(
    OUTPUT "${kavro_pkg}/copyright"
    COMMAND sh "${kavro_pkg_src}/make-copyright.sh" ${KAVRO_LICENSE} "${CMAKE_SOURCE_DIR}/LICENSE"
            "${KAVRO_JUCE_DIR}/debian/copyright" "${kavro_pkg}/copyright"
    DEPENDS "${kavro_pkg_src}/make-copyright.sh" "${CMAKE_SOURCE_DIR}/LICENSE" "${KAVRO_JUCE_DIR}/debian/copyright"
    VERBATIM)
add_custom_target(kavro_package_files ALL
    DEPENDS "${kavro_pkg}/kavro-render.1.gz" "${kavro_pkg}/KAVRO.1.gz" "${kavro_pkg}/changelog.gz" "${kavro_pkg}/copyright")

kavro_install_artefacts(VST3 ${KAVRO_PACKAGE_VST3_DIR} LV2 ${KAVRO_PACKAGE_LV2_DIR} BIN ${KAVRO_PACKAGE_BIN_DIR}
                        PLUGINS deb PROGRAMS deb EXCLUDE_FROM_ALL)
install(FILES "${kavro_pkg}/kavro.desktop" DESTINATION share/applications COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES resources/emblema_pequeno.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${KAVRO_PACKAGE_NAME}.svg COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES "${kavro_pkg}/kavro-render.1.gz" "${kavro_pkg}/KAVRO.1.gz"
        DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES "${kavro_pkg}/copyright" "${kavro_pkg}/changelog.gz"
        DESTINATION "${kavro_doc}" COMPONENT deb EXCLUDE_FROM_ALL)
# Stripped as Debian's own packages are (dh_strip); the build tree keeps its symbols.
string(CONFIGURE [[
    file(GLOB_RECURSE libraries "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@KAVRO_PACKAGE_VST3_DIR@/*.so"
                                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@KAVRO_PACKAGE_LV2_DIR@/*.so")
    file(GLOB programs "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@KAVRO_PACKAGE_BIN_DIR@/*")
    foreach(f IN LISTS libraries programs)
        set(unneeded "")
        if(f MATCHES "\\.so$")
            set(unneeded --strip-unneeded)
        endif()
        execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note ${unneeded} "${f}"
                        RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "strip failed on ${f}")
        endif()
    endforeach()
]] kavro_strip_code @ONLY)
install(CODE "${kavro_strip_code}" COMPONENT deb EXCLUDE_FROM_ALL)

# cpack installs through the preinstall target, which would otherwise build everything first
# (tests and benchmarks too); the package is made from what the build has made already.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KAVRO_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Fenrothalume)
set(CPACK_PACKAGE_CONTACT "${KAVRO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_PACKAGING_INSTALL_PREFIX ${KAVRO_PACKAGE_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL deb)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${KAVRO_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KAVRO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://fenrothalume.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without any font every text of the window is blank.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
# The Standalone loads JACK's library when it runs, if there is one.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "gain utility plug-in with a true-peak meter (VST3, LV2)
KAVRO trims a mono or stereo track by up to 24 dB either way, inverts the
polarity of each channel, moves the stereo image with a balance that only
lowers the opposite side, and sums to mono. Every change is smoothed, and
the output's true peak is metered (4x oversampled, ITU-R BS.1770-4).
.
This package holds the VST3 and LV2 plug-ins, the Standalone program
KAVRO, and kavro-render, which runs the plug-in offline over audio files.")
include(CPack)
