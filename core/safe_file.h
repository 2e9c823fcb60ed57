#pragma once
// Every file the program writes goes through here, so that no save can cost
// the previous file: the observer's tally of a night, the settings, the
// bookmarks.
//
// The new contents are written to a temporary file in the target's own
// directory (".<name>.tmpXXXXXX": hidden, and never matching "*.png"),
// written fully, flushed to the disk, and only then renamed over the target;
// the directory is flushed too, so that the rename itself survives a power
// cut. On any failure (disk full, file too large, no right to write, a
// rename refused) the temporary file is removed, the target is left exactly
// as it was, and a FileError naming the target carries the system's message.
//
// A target that exists keeps its permission bits (where the file system
// allows it) and its owner (where the user may give it). A target that the
// user made read-only is refused, as writing it in place would be: the
// rename alone would only ask for a writable directory. A symbolic link
// stays a link: the file it points at is the one replaced. A target that is
// no regular file (a device such as /dev/null, a pipe) cannot be replaced
// and is written in place.

#include <string>
#include <string_view>

namespace velt {

// Replaces (or creates) the file at path with bytes, as described above.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// The same, for the files whose previous contents are kept beside them (the
// echo data file and the mark list): once the new file is complete on the
// disk, an existing file at path becomes backupPath (an older backup is
// removed), and the new file takes its place. The files after a save are the
// new file at path and the previous one at backupPath; a save that fails
// leaves both as they were. Without a file at path no backup is made; a
// backupPath equal to path is simply replaced. A backup that cannot be made
// (a directory of that name, say) does not stop the save.
void WriteFileBytesKeepingBackup(const std::string& path, const std::string& backupPath,
                                 std::string_view bytes);

// When name (without directory) is that of a temporary file of a save, the
// name of the file it was written for (cut at 64 characters, as the
// temporary names cut it); otherwise empty. A temporary outlives its save
// only when the program was killed in the middle of it.
std::string TemporaryTarget(std::string_view name);

}  // namespace velt
