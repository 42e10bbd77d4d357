// What the drawing of pages, lines and staff lines asks of the view that
// edits the score: the palette's mode word, which staff line and printed
// line are current, and whether the output is a plain copy (print preview,
// image copy). The score editing context answers these; drawing without one
// (printing, export) passes no state.
#pragma once

namespace qv {

class CStaffLine;
class CSystemLayout;

// Palette mode bits the layout reads.
inline constexpr int PALETTE_MODE_NUDGE = 0x8000;
inline constexpr int PALETTE_MODE_SHOW_HIDDEN = 0x10000;
inline constexpr int PALETTE_MODE_PROPERTIES = 0x100000;
// The bits of the mode word a click is filtered by, without and with hidden
// objects shown.
inline constexpr int PALETTE_FILTER_MASK = 0x30BF58;
inline constexpr int PALETTE_FILTER_MASK_HIDDEN = 0x31BF58;

class ILayoutViewState {
public:
    virtual ~ILayoutViewState() = default;
    virtual int GetPaletteMode() const { return 0; }
    virtual int GetPaletteTool() const { return 0; }
    virtual bool IsLineActive(const CStaffLine*) const { return false; }
    virtual const CStaffLine* GetCurrentLine() const { return nullptr; }
    virtual const CSystemLayout* GetCurrentLayout() const { return nullptr; }
    // Print preview or a picture for the clipboard: drawn as on paper.
    virtual bool IsPlainOutput() const { return false; }
};

} // namespace qv
