# What a user gets: the Windows resources of the programs, the install rules
# and the release archives. Included after every program target is defined.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/RankingWindowsResources.cmake)

set(ranking_programs ranking)
if(TARGET ranking-tool)
  list(APPEND ranking_programs ranking-tool)
endif()

# ranking-tool gets its own in tool/, where it is defined.
ranking_add_windows_resources(ranking "Game high-score ranking")

if(WIN32 AND RANKING_BUILD_TESTS)
  foreach(program IN LISTS ranking_programs)
    add_test(NAME windows.resources.${program}
      COMMAND bash ${ranking_SOURCE_DIR}/tests/wine/check_resources.sh
              ${CMAKE_OBJDUMP} ${CMAKE_OBJCOPY} $<TARGET_FILE:${program}> ${ranking_VERSION}
              ${RANKING_EXECUTION_LEVEL})
    set_tests_properties(windows.resources.${program} PROPERTIES LABELS windows)
  endforeach()
endif()

# A Windows user unpacks one folder and drops the .exe into a game's folder,
# so everything sits at its root.
if(WIN32)
  set(ranking_bin_dir .)
  set(ranking_doc_dir .)
  set(ranking_example_dir examples)
else()
  set(ranking_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(ranking_doc_dir ${CMAKE_INSTALL_DOCDIR})
  set(ranking_example_dir ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
install(TARGETS ${ranking_programs} RUNTIME DESTINATION ${ranking_bin_dir})
# Beside ranking-tool.exe, for a player who never opened a console: one
# opens a console in the game folder, one writes the page and opens it.
if(WIN32 AND TARGET ranking-tool)
  install(FILES ${ranking_SOURCE_DIR}/windows/ranking-console.bat
    ${ranking_SOURCE_DIR}/windows/ranking-page.bat DESTINATION ${ranking_bin_dir})
endif()
install(FILES ${ranking_SOURCE_DIR}/README.md ${ranking_SOURCE_DIR}/LICENSE
  ${ranking_SOURCE_DIR}/CHANGELOG.md DESTINATION ${ranking_doc_dir})
install(DIRECTORY ${ranking_SOURCE_DIR}/examples/game DESTINATION ${ranking_example_dir})
# The README links to these: an unpacked archive keeps the links working.
set(ranking_documents development.md editing.md history.md history.schema.json integration.md
  library.md locking.md page.md ranking.schema.json repair.md translating.md windows.md)
list(TRANSFORM ranking_documents PREPEND ${ranking_SOURCE_DIR}/docs/)
install(FILES ${ranking_documents} DESTINATION ${ranking_doc_dir}/docs)

set(CPACK_PACKAGE_NAME ranking)
set(CPACK_PACKAGE_VENDOR ${RANKING_COMPANY})
set(CPACK_PACKAGE_VERSION ${ranking_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${ranking_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${ranking_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${ranking_SOURCE_DIR}/README.md)
set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
# Into the build folder, wherever cpack is started from.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
