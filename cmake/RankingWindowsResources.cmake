# Windows version details and application manifest for an executable, GUI or
# console alike:
#   include(${ranking_SOURCE_DIR}/cmake/RankingWindowsResources.cmake)
#   ranking_add_windows_resources(<target> "<file description>")
# Does nothing off Windows. Once per target: a second call is an error.
# Include this file in the folder that calls the function: the resource
# compiler is enabled per folder.
if(WIN32)
  enable_language(RC)
endif()

# The 64-bit programs run as the invoking user. The 32-bit ones ask for no
# level at all: Windows then redirects their writes under "Program Files" to
# the user's VirtualStore, as it does for the older 32-bit games they sit
# beside, so that both see the same rkg.s.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(RANKING_EXECUTION_LEVEL none)
else()
  set(RANKING_EXECUTION_LEVEL asInvoker)
endif()

set(RANKING_COMPANY "The ranking authors")
set(RANKING_COPYRIGHT "Copyright (c) 2026 The ranking authors. MIT License.")

function(ranking_add_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(already ${target} RANKING_WINDOWS_RESOURCES)
  if(already)
    message(FATAL_ERROR "ranking_add_windows_resources: ${target} has its resources already")
  endif()

  set(RC_TARGET ${target})
  set(RC_DESCRIPTION ${description})
  set(RC_COMPANY ${RANKING_COMPANY})
  set(RC_COPYRIGHT ${RANKING_COPYRIGHT})
  set(version_parts ${ranking_VERSION_MAJOR} ${ranking_VERSION_MINOR} ${ranking_VERSION_PATCH} 0)
  list(JOIN version_parts "," RC_VERSION_COMMAS)

  set(RC_TRUST_INFO)
  if(NOT RANKING_EXECUTION_LEVEL STREQUAL "none")
    string(CONCAT RC_TRUST_INFO
      "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
      "    <security>\n"
      "      <requestedPrivileges>\n"
      "        <requestedExecutionLevel level=\"${RANKING_EXECUTION_LEVEL}\" uiAccess=\"false\"/>\n"
      "      </requestedPrivileges>\n"
      "    </security>\n"
      "  </trustInfo>\n")
  endif()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(RC_MANIFEST ${dir}/${target}.manifest)
  configure_file(${ranking_SOURCE_DIR}/cmake/windows/application.manifest.in ${RC_MANIFEST} @ONLY)
  configure_file(${ranking_SOURCE_DIR}/cmake/windows/resources.rc.in ${dir}/${target}.rc.in @ONLY)
  # A second pass for the file name, which only the generator knows.
  file(GENERATE OUTPUT ${dir}/${target}.rc INPUT ${dir}/${target}.rc.in)

  add_library(${target}_resources OBJECT ${dir}/${target}.rc)
  # windres reports no dependencies: a changed manifest must still rebuild.
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS ${RC_MANIFEST})
  target_link_libraries(${target} PRIVATE ${target}_resources)
  set_property(TARGET ${target} PROPERTY RANKING_WINDOWS_RESOURCES ON)
endfunction()
