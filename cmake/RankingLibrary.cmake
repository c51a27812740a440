# What a game's project gets of libranking: the header, both libraries, the
# CMake package (find_package(ranking 2 CONFIG REQUIRED), ranking::ranking
# and ranking::ranking_static), ranking.pc, the Python binding and the
# examples. Included from capi/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ranking_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ranking)
set(ranking_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(WIN32)
  # ranking.dll sits at the archive's root, beside the programs.
  set(ranking_dll_dir .)
  set(ranking_library_examples examples)
  set(ranking_python_dir python)
else()
  set(ranking_dll_dir ${CMAKE_INSTALL_BINDIR})
  set(ranking_library_examples ${CMAKE_INSTALL_DOCDIR}/examples)
  set(ranking_python_dir ${CMAKE_INSTALL_DATADIR}/ranking/python)
endif()

install(TARGETS ranking_shared ranking_static EXPORT rankingTargets
  RUNTIME DESTINATION ${ranking_dll_dir}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Unspecified
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/ranking/ranking.h
  ${PROJECT_BINARY_DIR}/generated/include/ranking/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ranking)
install(EXPORT rankingTargets NAMESPACE ranking:: DESTINATION ${ranking_cmake_dir})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/rankingConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rankingConfig.cmake INSTALL_DESTINATION ${ranking_cmake_dir})
# x.y.z serves every request for x.w with w <= y: the major names the ABI.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rankingConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rankingConfig.cmake
  ${PROJECT_BINARY_DIR}/rankingConfigVersion.cmake DESTINATION ${ranking_cmake_dir})

# The static archive needs the C++ runtime when a C compiler links it.
if(WIN32)
  set(RANKING_PC_LIBS_PRIVATE "-lstdc++ -lpthread")
else()
  set(RANKING_PC_LIBS_PRIVATE "-lstdc++ -lm -pthread")
endif()
# Relative to the .pc file, so that an unpacked archive works where it lies.
file(RELATIVE_PATH RANKING_PC_PREFIX /prefix/${ranking_pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" RANKING_PC_PREFIX "${RANKING_PC_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ranking.pc.in ${PROJECT_BINARY_DIR}/ranking.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ranking.pc DESTINATION ${ranking_pkgconfig_dir})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/c ${PROJECT_SOURCE_DIR}/examples/python
  ${PROJECT_SOURCE_DIR}/examples/integration DESTINATION ${ranking_library_examples}
  PATTERN __pycache__ EXCLUDE)
# The ctypes binding, for a game's scripts to copy or to put on their path.
install(FILES ${PROJECT_SOURCE_DIR}/python/ranking.py DESTINATION ${ranking_python_dir})
