// Why a run cannot save in a game directory under "Program Files" on
// Windows, for check to say.
#pragma once

#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/message_catalog.h"

// A message line when `dir` exists, cannot be written and lies in one of the
// program folders (program_files_folders); empty otherwise, and always off
// Windows. In `language`.
std::string program_files_note(Language language, const DirectoryName& dir);

// True when `path` is `folder` or lies below it, both absolute; letters are
// compared without case and either slash separates, as on Windows.
bool lies_in_folder(const std::string& path, const std::string& folder);
