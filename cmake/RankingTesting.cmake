# ctest reads the tests from the top build folder down: the top folder must
# enable testing whenever a folder below registers tests, as fuzz/ does with
# the unit tests off.
if(RANKING_BUILD_FUZZ)
  enable_testing()
endif()

# The shared library's ABI against the baseline in abi/ (recorded by
# abi/update_baseline.sh), and the comparison's own test. ELF only, as
# abidw reads it, and not under the sanitizers: their instrumentation is no
# part of the interface.
if(RANKING_BUILD_TESTS AND NOT WIN32 AND NOT APPLE AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(ranking_abi_baseline ${ranking_SOURCE_DIR}/abi/libranking.so.${ranking_VERSION_MAJOR}.abi)
  add_test(NAME abi.compatible
    COMMAND bash ${ranking_SOURCE_DIR}/abi/check.sh ${ranking_abi_baseline}
            $<TARGET_FILE:ranking_shared> ${CMAKE_OBJDUMP} ${ranking_SOURCE_DIR}/include/ranking
            ${ranking_BINARY_DIR}/generated/include/ranking)
  add_test(NAME abi.catches_breaks
    COMMAND bash ${ranking_SOURCE_DIR}/abi/catches_breaks.sh ${ranking_abi_baseline})
  set_tests_properties(abi.compatible abi.catches_breaks PROPERTIES
    LABELS abi SKIP_RETURN_CODE 77)
endif()
