/*
 * Checks how a path is sorted into local, network, user space or unknown storage, and which name
 * goes with that answer. Most checks are table driven: a drive type, a magic number, a type name
 * or a mount table is handed in as an argument, so a row can describe a share or mount that the
 * test machine lacks. The calls to describe_file_system ask the running system instead. Windows
 * builds test paths, roots and drive types; other builds test magic numbers, type names and mount
 * lines. The tables are constant and the tests share no other state, so they can run in any order.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Turns a kind into a word so that a failed check prints text. With no default label, a compiler
// that warns about unhandled enumerators can point here when a kind is added; until then the new
// kind reads as "unknown".
const char* kind_name(FileSystemKind kind) {
    switch (kind) {
        case FileSystemKind::Local:
            return "local";
        case FileSystemKind::Network:
            return "network";
        case FileSystemKind::UserSpace:
            return "user space";
        case FileSystemKind::Unknown:
            break;
    }
    return "unknown";
}

// Both checks are non-fatal, so a wrong kind still lets the name be compared and the later rows of
// a table run. The text in what is the only thing that tells which row failed.
void expect_type(const FileSystemDescription& got, FileSystemKind kind, const char* name,
                 const std::string& what) {
    EXPECT_STREQ(kind_name(got.kind), kind_name(kind)) << what;
    EXPECT_EQ(got.name, name) << what;
}

// A path with nothing at it is on no file system that can be told; the
// current directory is on one the system answers for.
TEST(FileSystemKind, AsksTheSystem) {
    // An exact kind can be expected only for the missing path; that of the current directory
    // depends on where the tests run.
    expect_type(describe_file_system("no-such-directory/below"), FileSystemKind::Unknown, "",
                "a missing path");
    EXPECT_NE(kind_name(describe_file_system(".").kind), kind_name(FileSystemKind::Unknown));
}

#ifdef _WIN32

struct RootCase {
    const char* path;
    const char* root;
};

const RootCase kRootCases[] = {
    {"C:\\Games\\Tetris", "C:\\"},
    {"d:relative", "d:\\"},
    {"\\\\server\\share\\game", "\\\\server\\share\\"},
    {"//server/share", "\\\\server\\share\\"},
    {"\\\\server", ""},
    {"\\\\server\\", ""},
    {"\\\\?\\UNC\\server\\share\\game", "\\\\server\\share\\"},
    {"\\\\?\\unc\\server\\share", "\\\\server\\share\\"},
    {"\\\\?\\C:\\Games", "C:\\"},
    {"\\\\?\\Volume{0d3f1a2b-1111-2222-3333-444455556666}\\Games",
     "\\\\?\\Volume{0d3f1a2b-1111-2222-3333-444455556666}\\"},
    {"\\\\.\\pipe\\ranking", ""},
    {"\\\\?\\", ""},
    {"\\Games", ""},
    {"Games\\Tetris", ""},
    {"", ""},
};

TEST(FileSystemKind, RootOfEachFormOfPath) {
    for (const RootCase& c : kRootCases) {
        EXPECT_EQ(drive_root(c.path), c.root) << c.path;
    }
}

struct DriveCase {
    const char* path;
    // One of the DRIVE_ values of GetDriveType, given by the row and not asked of the system.
    unsigned drive_type;
    FileSystemKind kind;
    const char* name;
};

// The path is looked at before the drive type: \\localhost\c$\Games is Network even with
// DRIVE_FIXED. A share's name has no trailing backslash, unlike its root, and Games on a remote
// drive has no letter to add, so it is just "network drive".
const DriveCase kDriveCases[] = {
    {"C:\\Games", DRIVE_FIXED, FileSystemKind::Local, ""},
    {"E:\\Games", DRIVE_REMOVABLE, FileSystemKind::Local, ""},
    {"F:\\", DRIVE_CDROM, FileSystemKind::Local, ""},
    {"R:\\Games", DRIVE_RAMDISK, FileSystemKind::Local, ""},
    {"Z:\\Games", DRIVE_REMOTE, FileSystemKind::Network, "network drive Z:"},
    {"Games", DRIVE_REMOTE, FileSystemKind::Network, "network drive"},
    {"Q:\\Games", DRIVE_UNKNOWN, FileSystemKind::Unknown, ""},
    {"Q:\\Games", DRIVE_NO_ROOT_DIR, FileSystemKind::Unknown, ""},
    // A share is one whatever its root is said to be, even one of this
    // machine.
    {"\\\\lab-server\\games\\Tetris", DRIVE_REMOTE, FileSystemKind::Network,
     "\\\\lab-server\\games"},
    {"\\\\localhost\\c$\\Games", DRIVE_FIXED, FileSystemKind::Network, "\\\\localhost\\c$"},
    {"\\\\?\\UNC\\nas\\family\\Game", DRIVE_UNKNOWN, FileSystemKind::Network, "\\\\nas\\family"},
    {"\\\\?\\C:\\Games", DRIVE_FIXED, FileSystemKind::Local, ""},
    {"\\\\?\\Volume{0d3f1a2b-1111-2222-3333-444455556666}\\Games", DRIVE_FIXED,
     FileSystemKind::Local, ""},
};

TEST(FileSystemKind, DriveTypesAndShares) {
    for (const DriveCase& c : kDriveCases) {
        expect_type(file_system_from_drive(c.path, c.drive_type), c.kind, c.name,
                    std::string(c.path) + " on drive type " + std::to_string(c.drive_type));
    }
}

// Wine's C: is a folder of the Linux disk, a fixed drive.
TEST(FileSystemKind, SystemDriveIsLocal) {
    expect_type(describe_file_system("C:\\"), FileSystemKind::Local, "", "C:\\");
}

#else

struct MagicCase {
    unsigned long magic;
    FileSystemKind kind;
    const char* name;
};

// Several numbers may share a name, as the two afs rows do. The match is exact: 0x6968, one below
// the nfs number, must stay Unknown.
const MagicCase kMagicCases[] = {
    {0x6969, FileSystemKind::Network, "nfs"},
    {0x517B, FileSystemKind::Network, "smb"},
    {0xFF534D42, FileSystemKind::Network, "cifs"},
    {0xFE534D42, FileSystemKind::Network, "smb2"},
    {0x01021997, FileSystemKind::Network, "9p"},
    {0x5346414F, FileSystemKind::Network, "afs"},
    {0x6B414653, FileSystemKind::Network, "afs"},
    {0x00C36400, FileSystemKind::Network, "ceph"},
    {0x73757245, FileSystemKind::Network, "coda"},
    {0x564C, FileSystemKind::Network, "ncp"},
    {0x65735546, FileSystemKind::UserSpace, "fuse"},
    {0xEF53, FileSystemKind::Local, "ext4"},
    {0x58465342, FileSystemKind::Local, "xfs"},
    {0x9123683E, FileSystemKind::Local, "btrfs"},
    {0x01021994, FileSystemKind::Local, "tmpfs"},
    {0x794C7630, FileSystemKind::Local, "overlay"},
    // Clustered disks lock for the whole cluster; unknown ones say nothing.
    {0x01161970, FileSystemKind::Unknown, ""},
    {0x7461636F, FileSystemKind::Unknown, ""},
    {0, FileSystemKind::Unknown, ""},
    {0x6968, FileSystemKind::Unknown, ""},
};

TEST(FileSystemKind, StatfsMagicNumbers) {
    for (const MagicCase& c : kMagicCases) {
        // The label shows the number in decimal, so a failure in the 0x6969 row reads "magic
        // 26985".
        expect_type(file_system_from_magic(c.magic), c.kind, c.name,
                    "magic " + std::to_string(c.magic));
    }
}

struct NameCase {
    const char* type;
    FileSystemKind kind;
    const char* name;
};

// What follows "fuse." or "fusefs." decides the kind and becomes the name: fuse.sshfs is Network
// "sshfs", fuse.bindfs is UserSpace "bindfs". The rows fusectl and nfsd keep a bare prefix match
// from passing. Unlike an unknown magic number, an unknown type keeps its name.
const NameCase kNameCases[] = {
    {"nfs4", FileSystemKind::Network, "nfs4"},
    {"cifs", FileSystemKind::Network, "cifs"},
    {"smbfs", FileSystemKind::Network, "smbfs"},
    {"virtiofs", FileSystemKind::Network, "virtiofs"},
    {"fuse.sshfs", FileSystemKind::Network, "sshfs"},
    {"fuse.glusterfs", FileSystemKind::Network, "glusterfs"},
    {"fusefs.sshfs", FileSystemKind::Network, "sshfs"},
    {"fuse.bindfs", FileSystemKind::UserSpace, "bindfs"},
    {"fuse.squashfuse", FileSystemKind::UserSpace, "squashfuse"},
    {"fuseblk", FileSystemKind::UserSpace, "fuseblk"},
    {"fuse", FileSystemKind::UserSpace, "fuse"},
    {"macfuse", FileSystemKind::UserSpace, "macfuse"},
    {"ext4", FileSystemKind::Local, "ext4"},
    {"apfs", FileSystemKind::Local, "apfs"},
    {"fusectl", FileSystemKind::Unknown, "fusectl"},
    {"nfsd", FileSystemKind::Unknown, "nfsd"},
    {"", FileSystemKind::Unknown, ""},
};

TEST(FileSystemKind, MountTypeNames) {
    for (const NameCase& c : kNameCases) {
        expect_type(file_system_from_name(c.type), c.kind, c.name, c.type);
    }
}

// The device is the third field, but the type must be found after " - ", because the optional
// fields before it vary: none for 0:21, "shared:1" for 8:1.
const char kMountinfo[] =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "61 28 0:52 / /home/ana/lab rw,nosuid,nodev master:7 - fuse.sshfs ana@lab:/srv rw\n"
    "62 28 0:53 /games /mnt/games rw - fuse.bindfs /srv/games rw,user_id=0\n"
    "63 28 0:54 / /mnt/odd rw\n";

struct DeviceCase {
    unsigned major_number;
    unsigned minor_number;
    const char* type;
};

// For 0:52 the type comes back whole, as "fuse.sshfs", the spelling that kNameCases takes. 0:5
// must not match the start of 0:52, nor 52:0 its swapped numbers.
const DeviceCase kDeviceCases[] = {
    {0, 52, "fuse.sshfs"},
    {0, 53, "fuse.bindfs"},
    {8, 1, "ext4"},
    {0, 21, "proc"},
    {0, 5, ""},
    {0, 2, ""},  // not a prefix of 0:21
    {52, 0, ""},
    {0, 54, ""},  // a line without its " - "
};

TEST(FileSystemKind, MountTypeOfDevice) {
    for (const DeviceCase& c : kDeviceCases) {
        EXPECT_EQ(mount_type_of_device(kMountinfo, c.major_number, c.minor_number), c.type)
            << c.major_number << ":" << c.minor_number;
    }
    EXPECT_EQ(mount_type_of_device("", 0, 52), "");
    // The type may also be the last thing in the text, with no space or newline to end it.
    EXPECT_EQ(mount_type_of_device("1 2 0:52 / /x rw - fuse.sshfs", 0, 52), "fuse.sshfs");
}

#endif

}  // namespace
