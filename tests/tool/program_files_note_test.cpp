/*
 * Checks the test for a path lying in a folder, on fixed pairs that need no real folders, and the
 * list of program folders the system reports. The last test depends on the platform: Windows must
 * report at least one folder, other systems none.
 */
#include "tool/program_files_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/directories.h"

namespace {

struct FolderCase {
    const char* path;
    const char* folder;
    bool inside;
};

// Letter case, slash direction and a closing slash make no difference, and a folder lies in
// itself. A shared prefix is not enough: "C:\Program Files" begins "C:\Program FilesX\Game", but
// the match has to end at a separator.
const FolderCase kFolderCases[] = {
    {"C:\\Program Files (x86)\\Game", "C:\\Program Files (x86)", true},
    {"C:\\Program Files (x86)", "C:\\Program Files (x86)\\", true},
    {"c:\\program files\\game\\levels", "C:\\Program Files", true},
    {"C:/Program Files/Game", "C:\\Program Files", true},
    {"C:\\Program Files (x86)\\Game", "C:\\Program Files", false},
    {"C:\\Program FilesX\\Game", "C:\\Program Files", false},
    {"D:\\Program Files\\Game", "C:\\Program Files", false},
    {"C:\\Games", "C:\\Program Files", false},
    {"C:\\Games", "", false},
};

TEST(ProgramFilesNote, FolderTakesItsOwnPathsOnly) {
    for (const FolderCase& c : kFolderCases) {
        EXPECT_EQ(lies_in_folder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    }
}

#ifdef _WIN32
// Every Windows names its program folder; a game folder in it is inside.
TEST(ProgramFilesNote, WindowsNamesItsProgramFolders) {
    std::vector<std::string> folders = program_files_folders();
    // ASSERT ends the test here, since folders[0] below needs an element.
    ASSERT_FALSE(folders.empty());
    EXPECT_TRUE(lies_in_folder(folders[0] + "\\Game", folders[0]));
}
#else
TEST(ProgramFilesNote, NeverOffWindows) {
    EXPECT_TRUE(program_files_folders().empty());
    EXPECT_EQ(program_files_note(Language::English, {"/", true}), "");
}
#endif

}  // namespace
