/*
 * Tells whether a path lies on a local file system, a network one, or one served by a user-space
 * program. On Linux the number from statfs is looked up in kMagics; where that says FUSE, the
 * path's device is sought in the mount table and the type found there is read by name. On the BSDs
 * and macOS statfs gives the name, which is read the same way. A failed call is not told apart: it
 * gives Unknown, or plain "fuse" once the number has said FUSE.
 */
#include "platform/file_system.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#if defined(__linux__)
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__) || \
    defined(__DragonFly__)
#include <sys/mount.h>
#include <sys/param.h>
#define RANKING_FSTYPENAME 1
#endif

namespace {

// A number statfs may report on Linux. Each fits in 32 bits, which the mask in
// describe_file_system relies on.
struct MagicEntry {
    unsigned long magic;
    FileSystemKind kind;
    const char* name;
};

// From linux/magic.h and statfs(2). Clustered disks (GFS2, OCFS2) are left
// out: their locks are kept for every machine of the cluster.
const MagicEntry kMagics[] = {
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
    {0x786F4256, FileSystemKind::Network, "vboxsf"},
    {0x65735546, FileSystemKind::UserSpace, "fuse"},
    {0xEF53, FileSystemKind::Local, "ext4"},
    {0x58465342, FileSystemKind::Local, "xfs"},
    {0x9123683E, FileSystemKind::Local, "btrfs"},
    {0x01021994, FileSystemKind::Local, "tmpfs"},
    {0x858458F6, FileSystemKind::Local, "ramfs"},
    {0x794C7630, FileSystemKind::Local, "overlay"},
    {0x2FC12FC1, FileSystemKind::Local, "zfs"},
    {0xF2F52010, FileSystemKind::Local, "f2fs"},
    {0xCA451A4E, FileSystemKind::Local, "bcachefs"},
    {0x4D44, FileSystemKind::Local, "vfat"},
    {0x2011BAB0, FileSystemKind::Local, "exfat"},
    {0x5346544E, FileSystemKind::Local, "ntfs"},
    {0x52654973, FileSystemKind::Local, "reiserfs"},
    {0x3153464A, FileSystemKind::Local, "jfs"},
    {0x3434, FileSystemKind::Local, "nilfs2"},
    {0x9660, FileSystemKind::Local, "iso9660"},
    {0x15013346, FileSystemKind::Local, "udf"},
    {0x73717368, FileSystemKind::Local, "squashfs"},
    {0xE0F5E1E2, FileSystemKind::Local, "erofs"},
    {0xF15F, FileSystemKind::Local, "ecryptfs"},
};

// Serves mount types and FUSE programs alike, but for a FUSE program only a Network entry changes
// the result.
struct NameEntry {
    const char* name;
    FileSystemKind kind;
};

// Mount types of Linux, the BSDs and macOS; FUSE programs by the name they
// mount as, after "fuse.".
const NameEntry kNames[] = {
    {"nfs", FileSystemKind::Network},       {"nfs4", FileSystemKind::Network},
    {"cifs", FileSystemKind::Network},      {"smb3", FileSystemKind::Network},
    {"smbfs", FileSystemKind::Network},     {"9p", FileSystemKind::Network},
    {"afs", FileSystemKind::Network},       {"ceph", FileSystemKind::Network},
    {"coda", FileSystemKind::Network},      {"ncpfs", FileSystemKind::Network},
    {"vboxsf", FileSystemKind::Network},    {"virtiofs", FileSystemKind::Network},
    {"afpfs", FileSystemKind::Network},     {"webdav", FileSystemKind::Network},
    {"sshfs", FileSystemKind::Network},     {"glusterfs", FileSystemKind::Network},
    {"ceph-fuse", FileSystemKind::Network}, {"s3fs", FileSystemKind::Network},
    {"rclone", FileSystemKind::Network},    {"gcsfuse", FileSystemKind::Network},
    {"davfs", FileSystemKind::Network},     {"smbnetfs", FileSystemKind::Network},
    {"juicefs", FileSystemKind::Network},   {"mfs", FileSystemKind::Network},
    {"lizardfs", FileSystemKind::Network},  {"gvfsd-fuse", FileSystemKind::Network},
    {"ext2", FileSystemKind::Local},        {"ext3", FileSystemKind::Local},
    {"ext4", FileSystemKind::Local},        {"xfs", FileSystemKind::Local},
    {"btrfs", FileSystemKind::Local},       {"tmpfs", FileSystemKind::Local},
    {"overlay", FileSystemKind::Local},     {"zfs", FileSystemKind::Local},
    {"apfs", FileSystemKind::Local},        {"hfs", FileSystemKind::Local},
    {"ufs", FileSystemKind::Local},         {"ffs", FileSystemKind::Local},
    {"msdos", FileSystemKind::Local},       {"msdosfs", FileSystemKind::Local},
    {"vfat", FileSystemKind::Local},        {"exfat", FileSystemKind::Local},
    {"ntfs", FileSystemKind::Local},        {"ntfs3", FileSystemKind::Local},
};

bool starts_with(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The program behind a FUSE mount type, or empty when `type` is no FUSE one.
// Linux says "fuse.PROGRAM" (or "fuse", "fuseblk"), FreeBSD "fusefs.PROGRAM",
// macOS "macfuse" or "osxfuse".
std::string fuse_program(const std::string& type) {
    // The dot is part of each prefix, so at most one matches and their order is free: "fuse.sshfs"
    // gives "sshfs", while "fuseblk.ntfs" fails at the fifth character of "fuse." and later gives
    // "ntfs".
    for (const char* prefix : {"fuse.", "fusefs.", "fuseblk."}) {
        if (starts_with(type, prefix)) return type.substr(std::strlen(prefix));
    }
    for (const char* alone : {"fuse", "fusefs", "fuseblk", "macfuse", "osxfuse"}) {
        if (type == alone) return type;
    }
    return std::string();
}

FileSystemKind named_kind(const std::string& name) {
    for (const NameEntry& entry : kNames) {
        if (name == entry.name) return entry.kind;
    }
    return FileSystemKind::Unknown;
}

#if defined(__linux__)
std::string read_mountinfo() {
    // Read to its end, as a file under /proc does not tell its size beforehand. If it cannot be
    // opened the string is empty, no device is found in it, and fuse_type falls back to "fuse".
    std::ifstream in("/proc/self/mountinfo");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// statfs names every FUSE mount alike; the mount table names the program.
FileSystemDescription fuse_type(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return {FileSystemKind::UserSpace, "fuse"};
    std::string type =
        mount_type_of_device(read_mountinfo(), major(info.st_dev), minor(info.st_dev));
    if (type.empty()) return {FileSystemKind::UserSpace, "fuse"};
    // A type that is no FUSE name, such as "virtiofs", is looked up as it stands.
    return file_system_from_name(type);
}
#endif

}  // namespace

FileSystemDescription file_system_from_magic(unsigned long magic) {
    for (const MagicEntry& entry : kMagics) {
        if (magic == entry.magic) return {entry.kind, entry.name};
    }
    return {FileSystemKind::Unknown, std::string()};
}

FileSystemDescription file_system_from_name(const std::string& type) {
    std::string program = fuse_program(type);
    // An unlisted type keeps its name, while an unlisted number has none to give: "foofs" gives
    // Unknown with "foofs".
    if (program.empty()) return {named_kind(type), type};
    // Only Network overrides UserSpace: "fuse.sshfs" is Network, but "fuseblk.ntfs" stays
    // UserSpace although kNames has "ntfs" as Local, since a program still serves its files.
    if (named_kind(program) == FileSystemKind::Network) return {FileSystemKind::Network, program};
    return {FileSystemKind::UserSpace, program};
}

std::string mount_type_of_device(const std::string& mountinfo, unsigned major_number,
                                 unsigned minor_number) {
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the
    // third field is the device, the first after " - " the type.
    std::string device =
        " " + std::to_string(major_number) + ":" + std::to_string(minor_number) + " ";
    std::size_t start = 0;
    while (start < mountinfo.size()) {
        std::size_t end = mountinfo.find('\n', start);
        if (end == std::string::npos) end = mountinfo.size();
        std::string line = mountinfo.substr(start, end - start);
        // Moved on before the checks, so that `continue` takes the next line and not the same one
        // for ever. After a last line without a newline it passes the size, which ends the loop.
        start = end + 1;
        std::size_t first = line.find(' ');
        std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        // `second` is the space before the third field. With a space at both ends of `device` the
        // whole field must match, so 8:1 is not taken for 8:17 or 98:1.
        if (second == std::string::npos || line.compare(second, device.size(), device) != 0)
            continue;
        // The number of optional fields before the dash varies (the example has one, "master:1"),
        // so the type is found by the separator and not by counting.
        std::size_t dash = line.find(" - ", second);
        if (dash == std::string::npos) continue;
        std::size_t type_end = line.find(' ', dash + 3);
        // In the example `dash` is 42 and `type_end` 49, which leaves 49 - 42 - 3 = 4 characters
        // from 45: "ext3". Where nothing follows the type, the rest of the line is taken.
        return line.substr(dash + 3,
                           type_end == std::string::npos ? type_end : type_end - dash - 3);
    }
    return std::string();
}

FileSystemDescription describe_file_system(const char* path) {
#if defined(__linux__)
    struct statfs info;
    if (statfs(path, &info) != 0) return {FileSystemKind::Unknown, std::string()};
    // Where f_type is a signed 32-bit type, a number such as 0xFF534D42 is negative and widens
    // with ones above it; the mask drops them so that it equals its entry in kMagics.
    FileSystemDescription type =
        file_system_from_magic(static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFul);
    if (type.kind == FileSystemKind::UserSpace) return fuse_type(path);
    return type;
#elif defined(RANKING_FSTYPENAME)
    struct statfs info;
    if (statfs(path, &info) != 0) return {FileSystemKind::Unknown, std::string()};
    return file_system_from_name(info.f_fstypename);
#else
    (void)path;
    return {FileSystemKind::Unknown, std::string()};
#endif
}
