/*
 * Answers the text interpreter's questions about one page through the score builder's cursor 0, so
 * the answers about staves and lyrics depend on the stave selected last. The caller selects a
 * stave, gets its record from CurrentStave and its events from StaffEvents, then passes positions
 * in that event list back to the lyric methods. The two event vectors are the state those calls
 * share, and a new StaffEvents call replaces them. The emitters reduce the builder's result to a
 * yes or no, and the overlap tests ask the page locator.
 */
#include "Recognition/ocr/ScoreBuilderTextTarget.h"

#include "Recognition/Locators/ChordDiagrams.h"
#include "Recognition/Locators/DynamicsRecognizer.h"
#include "Recognition/Locators/Fingerings.h"
#include "Recognition/Locators/LocSymbol.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/StaveMap.h"
#include "Score/ApplicationProperty.h"
#include "Score/LyricSyllable.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Ottava.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

IntRect ToIntRect(const CRect& r)
{
    return IntRect{r.left, r.top, r.right, r.bottom};
}

} // namespace

ScoreBuilderTextTarget::ScoreBuilderTextTarget(CScoreBuilder* pBuilder, CPageLocator* pLocator)
    : m_pBuilder(pBuilder), m_pLocator(pLocator)
{
}

bool ScoreBuilderTextTarget::Option(int nProperty) const
{
    return ApplicationBoolProperty(nProperty, false);
}

bool ScoreBuilderTextTarget::SelectStaveBelowY(int y)
{
    return m_pBuilder->SelectStaveBelow(0, y);
}

bool ScoreBuilderTextTarget::SelectStaveAboveY(int y)
{
    return m_pBuilder->SelectStaveAbove(0, y);
}

void ScoreBuilderTextTarget::SelectStaveAtY(int y)
{
    m_pBuilder->SelectStaveAt(0, y);
}

void ScoreBuilderTextTarget::SelectStaveNearestY(int y)
{
    m_pBuilder->SelectNearestStave(0, y);
}

void ScoreBuilderTextTarget::PushCursors()
{
    m_cursorStack.push_back(m_pBuilder->CurrentPageStave(0));
}

void ScoreBuilderTextTarget::PopCursors()
{
    if (m_cursorStack.empty())
        return;
    const int nStave = m_cursorStack.back();
    m_cursorStack.pop_back();
    // A saved index that is negative or can no longer be selected resets the cursor, rather than
    // leaving it on the stave the caller moved to in between.
    if (nStave < 0 || !m_pBuilder->SelectStave(0, nStave))
        m_pBuilder->ResetCursor(0);
}

TextStave* ScoreBuilderTextTarget::CurrentStave()
{
    const StaveMapEntry* pEntry = m_pBuilder->CurrentStaff(0);
    if (pEntry == nullptr)
        return nullptr;
    // The map entry's address is the key, so a stave selected again gets back the same record with
    // what was stored in it. The returned pointer stays valid while other staves are added,
    // because std::map does not move its elements.
    auto [it, added] = m_staves.try_emplace(pEntry);
    if (added) {
        it->second.top = pEntry->rect.top;
        it->second.bottom = pEntry->rect.bottom;
        it->second.lastInSystem = pEntry->IsLastInSystem();
        it->second.aloneInSystem = pEntry->system != nullptr && pEntry->system->staves.size() == 1;
    }
    return &it->second;
}

