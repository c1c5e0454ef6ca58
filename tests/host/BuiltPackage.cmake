# SPDX-License-Identifier: AGPL-3.0-or-later
# Included by the package tests: the one .deb that the package build left in WORK, in debs.
file(GLOB debs "${WORK}/*.deb")
if(NOT debs)
    message(FATAL_ERROR "no package in ${WORK}")
endif()
