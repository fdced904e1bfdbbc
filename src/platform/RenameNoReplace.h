#pragma once

// Gives the entry at `from` the name `to` unless something, even a dangling link, is there.
//
// renameat2(RENAME_NOREPLACE) where the file system takes the flag. sshfs and other FUSE file
// systems, and older NFS, refuse it (EINVAL, ENOSYS, EOPNOTSUPP); there a file gets a hard link at
// `to` and then loses its old name, and a folder (or a file where hard links are refused) is
// renamed once `to` is seen free. Only that last form leaves a gap: an entry made at `to` between
// the check and the rename is replaced.
//
// Returns 0, or -1 with errno set as the system call would (EEXIST when `to` is taken, EXDEV across
// file systems, EINVAL for a folder moved into itself). Blocks on the file system.
int renameNoReplace(const char *from, const char *to);