// Lists the selected stave's events along its whole printed system. The result, m_events and
// m_eventMeasures grow together, so one index means the same event in all three, which the lyric
// methods rely on. Both members are cleared before the early returns, so after a failed call no
// old index is accepted.
std::vector<TextEvent> ScoreBuilderTextTarget::StaffEvents()
{
    m_events.clear();
    m_eventMeasures.clear();
    std::vector<TextEvent> events;
    const StaveMapEntry* pEntry = m_pBuilder->CurrentStaff(0);
    const StaveMapSystem* pRecord = m_pBuilder->CurrentSystem(0);
    if (pEntry == nullptr || pRecord == nullptr)
        return events;
    const auto& records = m_pBuilder->GetStaveMap()->Systems();
    const auto at = std::find(records.begin(), records.end(), pRecord);
    const size_t nSystem = size_t(at - records.begin());
    const auto& columns = m_pBuilder->GetPageSystems();
    if (at == records.end() || nSystem >= columns.size())
        return events;
    // A printed system may be several CSystem objects linked by GetNext. The walk ends where the
    // next printed system starts, and for the last one at the end of the chain.
    CSystem* pNextPrinted = nSystem + 1 < columns.size() ? columns[nSystem + 1] : nullptr;
    const int nStave = m_pBuilder->CurrentStaveIndex(0);
    const int dpi = std::max(1, m_pBuilder->GetDpi());
    // A note's head is about one staff space wide around its place.
    const int halfSpace = std::max(1, int(pEntry->lineDistance) / 2);
    int columnStart = 0; // layout units from the printed system's left edge
    for (CSystem* pColumn = columns[nSystem]; pColumn != nullptr && pColumn != pNextPrinted;
         columnStart += pColumn->GetWidth(), pColumn = pColumn->GetNext()) {
        CMeasure* pMeasure = nullptr;
        for (int i = 0, shown = 0; i < pColumn->GetMeasureCount(); ++i) {
            CMeasure* pCandidate = pColumn->GetMeasure(i);
            if (pCandidate == nullptr || !pCandidate->IsVisible())
                continue;
            // nStave counts visible measures, so hidden ones are passed over uncounted: with
            // visible, hidden, visible and nStave 1, index 2 is taken.
            if (shown++ == nStave) {
                pMeasure = pCandidate;
                break;
            }
        }
        if (pMeasure == nullptr)
            continue;
        const int indent = pMeasure->GetContentLeft();
        const int usable = std::max(0, pColumn->GetWidth() - indent);
        for (CVerticalEventChunk* pEvent = pMeasure->FindNextEvent(nullptr); pEvent != nullptr;
             pEvent = pMeasure->FindNextEvent(pEvent)) {
            // Positions run on a scale of 32768 across the width right of the indent. With
            // columnStart 0, width 2200, indent 200 and position 16384 this gives 200 + 1000 =
            // 1200; at 300 dpi that is 39.37, rounded to 39 pixels from the system's left edge.
            const int layoutX = columnStart + indent + int(double(pEvent->GetPosition()) * usable / 32768.0);
            const int x = pRecord->rect.left + int(double(layoutX) * dpi / 9144.0 + 0.5);
            events.push_back({x - halfSpace, 2 * halfSpace + 1, true, pEvent->GetGraceKind() != 0});
            m_events.push_back(pEvent);
            m_eventMeasures.push_back(pMeasure);
        }
    }
    return events;
}

// nEvent is an index into the last StaffEvents list. Outside it the answer is an empty lyric, and
// the two setters below do nothing.
TextLyric ScoreBuilderTextTarget::GetLyric(int nEvent, int nLine) const
{
    if (nEvent < 0 || nEvent >= int(m_events.size()))
        return {};
    const LyricSyllable syllable = m_events[size_t(nEvent)]->GetLyricLine(nLine);
    return {syllable.Text, syllable.Separator};
}

void ScoreBuilderTextTarget::SetLyric(int nEvent, int nLine, const CString& strText, char cSeparator)
{
    if (nEvent < 0 || nEvent >= int(m_events.size()))
        return;
    m_events[size_t(nEvent)]->SetLyricLine(LyricSyllable(strText, cSeparator, nLine), nLine);
}

// y is converted with the stave selected now, so the cursor must still be on the stave whose
// events were listed.
void ScoreBuilderTextTarget::SetLyricPosition(int nEvent, int y)
{
    if (nEvent < 0 || nEvent >= int(m_events.size()))
        return;
    const StaveMapEntry* pEntry = m_pBuilder->CurrentStaff(0);
    if (pEntry == nullptr)
        return;
    // The page's own measures only: an earlier page's measure keeps its place.
    CMeasure* pMeasure = m_eventMeasures[size_t(nEvent)];
    // The search starts at the event's own measure and goes back to the nearest one that
    // IsPageSystem accepts. If none is accepted, the event's own measure takes the value.
    for (CMeasure* pEarlier = pMeasure; pEarlier != nullptr; pEarlier = pEarlier->GetPrevMeasureOfStaff()) {
        if (m_pBuilder->IsPageSystem(pEarlier)) {
            pMeasure = pEarlier;
            break;
        }
    }
    pMeasure->SetParam(CMeasure::PARAM_LYRICS_POS, pEntry->YToStavePos(y));
}

bool ScoreBuilderTextTarget::EmitChordSymbol(const CRect& r, const CGuitarChunkData& chord, int nDisplay)
{
    return m_pBuilder->EmitChordSymbol(0, ToIntRect(r), chord, true, nDisplay) != nullptr;
}

