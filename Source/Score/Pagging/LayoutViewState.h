// What the drawing of pages, lines and staff lines asks of the view that
// edits the score: the palette's mode word, which staff line and printed
// line are current, and whether the output is a plain copy (print preview,
// image copy). The score editing context answers these; drawing without one
// (printing, export) passes no state.
#pragma once

namespace qv {

class CScorePage;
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
    virtual const CScorePage* GetCurrentPage() const { return nullptr; }
    virtual bool IsPrintPreview() const { return false; }
    // Drawing a picture of the score (the clipboard's copy).
    virtual bool IsImageCopy() const { return false; }
    // Print preview or a picture for the clipboard: drawn as on paper.
    bool IsPlainOutput() const { return IsPrintPreview() || IsImageCopy(); }
    // The graphical controllers drawn over the staves.
    virtual bool ShowsVelocityOverlay() const { return false; }
    virtual bool ShowsTempoOverlay() const { return false; }
    // The current printed line shows its tint (its staff group) and its
    // system marks.
    virtual bool ShowsGroupTint() const { return false; }
    virtual bool ShowsSystemMarks() const { return false; }
    // Brings the view's picture of the layout up to date when the score
    // was laid out again since (the score's change counter moved).
    virtual void SyncWithScore() const {}
};

} // namespace qv
