// What kind of file system a path is on: check says when the lock and the
// save may not hold as they do on a local disk.
#pragma once

#include <string>

enum class FileSystemKind {
    Local,      // a disk of this machine, or memory
    Network,    // another machine's files: NFS, SMB, 9p, AFS, Ceph, sshfs...
    UserSpace,  // served by a program of this machine (FUSE), not by the kernel
    Unknown,    // not one we know, or the system could not be asked
};

struct FileSystemDescription {
    FileSystemKind kind;
    std::string name;  // the system's name for it, for messages ("nfs", "cifs", "sshfs"); may be
                       // empty when Unknown
};

// The file system holding `path` (UTF-8; links followed; relative to the
// current directory). Unknown, with no name, when there is nothing at `path`
// or the system does not say.
FileSystemDescription describe_file_system(const char* path);

#ifdef _WIN32

// The root of `path` that GetDriveTypeW takes: "C:\" for "C:\Games\x",
// "\\server\share\" for "\\server\share\x" and for "\\?\UNC\server\share\x",
// "\\?\Volume{...}\" for a volume path; empty when `path` names no root
// (relative, or "\x" on the current drive) and for device paths ("\\.\x").
// Either slash separates.
std::string drive_root(const std::string& path);

// What a path is on, from the path and what GetDriveTypeW says of its root
// (DRIVE_REMOTE and so on): a UNC path is on a network share whatever the
// drive type; a mapped network drive too; fixed, removable, optical and RAM
// disks are local; anything else is unknown.
FileSystemDescription file_system_from_drive(const std::string& path, unsigned drive_type);

#else

// What a file system is, from Linux's statfs f_type. FUSE gives UserSpace,
// named "fuse": only its mount type tells what it serves.
FileSystemDescription file_system_from_magic(unsigned long magic);

// What a file system is, from its type's name as the mount table gives it
// (Linux's "nfs4", "cifs", "fuse.sshfs", "fuseblk"; the BSDs' and macOS's
// f_fstypename "smbfs", "fusefs.sshfs", "macfuse"). A FUSE type is Network when
// the program behind it is a known network one, UserSpace otherwise, named
// without its "fuse." prefix.
FileSystemDescription file_system_from_name(const std::string& type);

// The type of the file system mounted from device MAJOR:MINOR in the text of
// a Linux /proc/self/mountinfo ("fuse.sshfs"); empty when no line has it.
std::string mount_type_of_device(const std::string& mountinfo, unsigned major, unsigned minor);

#endif
