# Checks the server's families (standin/morrin/<family>/) against the order
# that standin/morrin/README.md states, bottom to top. A server file of a
# family includes the private headers (standin/morrin/<family>/) and the
# published headers (platform/morrin/<family>/) of its own family and of
# families below it only, and never platform/morrin.h whole; a published
# header of a family includes published headers of its own family and of
# families below it only, and no private header; any upward include fails.
# Also checks the one include style of the server: project
# headers by their path from the include roots, in quotes
# ("morrin/core/model.h", "records/block.h"), and no private header that a
# published header of the same path would hide.
# Prints each offending include and fails when there is one.
#   cmake -P tools/morrin_layers.cmake
cmake_minimum_required(VERSION 3.16)
get_filename_component(_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_server "${_root}/standin/morrin")

file(READ "${_server}/README.md" _readme)
string(REGEX MATCH "bottom to top:[^.]*" _order_line "${_readme}")
if(NOT _order_line)
  message(FATAL_ERROR "standin/morrin/README.md states no order (a line with \"bottom to top:\")")
endif()
string(REGEX MATCHALL "`[a-z0-9_]+`" _order "${_order_line}")
list(TRANSFORM _order REPLACE "`" "")

# Checks one include of a family's file: _file (from the root) of _family at
# _level includes the project header _target (from the root).
macro(_check_level _inc)
  if("${_inc}" STREQUAL "platform/morrin.h" AND _file MATCHES "^standin/")
    message("${_file}: includes the whole server (morrin.h): name the headers it uses")
    math(EXPR _bad "${_bad} + 1")
  elseif("${_inc}" MATCHES "^(platform|standin)/morrin/([^/]+)/")
    set(_kind ${CMAKE_MATCH_1})
    set(_to ${CMAKE_MATCH_2})
    list(FIND _order ${_to} _to_level)
    if(_file MATCHES "^platform/" AND _kind STREQUAL "standin")
      message("${_file} -> ${_inc}: a published header includes a private one")
      math(EXPR _bad "${_bad} + 1")
    elseif(_to_level GREATER _level)
      message("${_file} -> ${_inc}: ${_family} includes ${_to}, which stands above it")
      math(EXPR _bad "${_bad} + 1")
    endif()
  endif()
endmacro()

file(GLOB _folders LIST_DIRECTORIES true RELATIVE "${_server}" "${_server}/*")
set(_bad 0)
foreach(_f IN LISTS _folders)
  if(IS_DIRECTORY "${_server}/${_f}" AND NOT _f IN_LIST _order)
    message("family ${_f} is missing from the order")
    math(EXPR _bad "${_bad} + 1")
  endif()
endforeach()

foreach(_family IN LISTS _order)
  list(FIND _order ${_family} _level)
  file(GLOB _files RELATIVE "${_root}" "${_server}/${_family}/*.cpp" "${_server}/${_family}/*.h")
  foreach(_file IN LISTS _files)
    if(_file MATCHES "\\.h$" AND EXISTS "${_root}/platform/${_file}")
      message("${_file}: hidden by platform/${_file}")
      math(EXPR _bad "${_bad} + 1")
    endif()
    file(STRINGS "${_root}/${_file}" _includes REGEX "^[ \t]*#[ \t]*include")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1;\\2" _inc "${_line}")
      list(GET _inc 0 _quote)
      list(GET _inc 1 _path)
      set(_rooted "")
      foreach(_r platform include standin)
        if(NOT _rooted AND EXISTS "${_root}/${_r}/${_path}")
          set(_rooted ${_r})
        endif()
      endforeach()
      if(_quote STREQUAL "<" AND _rooted)
        message("${_file}: <${_path}>: a project header goes in quotes")
        math(EXPR _bad "${_bad} + 1")
      elseif(_quote STREQUAL "\"" AND NOT _rooted AND NOT _path MATCHES "\\.inc$")
        message("${_file}: \"${_path}\": not a path from the include roots")
        math(EXPR _bad "${_bad} + 1")
      elseif(_rooted)
        _check_level("${_rooted}/${_path}")
      endif()
    endforeach()
  endforeach()

  # The published headers of the family: an include is found beside the
  # header, then from the include roots.
  file(GLOB _headers RELATIVE "${_root}" "${_root}/platform/morrin/${_family}/*.h")
  foreach(_file IN LISTS _headers)
    get_filename_component(_dir "${_root}/${_file}" DIRECTORY)
    file(STRINGS "${_root}/${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" _path "${_line}")
      set(_target "")
      if(EXISTS "${_dir}/${_path}")
        get_filename_component(_target "${_dir}/${_path}" REALPATH)
        file(RELATIVE_PATH _target "${_root}" "${_target}")
      else()
        foreach(_r platform include standin)
          if(NOT _target AND EXISTS "${_root}/${_r}/${_path}")
            set(_target "${_r}/${_path}")
          endif()
        endforeach()
      endif()
      if(_target)
        _check_level("${_target}")
      endif()
    endforeach()
  endforeach()
endforeach()


if(_bad)
  message(FATAL_ERROR "${_bad} include(s) break the server's order or include style")
endif()
list(JOIN _order " < " _shown)
message(STATUS "server families in order: ${_shown}")
