# The version of project() reaches the programs through one generated header:
#   target_link_libraries(<target> PRIVATE ranking_version)
#   #include "ranking_version.h"   // kRankingVersion, as in project()
include_guard(GLOBAL)

configure_file(${ranking_SOURCE_DIR}/cmake/ranking_version.h.in
  ${ranking_BINARY_DIR}/generated/ranking_version.h @ONLY)
add_library(ranking_version INTERFACE)
target_include_directories(ranking_version INTERFACE ${ranking_BINARY_DIR}/generated)
