# What ranking-tool is built with: CLI11 and nlohmann-json, both header-only,
# as the imported targets CLI11::CLI11 and nlohmann_json::nlohmann_json.
#   include(${PROJECT_SOURCE_DIR}/cmake/RankingToolDependencies.cmake)
# Sets RANKING_TOOL_MISSING to what could not be found; empty when both are.
#
# Natively their CMake packages are taken as they are. A cross build takes the
# target's own packages when its sysroot has them; otherwise the build
# machine's, whose targets name the host's whole include folder (Debian's:
# /usr/include). The MinGW compiler must see none of the host's other
# headers, so such a target is given instead a folder of the build's own
# holding only the library's header folder.
include_guard(GLOBAL)

# Points `target` at a folder holding only `header_folder` (CLI, nlohmann)
# when its include folders lie outside the cross build's root paths.
function(ranking_keep_to_header_folder target header_folder)
  get_target_property(include_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(outside_root FALSE)
  set(source)
  foreach(dir IN LISTS include_dirs)
    set(inside FALSE)
    foreach(root IN LISTS CMAKE_FIND_ROOT_PATH CMAKE_SYSROOT)
      cmake_path(IS_PREFIX root "${dir}" NORMALIZE is_inside)
      if(is_inside)
        set(inside TRUE)
      endif()
    endforeach()
    if(NOT inside)
      set(outside_root TRUE)
    endif()
    if(NOT source AND IS_DIRECTORY ${dir}/${header_folder})
      set(source ${dir}/${header_folder})
    endif()
  endforeach()
  if(NOT outside_root)
    return()
  endif()
  if(NOT source)
    message(FATAL_ERROR "${target} names no folder holding ${header_folder}/: ${include_dirs}")
  endif()
  set(own ${CMAKE_BINARY_DIR}/tool_headers/${header_folder})
  file(MAKE_DIRECTORY ${own})
  file(CREATE_LINK ${source} ${own}/${header_folder} SYMBOLIC)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${own})
endfunction()

# Finds package `name` (CONFIG, with the version arguments that follow) and
# appends `label` to RANKING_TOOL_MISSING when it is not there.
macro(ranking_find_tool_package name target header_folder label)
  find_package(${name} ${ARGN} CONFIG QUIET)
  if(NOT ${name}_FOUND AND CMAKE_CROSSCOMPILING)
    find_package(${name} ${ARGN} CONFIG QUIET NO_CMAKE_FIND_ROOT_PATH)
  endif()
  if(NOT ${name}_FOUND OR NOT TARGET ${target})
    list(APPEND RANKING_TOOL_MISSING "${label}")
  else()
    # The tests' folder links the tool's library too.
    set_target_properties(${target} PROPERTIES IMPORTED_GLOBAL TRUE)
    if(CMAKE_CROSSCOMPILING)
      ranking_keep_to_header_folder(${target} ${header_folder})
    endif()
  endif()
endmacro()

set(RANKING_TOOL_MISSING)
ranking_find_tool_package(CLI11 CLI11::CLI11 CLI "CLI11 (Debian: libcli11-dev)")
ranking_find_tool_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann
  "nlohmann-json 3 (Debian: nlohmann-json3-dev)" 3)
