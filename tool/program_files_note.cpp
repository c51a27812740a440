/*
 * Builds the warning about a game directory that lies under a program folder and does not take new
 * files. Whether it takes new files is tested last, for a directory already found inside one of
 * the folders.
 */
#include "tool/program_files_note.h"

namespace {

bool is_slash(char c) {
    return c == '\\' || c == '/';
}

char folded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : is_slash(c) ? '\\' : c;
}

}  // namespace

bool lies_in_folder(const std::string& path, const std::string& folder) {
    std::size_t length = folder.size();
    // Trailing separators go first, so "C:\Games\" and "C:\Games" act alike; a folder that is
    // empty or all slashes contains nothing.
    while (length > 0 && is_slash(folder[length - 1]))
        --length;
    if (length == 0 || path.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (folded(path[i]) != folded(folder[i])) return false;
    }
    // The match must end at a separator: "C:\Program Files (x86)" is not inside "C:\Program
    // Files".
    return path.size() == length || is_slash(path[length]);
}

// Windows lets a program without an execution level in its manifest write
// there, into the user's VirtualStore, only when it is 32-bit.
std::string program_files_note(Language language, const DirectoryName& dir) {
    if (!dir.exists) return std::string();
    std::vector<std::string> folders = program_files_folders();
    bool inside = false;
    for (const std::string& folder : folders)
        inside = inside || lies_in_folder(dir.shown, folder);
    if (!inside || directory_takes_new_files(dir.shown)) return std::string();
    return say(language,
               "{1}: cannot be written, and it lies under \"Program Files\": a run cannot save "
               "rkg.s there. If the game is an older 32-bit one, Windows keeps its files in the "
               "user's VirtualStore: the 32-bit build of ranking.exe finds them there too",
               {dir.shown}) +
           "\n";
}
