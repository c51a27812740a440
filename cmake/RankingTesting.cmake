# ctest reads the tests from the top build folder down: the top folder must
# enable testing whenever a folder below registers tests, as fuzz/ does with
# the unit tests off.
if(RANKING_BUILD_FUZZ)
  enable_testing()
endif()
