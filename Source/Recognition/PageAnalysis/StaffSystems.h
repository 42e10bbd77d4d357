// The page's systems, found once the staves are: where each staff really
// begins (a system's opening line or a brace in front of the lines moves its
// left end there) and which neighbouring staves one vertical line joins at
// their left ends into one system. The barline pass reads and corrects what
// it writes.
#pragma once

#include "Mac/MacMFC/WinApi/Memory.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstddef>

namespace qv {

inline constexpr const char* kSystemsMemoryText = "Get systems: Not enough memory.";
inline constexpr const char* kSystemsMemoryCaption = "ERROR";

// Writes systemFlags (2 a vertical element at the left end reaching well
// above the staff, 4 joined with the staff below, 8 with the staff above),
// the group links (0x14 on the upper, 0x18 on the lower staff of a joined
// pair), the indent marks of joined pairs whose staves start right of their
// line (8 upper, 4 lower) and moves left ends onto the lines that open them.
// False only when its column buffer cannot be had (the message was shown).
// dpi 0 takes the page's resolution as 64 x pageUnit. The buffer comes from
// allocate (GlobalAlloc when null).
using SystemsAllocator = HGLOBAL (*)(UINT flags, std::size_t bytes);
bool GetSystems(const CRunImage& image, StaffTable& table, int pageUnit, int dpi = 0,
                SystemsAllocator allocate = nullptr);

} // namespace qv
