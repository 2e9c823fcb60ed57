#pragma once
// The "drives" of the directory chooser. Linux has no drive letters: the
// chooser offers the machine's mounted volumes instead, in this order:
//   1. the root file system "/",
//   2. the user's home directory,
//   3. removable media (mounted under /media or /run/media),
//   4. every other mounted file system that holds the user's files,
// each with a short name. Pseudo and system file systems (proc, sysfs, cgroup,
// tmpfs, squashfs snaps, ...) and system places (/proc, /sys, /dev, /run,
// /boot, /snap, /etc, /var/lib) are left out. The rules work on the text of
// /proc/self/mountinfo, so they can be tried on any text.

#include <string>
#include <string_view>
#include <vector>

namespace velt {

struct Volume {
  std::string Path;  // mount point (or the home directory), absolute
  std::string Name;  // "/" for the root, "ホーム" for home, else the last path component
  friend bool operator==(const Volume&, const Volume&) = default;
};

// The volumes described by a mountinfo text. `home` is the user's home
// directory (empty: none). Mount points keep their bytes, with mountinfo's
// octal escapes (\040 for a blank, ...) undone.
std::vector<Volume> VolumesOf(std::string_view mountinfo, const std::string& home);

// The volumes of this machine: /proc/self/mountinfo and $HOME, keeping only
// those that are directories now. The root is always there.
std::vector<Volume> MountedVolumes();

// The index of the volume that holds `directory`: the one with the longest
// path that is `directory` or one of its parents; 0 (the root) when none is.
size_t VolumeOf(const std::vector<Volume>& volumes, std::string_view directory);

// The text the selector shows for a volume: "/" for the root, else
// "name (path)".
std::string VolumeCaption(const Volume& volume);

}  // namespace velt