TextPageFrame ScoreBuilderTextTarget::PageFrame() const
{
    TextPageFrame frame;
    frame.height = m_pBuilder->PageHeightPixels();
    const StaveMap* pMap = m_pBuilder->GetStaveMap();
    if (pMap == nullptr || pMap->Systems().empty())
        return frame;
    bool first = true;
    for (const StaveMapSystem* pSystem : pMap->Systems())
        for (const StaveMapEntry* pEntry : pSystem->staves) {
            if (pEntry->ossia)
                continue;
            // The first stave that is no ossia seeds the top, since the minimum below would
            // otherwise include the frame's starting value. It also sets the line distance, which
            // later staves leave alone.
            if (first)
                frame.firstStaveTop = pEntry->rect.top, frame.lineDistance = int(pEntry->lineDistance);
            frame.firstStaveTop = std::min<int>(frame.firstStaveTop, pEntry->rect.top);
            frame.lastStaveBottom = std::max<int>(frame.lastStaveBottom, pEntry->rect.bottom);
            first = false;
        }
    return frame;
}

bool ScoreBuilderTextTarget::EmitText(const CRect& r, const CString& strText, int nSize, bool bItalic)
{
    return m_pBuilder->EmitText(0, ToIntRect(r), strText, nSize, bItalic ? 1 : 0) != nullptr;
}

bool ScoreBuilderTextTarget::EmitDynamic(const CRect& r, int nCode)
{
    return m_pBuilder->EmitDynamic(0, ToIntRect(r), nCode) != nullptr;
}

bool ScoreBuilderTextTarget::EmitJump(const CRect& r, int nType)
{
    return m_pBuilder->EmitJump(0, ToIntRect(r), nType) != nullptr;
}

bool ScoreBuilderTextTarget::EmitTempoWord(const CRect& r, int nCode)
{
    return m_pBuilder->EmitTempoWord(0, ToIntRect(r), nCode) != nullptr;
}

bool ScoreBuilderTextTarget::EmitTrill(const CRect& r)
{
    return m_pBuilder->EmitTrill(0, ToIntRect(r)) != nullptr;
}

// An empty strDisplay leaves the chunk's name alone. The result tells whether a chunk was made,
// not whether it was named; EmitCrescendo works the same way.
bool ScoreBuilderTextTarget::EmitAccelerando(const CRect& r, int nKind, const CString& strDisplay)
{
    CLongChunkData* pData = m_pBuilder->EmitAccelerando(0, ToIntRect(r), nKind);
    if (pData != nullptr && !strDisplay.IsEmpty())
        pData->SetUncommonName(strDisplay);
    return pData != nullptr;
}

bool ScoreBuilderTextTarget::EmitCrescendo(const CRect& r, int nKind, const CString& strDisplay)
{
    CLongChunkData* pData = m_pBuilder->EmitCrescendo(0, ToIntRect(r), nKind);
    if (pData != nullptr && !strDisplay.IsEmpty())
        pData->SetUncommonName(strDisplay);
    return pData != nullptr;
}

bool ScoreBuilderTextTarget::EmitOttava(const CRect& r, int nKind)
{
    // The cast turns a null result and a chunk of another type alike into null, so both return
    // false. Kind 0 leaves the chunk's kind as the builder made it.
    auto* pData = dynamic_cast<CAll8ChunkData*>(m_pBuilder->EmitOttava(0, ToIntRect(r)));
    if (pData != nullptr && nKind != 0)
        pData->SetKind(nKind);
    return pData != nullptr;
}

bool ScoreBuilderTextTarget::OverlapsOctaveLine(const CRect& r) const
{
    return m_pLocator != nullptr && m_pLocator->Ottavas().OverlapsOttavaMark(ToIntRect(r));
}

bool ScoreBuilderTextTarget::OverlapsDynamicOrPedalMark(const CRect& r) const
{
    if (m_pLocator == nullptr)
        return false;
    DynamicMarks& marks = m_pLocator->Dynamics();
    for (int i = 0; i < DynamicMarks::kCount; ++i) {
        IntRect box = ToIntRect(r);
        if (marks.Mark(i).HasOverlapping(box))
            return true;
    }
    return false;
}

bool ScoreBuilderTextTarget::ReadChordDiagramLabel(const OcrSymbol& word)
{
    return m_pLocator != nullptr && m_pLocator->GuitarChords().AttachChordName(ToIntRect(word.Rect), word.Recognized);
}

bool ScoreBuilderTextTarget::IsCoveredByFingering(const CRect& r) const
{
    return m_pLocator != nullptr && m_pLocator->Fingerings().IsCoveredBy(ToIntRect(r));
}

// r is input and output: on a hit it becomes the rectangle HitsChordDiagram left in box, on a miss
// it stays unchanged.
bool ScoreBuilderTextTarget::OverlapsGuitarItem(CRect& r)
{
    if (m_pLocator == nullptr)
        return false;
    IntRect box = ToIntRect(r);
    if (!m_pLocator->HitsChordDiagram(box))
        return false;
    r = CRect(box.left, box.top, box.right, box.bottom);
    return true;
}

} // namespace qv
