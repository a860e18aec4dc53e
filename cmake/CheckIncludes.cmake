# Fails when a file of one folder includes a header of a folder it may not use.
# Run as: cmake -DFOLDER=<name> -DALLOWED=<folders> -DLAYERS=<folders> -DFILES=<files> -DSTAMP=<file>
#         -P CheckIncludes.cmake
# A quoted include whose first path element is one of LAYERS must name FOLDER or one of ALLOWED.
# The lists come with "|" between their items.
cmake_minimum_required(VERSION 3.25)
foreach(list FILES ALLOWED LAYERS)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
set(wrong_includes "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([A-Za-z0-9_]+)/[^\"]*\"" header "${line}")
    set(used "${CMAKE_MATCH_1}")
    if(used IN_LIST LAYERS AND NOT used STREQUAL FOLDER AND NOT used IN_LIST ALLOWED)
      string(APPEND wrong_includes "  ${file}: ${header}\n")
    endif()
  endforeach()
endforeach()
if(wrong_includes)
  string(REPLACE ";" ", " allowed_text "${ALLOWED}")
  message(FATAL_ERROR "${FOLDER}/ may include only its own headers and those of: ${allowed_text}\n"
                      "These includes cross a layer:\n${wrong_includes}")
endif()
file(TOUCH "${STAMP}")
