# SPDX-License-Identifier: GPL-3.0-or-later
# Reads CHANGELOG.md: releases are sections "## VERSION (YYYY-MM-DD)", newest first, their
# items bullets "- TEXT" whose further lines are indented by two blanks.

# The newest release's version and date.
function(kolbrane7_newest_release changelog version_var date_var)
  file(STRINGS ${changelog} headings REGEX "^## ")
  list(GET headings 0 newest)
  if(NOT newest MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    message(FATAL_ERROR "${changelog}: the first release heading '${newest}' is not '## VERSION (YYYY-MM-DD)'")
  endif()
  set(${version_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${date_var} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

# Seconds since the epoch of midnight UTC on DATE (YYYY-MM-DD).
function(kolbrane7_date_epoch date epoch_var)
  execute_process(COMMAND date -u -d ${date} +%s OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()

# The whole file as a Debian changelog of PACKAGE, each release signed by MAINTAINER.
function(kolbrane7_debian_changelog changelog package maintainer text_var)
  file(READ ${changelog} content)
  # Semicolons would split CMake's lists of lines; they travel as a placeholder.
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(text "")
  set(open_release "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)$")
      if(open_release)
        string(APPEND text "\n -- ${maintainer}  ${open_release}\n\n")
      endif()
      execute_process(COMMAND date -u -R -d ${CMAKE_MATCH_2} OUTPUT_VARIABLE open_release
                      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      string(APPEND text "${package} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    elseif(open_release AND line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(open_release AND line MATCHES "^  (.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(open_release)
    string(APPEND text "\n -- ${maintainer}  ${open_release}\n")
  endif()
  string(REPLACE "<semicolon>" ";" text "${text}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()
