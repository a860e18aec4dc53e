# The build check of the layers: a folder including a header of a folder its library does not
# link (directly or through the libraries it links) stops the build before the folder compiles.

# The folders checked, bottom up. A quoted include "<folder>/..." of one of them crosses a layer.
set(KOLBRANE7_LAYERS core analysis segments split join session media ui app)

# Sets `out` to the folders whose libraries `targets` link, directly or through one another;
# the library of folder F is kolbrane7_F.
function(kolbrane7_linked_folders out)
  set(folders "")
  set(seen "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    string(REGEX REPLACE "^kolbrane7_" "" folder "${target}")
    if(folder IN_LIST KOLBRANE7_LAYERS)
      list(APPEND folders ${folder})
    endif()
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(private_links ${target} LINK_LIBRARIES)
      list(APPEND links ${private_links})
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "^kolbrane7_")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# kolbrane7_check_layer(<folder> <target>... [DIRECTORY <dir>] [NAME <name>])
# Checks the headers and sources in <dir> (the folder itself unless given) as files of <folder>,
# allowed the folders that the targets link; each target builds only after the check passes.
function(kolbrane7_check_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;NAME" "")
  set(targets ${arg_UNPARSED_ARGUMENTS})
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${folder})
  endif()
  kolbrane7_linked_folders(allowed ${targets})
  list(REMOVE_DUPLICATES allowed)
  list(REMOVE_ITEM allowed ${folder})
  file(GLOB files CONFIGURE_DEPENDS ${arg_DIRECTORY}/*.h ${arg_DIRECTORY}/*.cpp)
  file(GLOB named_files RELATIVE ${PROJECT_SOURCE_DIR} ${arg_DIRECTORY}/*.h ${arg_DIRECTORY}/*.cpp)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${arg_NAME}.checked)
  # Lists travel to the script with "|" between items: a ";" would end the shell command.
  string(REPLACE ";" "|" allowed_arg "${allowed}")
  string(REPLACE ";" "|" layers_arg "${KOLBRANE7_LAYERS}")
  string(REPLACE ";" "|" files_arg "${named_files}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowed_arg} -DLAYERS=${layers_arg}
            -DFILES=${files_arg} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking that ${folder}/ includes only its own layers"
    VERBATIM)
  add_custom_target(kolbrane7_${arg_NAME}_includes DEPENDS ${stamp})
  foreach(target IN LISTS targets)
    add_dependencies(${target} kolbrane7_${arg_NAME}_includes)
  endforeach()
endfunction()

kolbrane7_check_layer(core kolbrane7_core)
kolbrane7_check_layer(analysis kolbrane7_analysis)
kolbrane7_check_layer(segments kolbrane7_segments)
kolbrane7_check_layer(split kolbrane7_split)
kolbrane7_check_layer(join kolbrane7_join)
kolbrane7_check_layer(session kolbrane7_session)
# app/ holds the window's main as well, so it is checked only where the window is built.
if(KOLBRANE7_GUI)
  kolbrane7_check_layer(media kolbrane7_media)
  kolbrane7_check_layer(ui kolbrane7_ui)
  kolbrane7_check_layer(app kolbrane7_commands kolbrane7-cli kolbrane7)
endif()
