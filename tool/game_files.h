// The two files of a game directory, loaded with the program's own loaders,
// never traced and never waited for, and the paths beside them.
#pragma once

#include <memory>
#include <string>

#include "app/journals.h"
#include "core/ranking_state.h"
#include "platform/directories.h"
#include "platform/message_catalog.h"
#include "textfiles/refusal_text.h"

struct GameDirectory {
    std::string path;    // as the user gave it; empty for the current directory
    DirectoryName name;  // how messages name it
};

GameDirectory game_directory(const std::string& path);

// A ranking state off the stack (about 1 MB), both tables empty.
std::unique_ptr<RankingState> new_ranking_state();

// The path the tool opens for `file`.
std::string game_file_path(const GameDirectory& dir, GameFile file);

// Loads rkg.s into both tables of `state`. False when it is missing or
// refused; `report` then holds the lines that tell the user why, in
// `language`: a missing or unopenable file, or "rkg.s:BYTE: message" and a
// few bytes of context, names among them as text.
bool load_ranking_file(Language language, const GameDirectory& dir, RankingState& state,
                       std::string& report);

// Loads data/dump.s into `state.result`, opening it once. False as for
// load_ranking_file.
bool load_result_file(Language language, const GameDirectory& dir, RankingState& state,
                      std::string& report);

// Reads the whole regular file at `path` into `bytes` (read_file_bytes of
// app/ranking_edit.h, as a string). False when it cannot be opened or read,
// or holds more than `limit` bytes.
bool read_file_bytes(const std::string& path, std::string& bytes,
                     std::size_t limit = static_cast<std::size_t>(-1));

// The path of the file named as rkg.s with `suffix` appended, beside rkg.s's
// target, as the lock file is (see path_beside_target); empty when the name
// does not fit.
std::string beside_ranking(const GameDirectory& dir, const char* suffix);

// load_result_file, telling apart a file that is not there (yet).
bool load_result_file(Language language, const GameDirectory& dir, RankingState& state,
                      std::string& report, bool& missing);
