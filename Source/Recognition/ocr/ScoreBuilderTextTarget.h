// ScoreBuilderTextTarget: what the text interpreter asks of one recognised
// page, answered by the page's score builder (its first cursor, its
// emitters) and page locator (what the symbol passes found). It lives for
// one Interpret call, that is one page, and keeps the lyric lines read under
// each stave meanwhile.
#pragma once

#include "Recognition/ocr/OcrInterpreter.h"

#include <map>
#include <vector>

namespace qv {

class CMeasure;
class CPageLocator;
class CScoreBuilder;
class CVerticalEventChunk;
struct StaveMapEntry;

class ScoreBuilderTextTarget : public TextScoreTarget {
public:
    // The locator may be null (nothing found on the page then).
    ScoreBuilderTextTarget(CScoreBuilder* pBuilder, CPageLocator* pLocator);

    bool Option(int nProperty) const override;
    bool SelectStaveBelowY(int y) override;
    bool SelectStaveAboveY(int y) override;
    void SelectStaveAtY(int y) override;
    void SelectStaveNearestY(int y) override;
    void PushCursors() override;
    void PopCursors() override;
    TextStave* CurrentStave() override;
    std::vector<TextEvent> StaffEvents() override;
    TextLyric GetLyric(int nEvent, int nLine) const override;
    void SetLyric(int nEvent, int nLine, const CString& strText, char cSeparator) override;
    void SetLyricPosition(int nEvent, int y) override;

    bool EmitChordSymbol(const CRect& r, const CGuitarChunkData& chord, int nDisplay) override;
    bool EmitText(const CRect& r, const CString& strText, int nSize, bool bItalic) override;
    bool EmitDynamic(const CRect& r, int nCode) override;
    bool EmitJump(const CRect& r, int nType) override;
    bool EmitTempoWord(const CRect& r, int nCode) override;
    bool EmitTrill(const CRect& r) override;
    bool EmitAccelerando(const CRect& r, int nKind, const CString& strDisplay) override;
    bool EmitCrescendo(const CRect& r, int nKind, const CString& strDisplay) override;
    bool EmitOttava(const CRect& r, int nKind) override;

    // A word over a chord diagram names it (when it reads as a chord).
    bool ReadChordDiagramLabel(const OcrSymbol& word) override;
    bool OverlapsGuitarItem(CRect& r) override;
    bool IsCoveredByFingering(const CRect& r) const override;
    bool OverlapsOctaveLine(const CRect& r) const override;
    // The dynamic and pedal marks the symbol passes found: their letters
    // are neither made again nor sung.
    bool OverlapsDynamicOrPedalMark(const CRect& r) const override;
    bool IsDynamicOrPedalMarkText(const CRect& r, const CString&) const override
    {
        return OverlapsDynamicOrPedalMark(r);
    }
    bool OverlapsTrill(const CRect&) const override { return false; }
    TextPageFrame PageFrame() const override;

private:
    CScoreBuilder* m_pBuilder;
    CPageLocator* m_pLocator;
    std::vector<int> m_cursorStack;
    std::map<const StaveMapEntry*, TextStave> m_staves;
    // The events StaffEvents listed last, with their measures.
    std::vector<CVerticalEventChunk*> m_events;
    std::vector<CMeasure*> m_eventMeasures;
};

} // namespace qv
