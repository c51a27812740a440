/*
 * Checks the warning text for a file system described by hand, then checks that real directories
 * on a local disk give none. The first test needs no mounted share; the second depends on where it
 * is run.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "tool/warnings.h"

namespace {

struct WarningCase {
    FileSystemDescription type;
    const char* where;
    const char* line;  // "" for none
};

// The kind alone decides whether there is a warning: Unknown stays silent even with a name like
// "nfsd". An empty name drops the parentheses as well, and the user-space text ends differently
// from the network one.
const WarningCase kWarningCases[] = {
    {{FileSystemKind::Network, "nfs"},
     "the game directory",
     "warning: the game directory is on a network file system (nfs): the lock holds among runs "
     "on this machine only; runs from several machines may lose results\n"},
    {{FileSystemKind::Network, "\\\\lab-server\\games"},
     "rkg.s",
     "warning: rkg.s is on a network file system (\\\\lab-server\\games): the lock holds among "
     "runs on this machine only; runs from several machines may lose results\n"},
    {{FileSystemKind::UserSpace, "bindfs"},
     "rkg.s",
     "warning: rkg.s is on a user-space file system (bindfs): the lock holds among runs on this "
     "machine only, and a save is only as safe as that file system makes it\n"},
    {{FileSystemKind::Network, ""},
     "rkg.s",
     "warning: rkg.s is on a network file system: the lock holds among runs on this machine "
     "only; runs from several machines may lose results\n"},
    {{FileSystemKind::Local, "ext4"}, "rkg.s", ""},
    {{FileSystemKind::Unknown, "nfsd"}, "rkg.s", ""},
};

TEST(NetfsWarning, SaidForSharesAndUserSpaceOnly) {
    for (const WarningCase& c : kWarningCases) {
        EXPECT_EQ(file_system_text(Language::English, c.type, c.where), c.line) << c.type.name;
    }
}

// Nothing on a local disk, with or without rkg.s.
TEST(NetfsWarning, NothingOnALocalDisk) {
    // Skipped, not failed, since on a share a warning would be the right answer.
    if (describe_file_system(".").kind != FileSystemKind::Local)
        GTEST_SKIP() << "the tests run on a file system that is not local";
    EXPECT_EQ(file_system_warnings(Language::English, game_directory("")), "");
    // A directory that does not exist must not produce a warning either.
    EXPECT_EQ(file_system_warnings(Language::English, game_directory("no-such-game-directory")), "");
}

}  // namespace
