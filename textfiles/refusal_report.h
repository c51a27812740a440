// What a report of a refused file needs beside refusal_message: a second look
// at the file, and the words for a file that did not open.
#pragma once

#include <string>

#include "platform/text_stream.h"
#include "textfiles/load_refusal.h"
#include "textfiles/refusal_text.h"

// Where a key the loader did not find actually is in the file at `path`, and
// whether a 0x1A byte cut the file short; kNoFacts for every other refusal.
// Reads the file again with the program's own scanner.
RefusalFacts refusal_facts(GameFile file, const std::string& path, const LoadRefusal& refusal);

// "not found", "not a regular file" or "cannot be opened for reading".
const char* open_failure_text(OpenFailure failure);
