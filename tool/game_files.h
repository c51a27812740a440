// The two files of a game directory, loaded with the program's own loaders,
// never traced and never waited for.
#pragma once

#include <string>

#include "core/ranking_state.h"
#include "platform/directories.h"
#include "textfiles/refusal_text.h"

struct GameDirectory {
    std::string path;    // as the user gave it; empty for the current directory
    DirectoryName name;  // how messages name it
};

GameDirectory game_directory(const std::string& path);

// The path the tool opens for `file`.
std::string game_file_path(const GameDirectory& dir, GameFile file);

// Loads rkg.s into both tables of `state`. False when it is missing or
// refused; `report` then holds the lines that tell the user why: a missing
// or unopenable file, or "rkg.s:BYTE: message" and a few bytes of context.
bool load_ranking_file(const GameDirectory& dir, RankingState& state, std::string& report);

// Loads data/dump.s into `state.result`, opening it once. False as for
// load_ranking_file.
bool load_result_file(const GameDirectory& dir, RankingState& state, std::string& report);
