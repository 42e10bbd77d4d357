/*
 * Holds the tool flags and custom tool values as process-wide data and gives access to the current
 * palette. GetToolPalette goes through one function pointer, which starts at a fallback object
 * that only stores the mode word.
 */
#include "Score/Pagging/ToolPalette.h"

namespace qv {

BYTE g_toolFlags[kPaletteToolCount];
std::uint16_t g_nCustomRestMeasures = 2;
std::uint16_t g_nCustomTimeNumerator = 4;
std::uint16_t g_nCustomTimeDenominator = 4;
std::uint16_t g_nCustomGroupDivisions = 3;
std::uint16_t g_nCustomGroupValue = 1;

BYTE GetToolFlags(int nID)
{
    return IsPaletteTool(nID) ? g_toolFlags[nID - kFirstPaletteTool] : 0;
}

namespace {

class CNoToolPalette final : public IToolPalette {
public:
    // With mask 0x50 and bits 0x40, a mode of 0x10 becomes 0x40.
    void SetModeFlags(DWORD dwMask, DWORD dwBits) override { m_nMode = dwBits | (m_nMode & ~dwMask); }
    DWORD GetMode() const override { return m_nMode; }
    int GetSelectedTool() const override { return 0; }
    int FindSelectedTool(int, int) const override { return 0; }
    int SelectTool(int) override { return 0; }
    void ClearToolSelection(BOOL) override {}
    void UpdateCursor(BOOL, BOOL, BOOL) override {}

private:
    DWORD m_nMode = PM_INSERT;
};

IToolPalette& NoToolPalette()
{
    static CNoToolPalette s_palette;
    return s_palette;
}

IToolPalette& (*g_toolPaletteSource)() = &NoToolPalette;

} // namespace

IToolPalette& GetToolPalette()
{
    return g_toolPaletteSource();
}

void SetToolPaletteSource(IToolPalette& (*source)())
{
    // Null brings back the fallback, so GetToolPalette can call the pointer without a test.
    g_toolPaletteSource = source != nullptr ? source : &NoToolPalette;
}

} // namespace qv
