// The base of the palette's tool families (notes and rests, signatures,
// marks, spanners, texts): each family edits the score of the editing
// context it belongs to, at the context's current line and picked entry,
// and reads the palette's state as the context does. The context keeps the
// selection, the cursor and the dispatch of a click to its family; the
// families keep no state of the context's own.
#pragma once

#include "Score/Pagging/ScoreContext.h"

namespace qv {

class ScoreToolFamily {
public:
    explicit ScoreToolFamily(ScoreContext& context) : m_context(context) {}
    ScoreToolFamily(const ScoreToolFamily&) = delete;
    ScoreToolFamily& operator=(const ScoreToolFamily&) = delete;

protected:
    ~ScoreToolFamily() = default;

    ScoreContext& Context() const { return m_context; }
    CScore* Score() const { return m_context.m_pScore; }
    CTransaction* Transaction() const { return m_context.m_pTransaction; }
    IScoreEditView* View() const { return m_context.m_pView; }
    CPart* Part() const { return m_context.m_pPart; }
    CSystemLayout* Layout() const { return m_context.m_pSystem; }
    CStaffLine* Line() const { return m_context.m_pLine; }
    CDrawContext& Drawing() const { return m_context.m_drawContext; }
    CScorePage* Page() const { return m_context.m_pPage; }
    ChunkGraphicEntry* HotItem() const { return m_context.m_pHotItem; }
    void SetHotItem(ChunkGraphicEntry* pItem) { m_context.m_pHotItem = pItem; }
    // Makes the page under a desk pixel point current; whether it changed.
    bool MakePageCurrentAt(CPoint pixel) { return m_context.MakePageCurrentAt(pixel); }
    // After a relayout the picked entry is gone with the layout.
    void ForgetHotItem() { m_context.m_pHotItem = nullptr; }
    // The in-place text editor (the typing cursor) and what it edits.
    std::unique_ptr<CTextEditor>& Editor() { return m_context.m_pTextEditor; }
    int& EditKind() { return m_context.m_textEditKind; }

    // The palette's mode word and current tool, as the context reads them.
    static DWORD PaletteModeWord() { return ScoreContext::PaletteModeWord(); }
    static int PaletteCurrentTool() { return ScoreContext::PaletteCurrentTool(); }
    static bool IsPaletteToolPressed(int nTool) { return ScoreContext::IsPaletteToolPressed(nTool); }
    static int FindSelectedPaletteTool(int nFirst, int nLast)
    {
        return ScoreContext::FindSelectedPaletteTool(nFirst, nLast);
    }
    // The palette's modes: what is inserted is hidden; an edit re-spaces
    // and re-beams the measures it changed.
    static bool IsHiddenMode();
    static bool IsAutoSpacing();
    static bool IsAutoBeaming();
    // The tool becomes the palette's selection, as a click on it makes it.
    static void SelectPaletteTool(int nTool);
    // The values of the custom multi-measure rest and rhythmic group tools.
    static int CustomRestMeasures();
    static int CustomGroupDivisions();
    static int CustomGroupValue();
    // The picked chunk when it accepts the palette's mode and tool.
    CChunk* PickedChunkForTool() const { return m_context.PickedChunkForTool(); }
    void RelayoutAndSync(bool bAll) { m_context.RelayoutAndSync(bAll); }
    void ShowStatusMessage(const CString& strMessage) { m_context.ShowStatusMessage(strMessage); }
    void RebeamAndRespace(CMeasure* pMeasure) { m_context.RebeamAndRespace(pMeasure); }
    bool DynamicsOnActiveStaffOnly() const { return m_context.DynamicsOnActiveStaffOnly(); }

private:
    ScoreContext& m_context;
};

} // namespace qv
