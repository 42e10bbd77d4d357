/*
 * Answers the tool families' questions about the palette: each mode test checks one bit of the
 * mode word, the custom values are read from globals at every call, and a tool choice is passed on
 * to the palette.
 */
#include "Score/Pagging/ScoreToolFamily.h"

#include "Score/Pagging/ToolPalette.h"

namespace qv {

bool ScoreToolFamily::IsHiddenMode()
{
    return (PaletteModeWord() & PM_HIDDEN_SYMBOLS) != 0;
}

bool ScoreToolFamily::IsAutoSpacing()
{
    return (PaletteModeWord() & PM_AUTO_SPACING) != 0;
}

bool ScoreToolFamily::IsAutoBeaming()
{
    return (PaletteModeWord() & PM_AUTO_BEAMING) != 0;
}

void ScoreToolFamily::SelectPaletteTool(int nTool)
{
    GetToolPalette().SelectTool(nTool);
}

int ScoreToolFamily::CustomRestMeasures()
{
    return int(g_nCustomRestMeasures);
}

int ScoreToolFamily::CustomGroupDivisions()
{
    return int(g_nCustomGroupDivisions);
}

int ScoreToolFamily::CustomGroupValue()
{
    return int(g_nCustomGroupValue);
}

} // namespace qv
