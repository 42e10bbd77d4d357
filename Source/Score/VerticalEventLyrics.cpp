// Lyrics of vertical events: the line operations (each line one undo
// step), measuring, the lyric anchor and handle the layout places, what the
// syllables draw with their hyphens and extenders, and the measure's lyric
// bookkeeping (compacting lines, collecting the words of each line).
#include "Score/VerticalEvent.h"

#include "Score/Measure.h"
#include "Score/Operations/OpVerticalEvent.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Score.h"
#include "Score/Text.h"

#include <algorithm>

namespace qv {

namespace {

// The lyric anchor sits in the lyric area, own-staff positions -16 to -11.
constexpr int kLyricEntryBottom = 0x87FF000;
// The two bounds agree with a scale of 0x100 per staff position around 0x8800000: -16 * 0x100
// gives 0x87FF000 and -11 * 0x100 gives 0x87FF500, so both must move together if that scale
// changes.
constexpr int kLyricEntryTop = 0x87FF500;

// A missing entry and an entry that belongs to some other kind of chunk both come back as null.
// LayoutLyrics therefore tests the entry and the event separately: the entry alone still gives an
// x position, and only the event gives a syllable.
const CVerticalEventChunk* EventOf(const ChunkGraphicEntry* pEntry)
{
    return pEntry != nullptr ? dynamic_cast<const CVerticalEventChunk*>(pEntry->chunk) : nullptr;
}

// The anchor of the event's lyric entry on the staff line, or -1.
int LyricAnchorOnLine(const CVerticalEventChunk* pEvent, const CStaffLine* pLine)
{
    const CGraphicEntryPool* pPool = pEvent->GetDrawnItemPool();
    if (pPool == nullptr)
        return -1;
    for (int index : pEvent->GetDrawnItems()) {
        const ChunkGraphicEntry& entry = (*pPool)[index];
        // The owner test matters because an anchor is an x position along one staff line. An
        // anchor found on another line would be meaningless to a caller laying out this one.
        if (entry.owner == pLine && (entry.entryFlags & ENTRY_LYRIC_ANCHOR) != 0)
            return entry.anchor;
    }
    return -1;
}

// The vertical event before this one along the staff, across measures.
const CVerticalEventChunk* PreviousEventAlongStaff(const CVerticalEventChunk* pEvent)
{
    // The first false lets the search leave the measure and the second restricts it to vertical
    // events. The result is null once the staff has no earlier event.
    return dynamic_cast<const CVerticalEventChunk*>(pEvent->GetPrevious(false, false));
}

} // namespace

// ------------------------------------------------------------ line edits

void CVerticalEventChunk::SetLyricTextUndoable(CTransaction* pTransaction, int nLine, const CString& strText,
                                               char cSeparator)
{
    SetLyricUndoable(pTransaction, nLine, LyricSyllable(strText, cSeparator, nLine));
}

// Opens an empty line at nLine by moving that line and the ones after it up by one. An nLine at or
// past the current count moves nothing and just writes the empty syllable.
void CVerticalEventChunk::InsertLyricLineUndoable(CTransaction* pTransaction, int nLine)
{
    if (nLine < 0 || nLine >= kMaxLyricLines)
        return;
    for (int line = int(m_lyrics.size()); line > nLine; --line) {
        LyricSyllable moved = m_lyrics[size_t(line) - 1];
        // Verse has to name the line the syllable is stored on, so a moved copy is renumbered
        // before it is written.
        moved.Verse = line;
        SetLyricUndoable(pTransaction, line, moved);
    }
    LyricSyllable empty;
    empty.Verse = nLine;
    SetLyricUndoable(pTransaction, nLine, empty);
}

// Removes a line by pulling the ones after it down by one. The last line is overwritten with an
// empty syllable, not cut off here.
void CVerticalEventChunk::DeleteLyricLineUndoable(CTransaction* pTransaction, int nLine)
{
    if (nLine < 0 || nLine >= int(m_lyrics.size()))
        return;
    LyricSyllable carry;
    for (int line = int(m_lyrics.size()) - 1; line >= nLine; --line) {
        const LyricSyllable old = GetLyricLine(line);
        carry.Verse = line;
        SetLyricUndoable(pTransaction, line, carry);
        carry = old;
    }
}

// The widths set here are what LayoutLyrics uses to place hyphens and extenders, so measuring has
// to come first. The text styles belong to the score, and an event without one keeps its widths as
// they are.
void CVerticalEventChunk::MeasureLyrics(CDC* pDC)
{
    const CScore* pScore = m_pMeasure != nullptr ? m_pMeasure->GetScore() : nullptr;
    if (pScore == nullptr)
        return;
    for (LyricSyllable& syllable : m_lyrics)
        syllable.Measure(pDC, &pScore->GetTextStyles());
}

// ------------------------------------------------------ placing and handles

void CVerticalEventChunk::PlaceLyricEntry(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace,
                                          std::vector<int>* pIndices)
{
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    // Multiplying before dividing keeps the fraction in integer arithmetic: a staff space of 20
    // shifts the entry by 11, while 9 / 16 taken first would give 0.
    const int x = nOriginX + GetX() + nStaffSpace * 9 / 16;
    (*pPool)[index].Set(this, x, kLyricEntryBottom, x + 1, kLyricEntryTop, x);
    (*pPool)[index].entryFlags |= ENTRY_LYRIC_ANCHOR;
    pIndices->push_back(index);
}

void CVerticalEventChunk::AddLyricHitItem(CHandlePool* pPool, std::vector<int>* pIndices, const CStaffLine* pLine)
{
    if (pPool == nullptr || pLine == nullptr)
        return;
    // One measure with lyrics is enough for the whole staff line to get its handle. Null measures
    // in the list are skipped.
    const bool bLyrics = std::any_of(pLine->m_measures.begin(), pLine->m_measures.end(), [](const CMeasure* pMeasure) {
        return pMeasure != nullptr && pMeasure->GetLyricLineCount() > 0;
    });
    // The order of the tests matters: front() is reached only when some measure has lyrics, which
    // also proves that the list is not empty.
    if (!bLyrics || pLine->m_measures.front() == nullptr)
        return;
    // The handle is taken after the checks, so a line without lyrics uses up none of the pool.
    const int index = TakeHandle(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(0, unsigned(pLine->m_measures.front()->GetLyricsPos()), 0, this, HANDLE_LYRIC_LINE);
    pIndices->push_back(index);
}

// ------------------------------------------------------------------ drawing

std::vector<CVerticalEventChunk::LyricMark> CVerticalEventChunk::LayoutLyrics(const ChunkGraphicEntry& own,
                                                                              const ChunkGraphicEntry* pPrevious,
                                                                              const ChunkGraphicEntry* pNext) const
{
    // Only computes positions; DrawLyrics turns the marks into output. Syllables are centred on
    // the entry's anchor, so half a width on either side gives their edges.
    std::vector<LyricMark> marks;
    const int x = own.anchor;
    const CStaffLine* pLine = own.owner;
    const CVerticalEventChunk* pPrevEvent = EventOf(pPrevious);
    const CVerticalEventChunk* pNextEvent = EventOf(pNext);
    const int lineWidth = pLine != nullptr ? pLine->m_nEndX - pLine->m_nStartX : 0;
    for (int line = 0; line < int(m_lyrics.size()); ++line) {
        // The line under edit yields no marks at all, so its hyphens and extenders disappear
        // together with its text.
        if (line == m_nEditedLyricLine)
            continue;
        const LyricSyllable& syllable = m_lyrics[size_t(line)];
        if (syllable.IsEmpty)
            continue;
        const LyricSyllable nextSyllable = pNextEvent != nullptr ? pNextEvent->GetLyricLine(line) : LyricSyllable();
        // Without a next entry the limit is halfway from x to the end of the line: x 600 on a
        // width of 1000 gives 800. With one, it is the left edge of the next syllable, or the bare
        // anchor if that event has no text on this line.
        int nextX = x + (lineWidth - x) / 2;
        if (pNext != nullptr)
            nextX = pNext->anchor - (nextSyllable.IsEmpty ? 0 : nextSyllable.Width / 2);
        // The mirror case on the left: halfway between the start of the line and x, unless a
        // previous entry supplies the right edge of its syllable.
        int prevX = x / 2;
        if (pPrevious != nullptr) {
            const LyricSyllable prevSyllable = pPrevEvent != nullptr ? pPrevEvent->GetLyricLine(line) : LyricSyllable();
            prevX = pPrevious->anchor + (prevSyllable.IsEmpty ? 0 : prevSyllable.Width / 2);
        }
        if (!syllable.IsContinuation()) {
            marks.push_back({LyricMark::SYLLABLE, line, x, x, syllable.Text});
            // The hyphen is centred in the gap between the two texts. With x 100, width 40 and
            // nextX 190, it stands at (120 + 190) / 2 = 155. A neighbouring syllable that is
            // itself a hyphen suppresses it, which avoids drawing two.
            if (syllable.Separator == '-' && nextSyllable.Text != "-" && syllable.Text != "-")
                marks.push_back({LyricMark::HYPHEN, line, (x + syllable.Width / 2 + nextX) / 2, 0, CString("-")});
        } else {
            // From the end of the last real syllable of the line, when it
            // stands on this staff line.
            int start = prevX;
            // The nearest earlier event with something on this line ends the search, even if that
            // is a continuation too, so a long extender is built from segments that join up.
            for (const CVerticalEventChunk* pEvent = PreviousEventAlongStaff(this); pEvent != nullptr;
                 pEvent = PreviousEventAlongStaff(pEvent)) {
                const LyricSyllable earlier = pEvent->GetLyricLine(line);
                if (earlier.IsEmpty)
                    continue;
                const int anchor = LyricAnchorOnLine(pEvent, pLine);
                // If that event has no anchor on this staff line, the start stays at prevX and the
                // extender begins within the current line.
                if (anchor >= 0)
                    start = anchor + earlier.Width / 2;
                break;
            }
            marks.push_back({LyricMark::EXTENDER, line, start, x, CString("_")});
        }
        // The last entry of the line has no following event here to draw the rest of the extender,
        // so it draws the stretch up to nextX itself.
        if (pNext == nullptr && syllable.Separator == '_')
            marks.push_back({LyricMark::EXTENDER, line, x + syllable.Width / 2, nextX, CString("_")});
    }
    return marks;
}

void CVerticalEventChunk::DrawLyrics(CDrawContext* pContext, const ChunkGraphicEntry& own,
                                     const ChunkGraphicEntry* pPrevious, const ChunkGraphicEntry* pNext) const
{
    const CStaffLine* pLine = own.owner;
    if (pContext == nullptr || pLine == nullptr || pLine->m_measures.empty() || pLine->m_measures.front() == nullptr)
        return;
    // The lyric area of the whole staff line is its first measure's, kept
    // clear of the line's lowest notes.
    const int lyricsPos = pLine->GetDrawnLyricsPos();
    const int count = m_pMeasure != nullptr ? m_pMeasure->GetLyricLineCount() : 0;
    for (const LyricMark& mark : LayoutLyrics(own, pPrevious, pNext)) {
        // Only an extender has two ends. Syllables and hyphens are placed by x alone, which is why
        // a hyphen's xEnd can be left at 0.
        if (mark.kind == LyricMark::EXTENDER)
            pContext->DrawLyricExtender(mark.x, mark.xEnd, lyricsPos, mark.line, count, mark.text, false);
        else
            pContext->DrawLyricSyllable(mark.x, lyricsPos, mark.line, count, mark.text);
    }
}

// ------------------------------------------------------ the measure's lines

void CMeasure::CompactLyricLines()
{
    std::vector<CVerticalEventChunk*> events;
    for (CVerticalEventChunk* pEvent = FindNextEvent(nullptr); pEvent != nullptr; pEvent = FindNextEvent(pEvent))
        events.push_back(pEvent);
    size_t lines = 0;
    for (const CVerticalEventChunk* pEvent : events)
        lines = std::max(lines, pEvent->GetLyrics().size());
    // The lines no event sings on close up, from the highest down.
    for (int line = int(lines) - 1; line >= 0; --line) {
        // Going downwards, closing a line shifts only lines that have already been examined, so no
        // index still to be visited changes its meaning.
        if (!IsLyricLineEmpty(line))
            continue;
        for (CVerticalEventChunk* pEvent : events) {
            const int count = int(pEvent->GetLyrics().size());
            for (int moved = line; moved + 1 < count; ++moved) {
                LyricSyllable syllable = pEvent->GetLyricLine(moved + 1);
                syllable.Verse = moved;
                pEvent->SetLyricLine(syllable, moved);
            }
            if (line < count)
                pEvent->SetLyricLine(LyricSyllable(), count - 1);
        }
    }
    for (CVerticalEventChunk* pEvent : events)
        pEvent->TrimLyrics();
    // A single syllable per event goes to the first line.
    if (std::any_of(events.begin(), events.end(), [](const CVerticalEventChunk* p) { return p->CountLyricLines() > 1; })) {
        UpdateLyricLineCount();
        return;
    }
    for (CVerticalEventChunk* pEvent : events) {
        const std::vector<LyricSyllable>& lyrics = pEvent->GetLyrics();
        const auto found = std::find_if(lyrics.begin(), lyrics.end(), [](const LyricSyllable& s) { return !s.IsEmpty; });
        if (found == lyrics.end() || found == lyrics.begin())
            continue;
        // The syllable and its line number are taken before any write, because found points into
        // the very list that SetLyricLine changes.
        LyricSyllable syllable = *found;
        const int line = int(found - lyrics.begin());
        syllable.Verse = 0;
        pEvent->SetLyricLine(syllable, 0);
        pEvent->SetLyricLine(LyricSyllable(), line);
    }
    UpdateLyricLineCount();
}

void CMeasure::MeasureTexts(CDC* pDC)
{
    // The count is refreshed before measuring because drawing and CollectLyricTexts read it later.
    UpdateLyricLineCount();
    for (CVerticalEventChunk* pEvent = FindNextEvent(nullptr); pEvent != nullptr; pEvent = FindNextEvent(pEvent))
        pEvent->MeasureLyrics(pDC);
    // A text's placement spans the lines it prints, so that the line keeps
    // other marks clear of it and a click finds it.
    for (CMeasureChunk* pChunk : m_chunks) {
        if (auto* pText = dynamic_cast<CTextChunk*>(pChunk))
            pText->Measure(pDC);
    }
}

// Appends this measure's words to the records passed in, so calling it measure after measure
// builds up the text of each line.
void CMeasure::CollectLyricTexts(std::vector<LyricLineText>* pLines) const
{
    // The list only grows, which keeps what earlier measures added. There is one record more than
    // the measure has lyric lines.
    if (pLines->size() < size_t(m_nLyricLineCount) + 1)
        pLines->resize(size_t(m_nLyricLineCount) + 1);
    for (CVerticalEventChunk* pEvent = FindNextEvent(nullptr); pEvent != nullptr; pEvent = FindNextEvent(pEvent)) {
        const std::vector<LyricSyllable>& lyrics = pEvent->GetLyrics();
        for (size_t line = 0; line < lyrics.size(); ++line) {
            if (lyrics[line].IsEmpty)
                continue;
            CString text = lyrics[line].Text;
            text.Replace(" ", "");
            // Spaces and bars serve as separators in the collected text, so they are removed from
            // the syllable itself.
            text.Replace("|", "");
            if (text.IsEmpty() || text == "_" || text == "-")
                continue;
            if (pLines->size() <= line)
                pLines->resize(line + 1);
            const char separator = lyrics[line].Separator;
            LyricLineText& record = (*pLines)[line];
            record.text += text;
            // A space or an extender ends the word, other separators join it to the next syllable:
            // "Glo" and "ri" with '-' and "a" with ' ' become "Glo|ri|a ".
            record.text += separator == ' ' || separator == '_' ? " " : "|";
            // One event is stored for each piece of text, so the nth piece between separators
            // belongs to the nth event.
            record.events.push_back(pEvent);
        }
    }
}

} // namespace qv
