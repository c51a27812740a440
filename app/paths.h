// The two files of a game directory, relative to the working directory.
#pragma once

constexpr const char* kRankingPath = "rkg.s";

#ifdef _WIN32
constexpr const char* kGameResultPath = "data\\dump.s";
#else
constexpr const char* kGameResultPath = "data/dump.s";
#endif
