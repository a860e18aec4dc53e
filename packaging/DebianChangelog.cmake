# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=NAME "-DMAINTAINER=NAME <ADDRESS>" -DOUTPUT=FILE -P DebianChangelog.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
kolbrane7_debian_changelog(${CHANGELOG} ${PACKAGE} "${MAINTAINER}" text)
file(WRITE ${OUTPUT} "${text}")
