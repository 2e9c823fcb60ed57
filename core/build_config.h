#pragma once
// Build-time switches shared by every part of the program.

namespace velt {

// The debug build shows the Debug menu and the debug status texts, and takes
// the build's default language whatever the program's file name. Off in the
// delivered program; set by the CMake option VELT_DEBUG_BUILD.
#if defined(VELT_DEBUG_BUILD) && VELT_DEBUG_BUILD
inline constexpr bool DebugBuild = true;
#else
inline constexpr bool DebugBuild = false;
#endif

}  // namespace velt
