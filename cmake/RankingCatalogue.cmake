# The Spanish catalogue, po/es.po, as each system reads it: on POSIX the
# gettext file ranking.mo (built by msgfmt, beside the tool in the build tree
# and under share/locale when installed); on Windows a table compiled into
# the platform layer. Without msgfmt the messages stay English.
include(GNUInstallDirs)
set(RANKING_CATALOGUES ${PROJECT_SOURCE_DIR}/po/es.po)

if(WIN32)
  set(table ${PROJECT_BINARY_DIR}/generated/message_table_es.inc)
  add_custom_command(OUTPUT ${table}
    COMMAND ${CMAKE_COMMAND} "-DPO=${RANKING_CATALOGUES}" -DOUT=${table}
            -P ${PROJECT_SOURCE_DIR}/cmake/PoToTable.cmake
    DEPENDS ${RANKING_CATALOGUES} ${PROJECT_SOURCE_DIR}/cmake/PoToTable.cmake
    COMMENT "Compiling the Spanish catalogue into a table"
    VERBATIM)
  target_sources(ranking_platform PRIVATE ${table})
  target_include_directories(ranking_platform PRIVATE ${PROJECT_BINARY_DIR}/generated)
  return()
endif()

target_compile_definitions(ranking_platform PRIVATE
  RANKING_LOCALE_DIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")
# dladdr finds where the library was loaded from; before glibc 2.34 it is in libdl.
target_link_libraries(ranking_platform PRIVATE ${CMAKE_DL_LIBS})
find_program(RANKING_MSGFMT msgfmt)
if(NOT RANKING_MSGFMT)
  message(WARNING "msgfmt (gettext) not found: ranking-tool speaks English only")
  return()
endif()
# Beside the tool, as a build runs it: tool/locale/es/LC_MESSAGES/ranking.mo.
set(RANKING_CATALOGUE_FILE ${PROJECT_BINARY_DIR}/tool/locale/es/LC_MESSAGES/ranking.mo)
add_custom_command(OUTPUT ${RANKING_CATALOGUE_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/tool/locale/es/LC_MESSAGES
  COMMAND ${RANKING_MSGFMT} --check -o ${RANKING_CATALOGUE_FILE} ${RANKING_CATALOGUES}
  DEPENDS ${RANKING_CATALOGUES}
  COMMENT "Compiling the Spanish catalogue"
  VERBATIM)
add_custom_target(ranking_catalogue ALL DEPENDS ${RANKING_CATALOGUE_FILE})
install(FILES ${RANKING_CATALOGUE_FILE} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/es/LC_MESSAGES)
