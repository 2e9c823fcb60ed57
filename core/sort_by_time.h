#pragma once
// The order in which the echo record table's SortByTime leaves its records.
//
// SortByTime is an exchange sort with a skip: a cursor walks the table; at
// each cursor position every following record whose time is strictly earlier
// than the cursor's is exchanged with it, so the earliest time of the rest
// comes to the cursor; then every record exactly ten minutes after the one
// before it is taken as in place and passed over. Ties and the skip decide
// where records end up (00:00, 00:10, 00:05 stays as it is; two images of one
// slot may be left out of order), and saved data files depend on that order,
// so it must be reproduced exactly, not merely "sorted".
//
// Walking the rest of the table at every cursor position costs the square of
// the records: a year of five-minute images never forms a ten-minute run, and
// a partial tally (the data file's records first, the images it lacks after
// them) is rescanned at almost every step. The walk is never needed:
//
//   - The scan at a cursor carries the running minimum and deposits it where
//     a strictly earlier time appears: the records it touches are the chain
//     of strict prefix minima of the rest, and each moves one link along it.
//     The chain is found with a tree over the rest that knows each subtree's
//     earliest time, so a link costs a logarithm, not a walk.
//   - Where the chain runs through neighbouring records of strictly falling
//     time (the block of displaced records that a partial tally builds up,
//     or a reversed table), moving each record one link is moving the block
//     one place: one removal and one insertion in the tree.
//   - Records no scan has touched keep their original order and stay out of
//     the tree; there the next earlier record of the original order, found
//     once for all, gives the chain's next link.
//   - As long as no later record is earlier than the cursor's, nothing moves
//     at all, and the cursor only walks.
//
// A table of a few ascending runs (the normal case) so costs a logarithm or
// less per record. A table in random order makes long chains that the tree
// cannot shorten; when the tree's work exceeds what the plain walk would have
// cost, the rest is finished with the plain walk over a compact copy of the
// keys.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/file_names.h"

namespace velt {

// When the rest of the table is finished by the plain walk instead of the
// tree. The result is the same whichever is chosen.
struct SortByTimeMethod {
  static constexpr std::size_t Adaptive = static_cast<std::size_t>(-1);
  static constexpr std::size_t TreeOnly = static_cast<std::size_t>(-2);
  // After this many cursor positions handled with the tree; Adaptive when
  // the tree's work exceeds the walk's, TreeOnly never.
  std::size_t WalkAfter = Adaptive;
};

// For the times of the records in table order, the order SortByTime leaves
// them in: position i of the sorted table holds the record that was at
// order[i].
std::vector<std::uint32_t> SortByTimeOrder(std::span<const TObsTime> times,
                                           SortByTimeMethod method = {});

}  // namespace velt
