// The tool palette as the score editing context sees it: the mode word
// (insert, delete, select, nudge, properties, hand, zoom, paste and the view
// toggles), the tool flag table that tells which tools are selected and
// enabled, and the values of the custom tools. The palette itself, with its
// bars and dialogs, belongs to the windows; it implements IToolPalette and
// is installed with SetToolPaletteSource, so that the editing code reads and
// changes the one process-wide palette without knowing its windows. GUI
// thread only.
#pragma once

#include "Ids/PropertyIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdint>

namespace qv {

// Palette tools are the command ids kFirstPaletteTool to kLastPaletteTool;
// the id minus kFirstPaletteTool indexes the tool flag table.
inline constexpr int kFirstPaletteTool = ID_TOOL_NOTE_BREVE;
inline constexpr int kLastPaletteTool = ID_TOOL_SOPRANO_CLEF;
inline constexpr int kPaletteToolCount = kLastPaletteTool - kFirstPaletteTool + 1; // 179
inline constexpr bool IsPaletteTool(int nID)
{
    return nID >= kFirstPaletteTool && nID <= kLastPaletteTool;
}

// Tool flags.
inline constexpr BYTE TOOL_MAIN = 0x80;     // selecting it deselects the other main tools
inline constexpr BYTE TOOL_ENABLED = 0x40;
inline constexpr BYTE TOOL_SELECTED = 0x20;
inline constexpr BYTE TOOL_CATEGORY = 0x07; // 0 notes ... 6 texts, never changes

// The tool flag table, shared with the editing code.
extern BYTE g_toolFlags[kPaletteToolCount];
// The flags of a command id: those of the tool, 0 for an id that is no tool
// (so the palette command range's update never reads past the table).
BYTE GetToolFlags(int nID);

// The custom tools' values, shared with the editing code that inserts them.
extern std::uint16_t g_nCustomRestMeasures;
extern std::uint16_t g_nCustomTimeNumerator;
extern std::uint16_t g_nCustomTimeDenominator;
extern std::uint16_t g_nCustomGroupDivisions;
extern std::uint16_t g_nCustomGroupValue;

// Bits of the mode word.
inline constexpr DWORD PM_ALT_NOTE_CURSOR = 0x2;
inline constexpr DWORD PM_DEFAULT_CURSOR = 0x4;
inline constexpr DWORD PM_SHIFT_NUDGE = 0x8;
inline constexpr DWORD PM_INSERT = 0x10;
inline constexpr DWORD PM_DELETE = 0x40;
inline constexpr DWORD PM_SELECT = 0x100;
inline constexpr DWORD PM_SELECT_VARIANT = 0x200;
inline constexpr DWORD PM_VOICE = 0x400;
inline constexpr DWORD PM_ZOOM = 0x800;
inline constexpr DWORD PM_PASTE = 0x1000;
inline constexpr DWORD PM_PASTE_REPLACE = 0x2000;
inline constexpr DWORD PM_QUIET = 0x4000;
inline constexpr DWORD PM_NUDGE = 0x8000;
inline constexpr DWORD PM_HIDDEN_SYMBOLS = 0x10000;
inline constexpr DWORD PM_PROPERTIES = 0x100000;
inline constexpr DWORD PM_HAND = 0x200000;
inline constexpr DWORD PM_AUTO_SPACING = 0x400000;
inline constexpr DWORD PM_AUTO_BEAMING = 0x800000;
// The part of the mode word that the mode commands replace.
inline constexpr DWORD PM_PALETTE_MASK = 0x30BF58;

// Application properties of the palettes.
// The editing context still spells the property so.
inline constexpr UINT kPropNoSelectorOnToolClick = PROP_NO_SELECTOR_ON_TOOL_CLICK;

class IToolPalette {
public:
    // mode = bits | (mode & ~mask); nothing else.
    virtual void SetModeFlags(DWORD dwMask, DWORD dwBits) = 0;
    virtual DWORD GetMode() const = 0;
    // The lowest selected main tool, 0 for none.
    virtual int GetSelectedTool() const = 0;
    // The lowest selected tool of the range (main or not), 0 for none.
    virtual int FindSelectedTool(int nFirst, int nLast) const = 0;
    // The palette click: 1 when carried out, 0 for an id that is no tool and
    // for a second click on the selected sharp, flat or natural.
    virtual int SelectTool(int nID) = 0;
    // Clears the selection of every main tool, or of every tool.
    virtual void ClearToolSelection(BOOL bAll) = 0;
    // Chooses the cursor for the current tool and the editing state.
    virtual void UpdateCursor(BOOL bBusy, BOOL bBusyCursor, BOOL bGrabbing) = 0;

protected:
    ~IToolPalette() = default;
};

// The installed palette; until one is installed, a palette that keeps the
// mode word of a new program (Insert) and selects nothing.
IToolPalette& GetToolPalette();
// The function that gives the palette, called at each use, so that the
// palette is built when it is first asked for.
void SetToolPaletteSource(IToolPalette& (*source)());

} // namespace qv
