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

# The dates of the releases, newest first.
function(kolbrane7_release_dates changelog dates_var)
  file(STRINGS ${changelog} headings REGEX "^## ")
  set(dates "")
  foreach(heading IN LISTS headings)
    if(heading MATCHES "^## [^ ]+ \\(([0-9-]+)\\)$")
      list(APPEND dates ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${dates_var} ${dates} PARENT_SCOPE)
endfunction()

# The second past midnight the release at INDEX of DATES is signed at: releases of one day are
# a second apart, the older first, since Debian wants each entry later than the one below it.
function(kolbrane7_release_second dates index second_var)
  list(GET dates ${index} date)
  list(LENGTH dates count)
  set(second 0)
  math(EXPR older "${index} + 1")
  while(older LESS count)
    list(GET dates ${older} older_date)
    if(older_date STREQUAL date)
      math(EXPR second "${second} + 1")
    endif()
    math(EXPR older "${older} + 1")
  endwhile()
  set(${second_var} ${second} PARENT_SCOPE)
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
  kolbrane7_release_dates(${changelog} dates)
  set(text "")
  set(open_release "")
  set(release_index 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)$")
      if(open_release)
        string(APPEND text "\n -- ${maintainer}  ${open_release}\n\n")
      endif()
      set(release_date ${CMAKE_MATCH_2})
      set(release_version ${CMAKE_MATCH_1})
      kolbrane7_release_second("${dates}" ${release_index} second)
      math(EXPR release_index "${release_index} + 1")
      execute_process(COMMAND date -u -R -d "${release_date} 00:00:${second}" OUTPUT_VARIABLE open_release
                      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      string(APPEND text "${package} (${release_version}) unstable; urgency=medium\n\n")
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
