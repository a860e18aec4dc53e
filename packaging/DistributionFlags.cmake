# SPDX-License-Identifier: GPL-3.0-or-later
# Release builds take the compile and link flags Debian builds its packages with, all hardening
# on (fortify, stack protector, format checks, relro, bindnow). The build type keeps choosing
# the optimisation level, so dpkg-buildflags' own -O is left out.
# The packages are stripped, so their debug information only costs building time (a quarter of
# it); run.sh's tree leaves it out.
option(KOLBRANE7_DEBUG_INFO "Keep dpkg-buildflags' -g in release builds" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT KOLBRANE7_SANITIZE AND NOT KOLBRANE7_FUZZ)
  set(distribution_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-O")
    if(NOT KOLBRANE7_DEBUG_INFO)
      list(FILTER flags EXCLUDE REGEX "^-g$")
    endif()
    if(kind STREQUAL LDFLAGS)
      target_link_options(kolbrane7_options INTERFACE ${flags})
    else()
      target_compile_options(kolbrane7_options INTERFACE ${flags})
    endif()
    list(APPEND distribution_flags ${flags})
  endforeach()
  message(STATUS "Distribution build flags: ${distribution_flags}")
endif()
