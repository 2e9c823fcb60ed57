// The chooser's volumes from a mountinfo text: order, names, what is left out.
#include "ui/volumes.h"

#include <gtest/gtest.h>

namespace velt {
namespace {

// A desktop machine: root and /home on disks, a USB stick and a camera card
// under /media, a data disk, a network share, and the usual pseudo file
// systems, snaps, a bind-mounted file in a container and the EFI partition.
constexpr std::string_view Desktop =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw,nosuid shared:8 - devtmpfs udev rw,size=8000000k\n"
    "26 25 0:23 / /dev/pts rw,nosuid shared:9 - devpts devpts rw\n"
    "27 22 0:24 / /run rw,nosuid shared:10 - tmpfs tmpfs rw\n"
    "28 24 0:25 / /sys/fs/cgroup rw shared:4 - cgroup2 cgroup2 rw\n"
    "29 22 7:1 / /snap/core22/1380 ro,nodev shared:30 - squashfs /dev/loop1 ro\n"
    "30 22 259:1 / /boot/efi rw,relatime shared:31 - vfat /dev/nvme0n1p1 rw\n"
    "31 22 259:3 / /home rw,relatime shared:32 - ext4 /dev/nvme0n1p3 rw\n"
    "32 22 8:17 / /srv/radio\\040data rw,relatime shared:33 - xfs /dev/sdb1 rw\n"
    "33 27 0:40 / /run/user/1000 rw,nosuid shared:400 - tmpfs tmpfs rw\n"
    "34 33 0:41 / /run/user/1000/gvfs rw,nosuid shared:410 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "35 22 8:33 / /media/obs/METEOR_USB rw,nosuid shared:500 - vfat /dev/sdc1 rw\n"
    "36 27 8:49 / /run/media/obs/CARD rw,nosuid shared:501 - exfat /dev/sdd1 rw\n"
    "37 22 0:50 / /mnt/share rw,relatime shared:600 - cifs //nas/share rw\n"
    "38 22 0:51 / /tmp rw,nosuid shared:601 - tmpfs tmpfs rw\n"
    "39 22 259:2 /var/lib/docker/x/hosts /etc/hosts rw,relatime - ext4 /dev/nvme0n1p2 rw\n";

// Traced from Desktop: the root comes first, then the home directory named ホーム, although /home/obs
// is no mount point, then the mounts under /media and /run/media named by their last part, then
// the rest. The pseudo file systems, tmpfs mounts, the snap, the fuse mount, /boot/efi and the
// bind-mounted /etc/hosts (whose mount root is not "/") are absent, and the \040 escape in
// /srv/radio\040data becomes a space.
TEST(Volumes, RootThenHomeThenRemovableThenOthersEachNamed) {
  const std::vector<Volume> expected{
      {"/", "/"},
      {"/home/obs", "ホーム"},
      {"/media/obs/METEOR_USB", "METEOR_USB"},
      {"/run/media/obs/CARD", "CARD"},
      {"/home", "home"},
      {"/mnt/share", "share"},
      {"/srv/radio data", "radio data"},
  };
  EXPECT_EQ(VolumesOf(Desktop, "/home/obs"), expected);
}

// Each case brings its own mountinfo text and home directory, so one rule is tested at a time.
TEST(Volumes, EdgeCases) {
  struct Case {
    const char* what;
    std::string_view mountinfo;
    std::string home;
    std::vector<Volume> expected;
  };
  // A home given as "/home/obs/" still matches the /home/obs mount and yields a single ホーム entry;
  // an empty home or a home of "/" adds none.
  const Case cases[] = {
      {"nothing readable still gives the root", "", "", {{"/", "/"}}},
      {"a root of any type (a container's overlay) is the root",
       "1 0 0:30 / / rw - overlay overlay rw,lowerdir=/a\n", "/root", {{"/", "/"}, {"/root", "ホーム"}}},
      {"a home that is a mount point is listed once, as home",
       "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:2 / /home/obs rw - ext4 /dev/sda2 rw\n", "/home/obs/",
       {{"/", "/"}, {"/home/obs", "ホーム"}}},
      {"a point mounted over keeps one entry",
       "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
       "3 2 8:3 / /data rw - xfs /dev/sda3 rw\n",
       "", {{"/", "/"}, {"/data", "data"}}},
      {"optional fields before the dash are skipped; garbage lines are ignored",
       "1 0 8:1 / / rw shared:1 master:2 - ext4 /dev/sda1 rw\nnot a mount line\n"
       "5 1 8:5 / /data rw shared:3 propagate_from:1 - btrfs /dev/sdb rw\n",
       "", {{"/", "/"}, {"/data", "data"}}},
      {"/media itself is no removable medium; a home of \"/\" is no home",
       "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 8:2 / /media rw - ext4 /dev/sda2 rw\n", "/",
       {{"/", "/"}, {"/media", "media"}}},
  };
  // The case's `what` text is printed on failure, naming the rule that broke.
  for (const Case& c : cases) EXPECT_EQ(VolumesOf(c.mountinfo, c.home), c.expected) << c.what;
}

// VolumeOf returns an index into the list. The match must end at a '/' boundary: /home/obsolete
// belongs to /home, not /home/obs, though both start with "/home/obs".
TEST(Volumes, VolumeOfADirectoryIsTheDeepestHoldingIt) {
  const std::vector<Volume> volumes = VolumesOf(Desktop, "/home/obs");
  struct Case {
    const char* directory;
    const char* volume;
  } cases[] = {
      {"/home/obs/meteors/2026", "/home/obs"},
      {"/home/obs", "/home/obs"},
      {"/home/other", "/home"},
      {"/home/obsolete", "/home"},  // a longer name is not below /home/obs
      {"/media/obs/METEOR_USB/day1", "/media/obs/METEOR_USB"},
      {"/usr/share", "/"},
      {"/", "/"},
  };
  // The index is used without a check, so each directory here, "/" included, must map to a listed
  // volume; the root holds whatever no deeper volume does.
  for (const Case& c : cases)
    EXPECT_EQ(volumes[VolumeOf(volumes, c.directory)].Path, c.volume) << c.directory;
}

// The root shows only its path; any other volume shows its name with its path in brackets.
TEST(Volumes, CaptionShowsNameAndPath) {
  EXPECT_EQ(VolumeCaption({"/", "/"}), "/");
  EXPECT_EQ(VolumeCaption({"/media/obs/USB", "USB"}), "USB (/media/obs/USB)");
}

// Reads the running machine's mounts, which vary, so only the root's place at the front is
// checked.
TEST(Volumes, ThisMachineHasItsRootFirst) {
  const std::vector<Volume> volumes = MountedVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().Path, "/");
}

}  // namespace
}  // namespace velt
