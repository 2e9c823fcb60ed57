/*
 * Turns the text of /proc/self/mountinfo into the chooser's volume list and answers which volume
 * holds a directory. VolumesOf splits each line into fields, drops pseudo file systems and
 * relative mount points, and keeps each mount point once at the position of its latest mount. It
 * then builds the list as root, home, sorted removable points and sorted other points, skipping
 * system places. MountedVolumes feeds it the live file and $HOME and drops entries that are not
 * directories now, leaving index 0, the root, alone. VolumeOf and VolumeCaption only read that
 * list.
 */
#include "ui/volumes.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velt {
namespace {

// File systems that hold no files of the user's.
constexpr std::array<std::string_view, 30> PseudoTypes{
    "proc",        "sysfs",      "devtmpfs",   "devpts",     "tmpfs",     "ramfs",
    "securityfs",  "cgroup",     "cgroup2",    "pstore",     "bpf",       "debugfs",
    "tracefs",     "configfs",   "fusectl",    "mqueue",     "hugetlbfs", "autofs",
    "binfmt_misc", "efivarfs",   "rpc_pipefs", "nsfs",       "selinuxfs", "squashfs",
    "nfsd",        "fuse.gvfsd-fuse", "fuse.portal", "fuse.snapfuse", "overlay", "devfs"};

// Places of the system, not of the user's data.
constexpr std::array<std::string_view, 9> SystemPlaces{"/proc", "/sys", "/dev", "/run", "/boot",
                                                       "/snap", "/etc", "/var/lib", "/var/snap"};

constexpr std::array<std::string_view, 2> RemovablePlaces{"/media", "/run/media"};

// `path` is `place` or lies below it.
bool Under(std::string_view path, std::string_view place) {
  // With "/" as the place every absolute path counts as under it, so VolumeOf can always fall back
  // to the root.
  if (place == "/") return !path.empty() && path.front() == '/';
  if (path.size() < place.size() || path.compare(0, place.size(), place) != 0) return false;
  // Requiring a '/' after the prefix keeps "/media2" from counting as under "/media".
  return path.size() == place.size() || path[place.size()] == '/';
}

// mountinfo writes a blank, a tab, a line break and a backslash of a mount
// point as \040, \011, \012 and \134.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash counts as an escape only when three octal digits follow it; otherwise it is
    // copied as is. Example: "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    // find gives npos after the last blank, which min clips to the line end; runs of blanks yield
    // no empty fields.
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // A path with no slash comes back whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::vector<Volume> VolumesOf(std::string_view mountinfo, const std::string& home) {
  // Mount points of real file systems, in mount order; a later mount over the
  // same point replaces the earlier one.
  std::vector<std::string> points;
  std::istringstream in{std::string(mountinfo)};
  for (std::string line; std::getline(in, line);) {
    // ID, parent ID, major:minor, root, mount point, options, optional
    // fields..., "-", type, source, super options.
    const std::vector<std::string_view> f = Fields(line);
    const auto dash = std::find(f.begin(), f.end(), "-");
    // Lines with fewer than five fields, with no "-" separator, or with nothing after it are
    // skipped.
    if (f.size() < 5 || dash == f.end() || std::next(dash) == f.end()) continue;
    const std::string_view type = *std::next(dash);
    const std::string point = Unescape(f[4]);
    if (point.empty() || point.front() != '/') continue;
    if (std::find(PseudoTypes.begin(), PseudoTypes.end(), type) != PseudoTypes.end()) continue;
    // Removing the earlier copy moves a remounted point to the place of its latest mount.
    points.erase(std::remove(points.begin(), points.end(), point), points.end());
    points.push_back(point);
  }

  std::vector<Volume> volumes{{"/", "/"}};
  const std::string homePath = WithoutTrailingSlash(home);
  // A home that is empty, relative or the root itself gets no entry of its own.
  const bool haveHome = !homePath.empty() && homePath != "/" && homePath.front() == '/';
  if (haveHome) volumes.push_back({homePath, "ホーム"});

  std::vector<std::string> removable, others;
  for (const std::string& point : points) {
    if (point == "/" || (haveHome && point == homePath)) continue;
    const bool isRemovable = std::any_of(RemovablePlaces.begin(), RemovablePlaces.end(),
                                         [&](std::string_view place) { return Under(point, place) && point != place; });
    if (isRemovable) {
      removable.push_back(point);
      continue;
    }
    // Removable media are taken first, so "/run/media/u/stick" survives although it lies under
    // "/run".
    if (std::any_of(SystemPlaces.begin(), SystemPlaces.end(), [&](std::string_view place) { return Under(point, place); }))
      continue;
    others.push_back(point);
  }
  std::sort(removable.begin(), removable.end());
  std::sort(others.begin(), others.end());
  // Removable points come before the others, each group in byte order.
  for (const auto* group : {&removable, &others})
    for (const std::string& point : *group) volumes.push_back({point, LastComponent(point)});
  return volumes;
}

std::vector<Volume> MountedVolumes() {
  std::ifstream file("/proc/self/mountinfo");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const char* home = std::getenv("HOME");
  std::vector<Volume> volumes = VolumesOf(text, home ? home : "");
  // A mount point may be a file (a container's bind-mounted /etc/hosts) or
  // gone; the root always stays.
  volumes.erase(std::remove_if(volumes.begin() + 1, volumes.end(),
                               [](const Volume& v) {
                                 // A failed stat or a non-directory drops the entry; starting at
                                 // begin() + 1 keeps the root whatever stat says.
                                 struct stat st {};
                                 return ::stat(v.Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
                               }),
                volumes.end());
  return volumes;
}

size_t VolumeOf(const std::vector<Volume>& volumes, std::string_view directory) {
  // Strict > keeps the earlier index on equal lengths. Example: for "/", "/home/u" and
  // "/home/u/data", the directory "/home/u/data/x" gives index 2.
  size_t best = 0, bestLength = 0;
  for (size_t i = 0; i < volumes.size(); ++i) {
    const std::string& path = volumes[i].Path;
    if (Under(directory, path) && path.size() > bestLength) {
      best = i;
      bestLength = path.size();
    }
  }
  return best;
}

std::string VolumeCaption(const Volume& volume) {
  // The root shows as "/" alone, not as "/ (/)".
  if (volume.Path == "/") return "/";
  return volume.Name + " (" + volume.Path + ")";
}

}  // namespace velt
