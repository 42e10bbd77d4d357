/*
 * Gathers the measures one staff shows in one system and turns them into positioned records that
 * can be drawn, hit and dragged. AddMeasure collects the measures and the line's extent,
 * PlaceChunks fills index lists into the shared record pools, and FitDistancesToEntries then reads
 * those entries to find how much room the line needs. Drawing, hit tests and handles work from the
 * same entries, while the velocity and tempo overlays keep point records of their own, built on
 * first use. The lists hold indices, not pointers, and a record goes back to its pool only while
 * this line still owns it. Edits never touch the records: they go through a transaction to the
 * measures and chunks.
 */
#include "Score/Pagging/StaffLine.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/ApplicationProperty.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/DynamicsSpanner.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/LayoutViewState.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/TextLines.h"
#include "Score/TimeSignature.h"
#include "Score/Trill.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

// Entries with this tag are the passages of an ossia staff: PlaceChunks turns their left and right
// edges into the ranges that limit what such a line draws.
constexpr DWORD TAG_OSSIA_RUN = MakeTag("oss~");
constexpr DWORD TAG_TEMPO_SYMBOL = MakeTag("temp");
constexpr DWORD TAG_RUBATO = MakeTag("temr");
// Measure boxes of the rubber band: the lines of a five-line staff.
constexpr int kMeasureBoxBottom = 0x8800000;
// Both bounds are fine positions, a staff position times 256. They lie 0x800 apart, which is 8
// positions or four staff spaces, as a space is two positions.
constexpr int kMeasureBoxTop = 0x8800800;
// Velocity points reach from the top of the velocity scale to its bottom.
constexpr int kVelocityPointTop = 0x8800F00;
// From here to the top are 0x1600 = 5632 fine units, the same height over which TempoToPosition
// spreads its scale.
constexpr int kVelocityPointBottom = 0x87FF900;

// Saturates instead of wrapping. Widths and positions are summed as long long and brought back
// through here, so an absurdly long line ends at INT_MAX and does not turn negative.
int ClampToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The width belongs to the system and not to the measure, so the measures of one column agree on
// it whatever their staff. A measure without a system counts as 0 wide and leaves a running x
// where it was.
int MeasureWidth(const CMeasure* pMeasure)
{
    return pMeasure != nullptr && pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetJustifiedWidth() : 0;
}

// All four edges count as inside, so a point on the shared edge of two entries lies in both and
// the order of the list decides. Positions grow upward, hence bottom is the smaller one.
bool StaffLineContains(const ChunkGraphicEntry& entry, int x, int y)
{
    return x >= entry.left && x <= entry.right && y >= entry.bottom && y <= entry.top;
}

// The notes of an event, voice by voice.
template <class Visit>
void StaffLineForEachNote(const CVerticalEventChunk* pEvent, Visit visit)
{
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
        if (pVoice == nullptr)
            continue;
        for (CChunk* pNote = pVoice->GetNextNote(nullptr); pNote != nullptr; pNote = pVoice->GetNextNote(pNote)) {
            // The tag is checked before the cast, so the visitor is handed nothing but real note
            // chunks.
            if (pNote->GetTag() == TAG_NOTE)
                visit(static_cast<CNoteChunk*>(pNote));
        }
    }
}

// The average velocity of the event's notes; -1 without notes.
int AverageVelocity(const CVerticalEventChunk* pEvent)
{
    long long sum = 0;
    int count = 0;
    StaffLineForEachNote(pEvent, [&](CNoteChunk* pNote) {
        sum += pNote->GetVelocity();
        ++count;
    });
    // The division drops the fraction: notes at 80 and 85 give 82. Callers use -1 to pass over
    // events that hold rests alone.
    return count > 0 ? int(sum / count) : -1;
}

// The run-time pieces of crescendo and hairpin spanners.
constexpr DWORD TAG_CRESCENDO_PIECE = MakeTag("cre~");
// A spanner may be drawn in several pieces that share one data object; DrawVelocityOverlay finds
// the spanner through whichever piece stands on this line.
constexpr DWORD TAG_HAIRPIN_PIECE = MakeTag("dyn~");
// The velocity a note has when nobody set one.
constexpr int kUnsetVelocity = 85;
// Tempo overlay colours: the tempo steps, and the marks that set a tempo.
constexpr COLORREF kTempoLineColor = 0x80FF;
constexpr COLORREF kTempoMarkColor = 0x8092;

// The tempo a metronome mark or tempo word shows, in its beats per minute;
// -1 for any other chunk.
int BeatsPerMinute(const CChunk* pChunk)
{
    if (pChunk == nullptr)
        return -1;
    if (pChunk->GetTag() == TAG_TEMPO_MARK) {
        int beat = 0;
        int dots = 0;
        int bpm = 0;
        // Beat and dots are fetched but not used, so the number comes back as the mark shows it
        // and is not converted to another beat.
        static_cast<const CTempoMarkChunk*>(pChunk)->GetData(&beat, &dots, &bpm);
        return bpm;
    }
    if (pChunk->GetTag() == TAG_TEMPO_SYMBOL)
        return static_cast<const CTempoSymbolChunk*>(pChunk)->GetTempo();
    return -1;
}

// Climbs from the staff through its system manager, part and score to the document. A gap anywhere
// on the way gives null, which PlaceChunks reads as "no setting" and then shows the lyrics.
const IPropertiesOwner* DocumentOf(const CStaff* pStaff)
{
    const CSystemManager* pManager = pStaff != nullptr ? pStaff->GetSystemManager() : nullptr;
    const CPart* pPart = pManager != nullptr ? pManager->GetOwner() : nullptr;
    const CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
}

} // namespace

// The three pointers are borrowed: nothing here deletes them. The pools have to outlive the line,
// because the destructor still gives records back to them.
CStaffLine::CStaffLine(CStaff* pStaff, CSystemLayout* pLayout, CRecordPools* pPools)
    : m_pStaff(pStaff)
    , m_pLayout(pLayout)
    , m_pPools(pPools)
{
}

CStaffLine::~CStaffLine()
{
    ReleaseEntries(false);
    ReleaseHandles();
    ReleaseVelocityPoints();
    ReleaseTempoPoints();
}

// ------------------------------------------------------------ extents

void CStaffLine::AddMeasure(CMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    // Staff lines are two positions apart, so the top one lies 2 * (lines - 1) over the lowest:
    // five lines from 0x8000 reach 0x8008.
    const int lowest = pMeasure->GetLowestLinePos();
    // Worked out wide: a damaged measure may hold any numbers.
    const int highest = ClampToInt((long long)lowest + 2LL * pMeasure->GetLineCount() - 2);
    // The first measure sets the staff space and both distances for the whole line; the ones after
    // it can only widen the top and bottom positions. The space is kept at 1 or more because it is
    // used as a divisor later.
    if (m_measures.empty()) {
        m_nSpace = std::max(1, pMeasure->GetStaffSpace());
        m_nDistAbove = pMeasure->GetSpaceAbove();
        m_nDistBelow = pMeasure->GetSpaceBelow();
        m_nContentAbove = 0;
        m_nContentBelow = 0;
        m_nTopLinePos = highest;
        m_nBottomLinePos = lowest;
    }
    m_measures.push_back(pMeasure);
    // The measure is told the line's space, which may differ from its own, so that one line keeps
    // a single size.
    pMeasure->SetLineStaffSpace(m_nSpace);
    m_nTopLinePos = std::max(m_nTopLinePos, highest);
    m_nBottomLinePos = std::min(m_nBottomLinePos, lowest);
}

// A staff of three lines or fewer spans at most 4 positions and is given the extent of five lines,
// 0x8000 to 0x8008. The old extremes are replaced, not widened, so this belongs after the last
// AddMeasure.
void CStaffLine::ApplyMinimumExtent()
{
    if ((long long)m_nTopLinePos - m_nBottomLinePos <= 4) {
        m_nTopLinePos = 0x8008;
        m_nBottomLinePos = 0x8000;
    }
}

// Two positions make one space: 0x8008 down to 0x8000 is 8 positions, hence four spaces high.
int CStaffLine::GetStaffHeight() const
{
    return ClampToInt(((long long)m_nTopLinePos - m_nBottomLinePos) * m_nSpace / 2);
}

int CStaffLine::GetTotalWidth() const
{
    long long total = 0;
    for (const CMeasure* pMeasure : m_measures)
        total += MeasureWidth(pMeasure);
    return ClampToInt(total);
}

void CStaffLine::AddToDrawContext(CDrawContext* pContext, int nLeftIndent, bool bFirst, bool bLast) const
{
    StaffLineGeometry geometry;
    geometry.staffNumber = GetStaffIndex();
    geometry.systemX = nLeftIndent;
    geometry.gapAbove = m_nDistAbove;
    geometry.space = m_nSpace;
    geometry.gapBelow = m_nDistBelow;
    geometry.lineCount = m_pLayout != nullptr ? m_pLayout->GetLineCount() : 1;
    geometry.connectsAbove = (m_nFlags & LINE_BARLINE_FIRST) == 0;
    geometry.connectsBelow = (m_nFlags & LINE_BARLINE_LAST) == 0;
    geometry.isFirst = bFirst;
    geometry.isLast = bLast;
    geometry.clipped = IsSpecial();
    // The ranges are known only once PlaceChunks has run. If the line is registered before that,
    // Draw hands them to the context afterwards.
    for (const OssiaRange& range : m_ossiaRanges)
        geometry.ranges.emplace_back(range.start, range.end);
    geometry.topLinePos = m_nTopLinePos;
    geometry.bottomLinePos = m_nBottomLinePos;
    pContext->AddStaffLine(this, geometry);
}

// Takes the line's place on the page from the context's entry for it. Without such an entry the
// earlier coordinates stay, and with them the ones HitTest and MeasureAt measure from.
void CStaffLine::UpdatePositions(CDrawContext* pContext)
{
    pContext->SetCurrentStaffLine(this);
    const DrawStaffEntry* pEntry = pContext->GetCurrentStaffEntry();
    if (pEntry == nullptr)
        return;
    // The scale is a percentage and is divided out again: a top at 300 with a scale of 150 is
    // stored as 200. A scale of 0 or less is read as 100.
    const double scale = pContext->GetScale() > 0 ? pContext->GetScale() : 100.0;
    m_nTopY = int(pEntry->top * 100 / scale);
    // The end starts out equal to the start; Draw then moves it on by the width of each measure it
    // draws.
    m_nStartX = m_nEndX = pContext->GetOriginX();
    const double bottom = pEntry->top + double(m_nTopLinePos - m_nBottomLinePos) / 2.0 * pEntry->spaceExact;
    m_nBottomY = int(bottom * 100 / scale);
}

// ------------------------------------------------------------ records

ChunkGraphicEntry* CStaffLine::GetEntry(int nIndex) const
{
    // Checks the index against the pool but not whether the record is in use, so a non-null result
    // says nothing about its owner. The placement code uses results unchecked because its indices
    // come straight from the line's own lists.
    if (m_pPools == nullptr || nIndex < 0 || nIndex >= m_pPools->entries.GetCapacity())
        return nullptr;
    return &m_pPools->entries[nIndex];
}

CDrawnItem* CStaffLine::GetHandle(int nIndex) const
{
    if (m_pPools == nullptr || nIndex < 0 || nIndex >= m_pPools->handles.GetCapacity())
        return nullptr;
    return &m_pPools->handles[nIndex];
}

// The list is empty afterwards in every case, also when there are no pools to give anything back
// to.
void CStaffLine::ReleaseList(std::vector<int>* pList)
{
    // Taken out first: giving an entry back makes its owner remove it.
    std::vector<int> indices;
    indices.swap(*pList);
    if (m_pPools == nullptr)
        return;
    for (int index : indices) {
        // Only records this line still owns: an index whose record went
        // back with its chunk may have been taken again by another line.
        if (index >= 0 && index < m_pPools->entries.GetCapacity() && m_pPools->entries[index].pool != nullptr &&
            m_pPools->entries[index].owner == this)
            GiveBackGraphicEntry(&m_pPools->entries, index);
    }
}

// A quick release gives back the lyric anchors alone and leaves the line marked as placed, to
// match the quick mode of PlaceChunks, which renews just those anchors.
void CStaffLine::ReleaseEntries(bool bQuick)
{
    ReleaseList(&m_lyricEntries);
    if (bQuick)
        return;
    ReleaseList(&m_chunkEntries);
    ReleaseList(&m_barlineEntries);
    m_bPlaced = false;
}

// Works like ReleaseList: the list is emptied first, and a handle goes back only if this line
// still owns it. Clearing the built mark makes the next Draw in nudge mode build the handles
// again.
void CStaffLine::ReleaseHandles()
{
    std::vector<int> indices;
    indices.swap(m_handles);
    m_bHandlesBuilt = false;
    if (m_pPools == nullptr)
        return;
    for (int index : indices) {
        if (index >= 0 && index < m_pPools->handles.GetCapacity() && m_pPools->handles[index].pool != nullptr &&
            m_pPools->handles[index].owner == this)
            GiveBackHandle(&m_pPools->handles, index);
    }
}

namespace {

// The list is walked in place and cleared afterwards, so giving a point back must not change the
// list it came from.
void GiveBackPoints(COverlayPointPool* pPool, std::vector<int>* pList)
{
    for (int index : *pList)
        GiveBackRecord(pPool, index);
    pList->clear();
}

} // namespace

void CStaffLine::ReleaseVelocityPoints()
{
    if (m_pPools != nullptr)
        GiveBackPoints(&m_pPools->velocityPoints, &m_velocityPoints);
    // Without pools GiveBackPoints is not called, so the list has to be emptied here as well.
    m_velocityPoints.clear();
    m_bVelocityBuilt = false;
}

void CStaffLine::ReleaseTempoPoints()
{
    if (m_pPools != nullptr)
        GiveBackPoints(&m_pPools->tempoPoints, &m_tempoPoints);
    m_tempoPoints.clear();
    m_bTempoBuilt = false;
    m_nTempoCache = -1;
}

// Called while a record is being given back. The entry's flags tell which list holds it, so they
// must still be intact at that moment; an index found in no list changes nothing.
void CStaffLine::RemoveEntry(int nIndex)
{
    const ChunkGraphicEntry* pEntry = GetEntry(nIndex);
    if (pEntry == nullptr)
        return;
    std::vector<int>& list = (pEntry->entryFlags & ENTRY_LYRIC_ANCHOR) != 0 ? m_lyricEntries
                             : (pEntry->entryFlags & ENTRY_BARLINE) != 0  ? m_barlineEntries
                                                                           : m_chunkEntries;
    std::erase(list, nIndex);
}

void CStaffLine::RemoveHandle(int nIndex)
{
    std::erase(m_handles, nIndex);
}

// ------------------------------------------------------------ placement

void CStaffLine::PlaceLyricAnchors(CMeasure* pMeasure, int x)
{
    // Uses the pools without a check, because PlaceChunks has already returned if there are none.
    pMeasure->PlaceEventExtras(&m_pPools->entries, x, m_nSpace, &m_lyricEntries);
}

// Looks at the horizontal extent alone, ends included. With a passage from 100 to 200, an entry
// from 90 to 110 belongs to it, and so does one from 50 to 300 that encloses it, but one from 201
// on does not.
bool CStaffLine::InOssiaPassage(const ChunkGraphicEntry& entry) const
{
    for (const OssiaRange& range : m_ossiaRanges) {
        const bool leftInside = entry.left >= range.start && entry.left <= range.end;
        const bool rightInside = entry.right >= range.start && entry.right <= range.end;
        const bool encloses = entry.left <= range.start && entry.right >= range.end;
        if (leftInside || rightInside || encloses)
            return true;
    }
    return false;
}

namespace {

// The measure places its symbols at offsets from its own left edge; the
// column plan gives them as ends of the line-start room.
CMeasure::ColumnOffsets OffsetsOf(const ColumnEntry& column)
{
    // Each symbol begins where the one before it ends: with leftPad 10, clefEnd 40 and keyEnd 60
    // the clef stands at 10, the key at 40 and the time signature at 60.
    CMeasure::ColumnOffsets offsets;
    offsets.clef = column.leftPad;
    offsets.key = column.clefEnd;
    offsets.time = column.keyEnd;
    offsets.repeatCopy = column.timeEnd;
    offsets.leftBarlineExtent = column.notesStart;
    offsets.courtesyTime = column.courtesyTimeEnd;
    offsets.courtesyKey = column.courtesyKeyEnd;
    offsets.trailer = column.trailerWidth;
    return offsets;
}

// The area a hit test orders entries by, each side capped.
long long HitArea(const ChunkGraphicEntry& entry)
{
    // An entry 20 wide and 512 tall counts 10240. The cap keeps an entry with an extreme width or
    // height from outweighing everything by that side alone, and the product far from overflow.
    const long long w = std::min<long long>((long long)entry.right - entry.left, 65535);
    const long long h = std::min<long long>((long long)entry.top - entry.bottom, 65535);
    return w * h;
}

} // namespace

// A quick pass renews just the lyric anchors at the current widths. A full pass releases
// everything, places the measures from left to right, orders the entries, takes ownership of them,
// moves colliding marks apart, finds the lyric height and finally trims an ossia line to its
// passages. Later steps depend on the earlier ones, so the order matters.
void CStaffLine::PlaceChunks(const std::vector<ColumnEntry>& columns, bool bQuick, bool bHitOrder)
{
    ReleaseEntries(bQuick);
    if (m_pPools == nullptr)
        return;
    CGraphicEntryPool* pPool = &m_pPools->entries;
    const IPropertiesOwner* pDocument = DocumentOf(m_pStaff);
    const bool bLyricsShown = pDocument == nullptr || pDocument->GetLocalInt(PROP_LYRIC_APPEARANCE) == 0;
    const bool bFirstLine = m_pLayout == nullptr || m_pLayout->GetFirstLine() == this;
    // Stands in for a missing column, as when PlaceForDrawing has no layout and passes an empty
    // list. It lives outside the loop because the loop keeps a reference to it.
    const ColumnEntry none;
    long long x = 0;
    const size_t count = m_measures.size();
    for (size_t i = 0; i < count; ++i) {
        CMeasure* pMeasure = m_measures[i];
        const ColumnEntry& column = i < columns.size() ? columns[i] : none;
        const CMeasure::ColumnOffsets offsets = OffsetsOf(column);
        const int left = ClampToInt(x);
        const int width = MeasureWidth(pMeasure);
        // The running x has to advance here too, or the anchors of the following measures would
        // pile up at the left edge.
        if (bQuick) {
            if (bLyricsShown)
                PlaceLyricAnchors(pMeasure, left);
            x += width;
            continue;
        }
        const bool bLast = i + 1 == count;
        // Only the first measure places a barline at its left edge; between measures the closing
        // barline of the left one serves both.
        if (i == 0)
            pMeasure->PlaceBarline(pPool, true, left, m_nSpace, &m_chunkEntries, &m_barlineEntries, bFirstLine, true,
                                   false, offsets);
        pMeasure->Place(pPool, left, m_nSpace, &m_chunkEntries, &m_lyricEntries, i == 0 ? 1 : 0, bLast, offsets);
        // Moved on before the closing barline is placed: for a first measure 400 wide with a
        // trailer of 60 the barline goes to 340, while the next measure starts at 400.
        x += width;
        // The barline stands before the courtesy signatures.
        pMeasure->PlaceBarline(pPool, false, ClampToInt(x - column.trailerWidth), m_nSpace, &m_chunkEntries,
                               &m_barlineEntries, bFirstLine, false, bLast, offsets);
    }
    // An ossia line gives back what lies outside its passages in this
    // order, so it is kept there too.
    if (!bQuick && (bHitOrder || IsSpecial())) {
        // Smallest first, so that a hit test finds the innermost symbol.
        std::vector<std::pair<long long, int>> keyed;
        keyed.reserve(m_chunkEntries.size());
        for (int index : m_chunkEntries)
            keyed.emplace_back(HitArea((*pPool)[index]), index);
        // The areas are worked out once beforehand, and the stable sort leaves entries of equal
        // area in the order they were placed.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            m_chunkEntries[i] = keyed[i].second;
    }
    // ReleaseList gives back only entries owned by this line, so an entry left without its owner
    // would never return to the pool.
    if (!bQuick) {
        for (int index : m_chunkEntries)
            (*pPool)[index].SetListedOwner(this);
        for (int index : m_barlineEntries)
            (*pPool)[index].SetListedOwner(this);
    }
    for (int index : m_lyricEntries)
        (*pPool)[index].SetListedOwner(this);

    // The marks are moved first, since a text or dynamic pushed downward may be what the verses
    // have to clear.
    if (!bQuick) {
        SetMarksApart();
        PlaceLyricLine();
    }

    if (!bQuick && IsSpecial()) {
        // Only the passages of an ossia staff are drawn and hit.
        m_ossiaRanges.clear();
        for (int index : m_chunkEntries) {
            const ChunkGraphicEntry& entry = (*pPool)[index];
            if (entry.chunk != nullptr && entry.chunk->GetTag() == TAG_OSSIA_RUN)
                m_ossiaRanges.push_back({entry.left, entry.right, 0});
        }
        // The indices are collected before any is given back: giving an entry back removes it from
        // m_chunkEntries, which would upset a loop running over that list.
        std::vector<int> outside;
        for (int index : m_chunkEntries) {
            const ChunkGraphicEntry& entry = (*pPool)[index];
            if ((entry.chunk == nullptr || entry.chunk->GetTag() != TAG_OSSIA_RUN) && !InOssiaPassage(entry))
                outside.push_back(index);
        }
        for (int index : outside)
            GiveBackGraphicEntry(pPool, index);
    }
    if (!bQuick)
        m_bPlaced = true;
}

// Builds a list of obstacles from the articulations, the printed music and the measure numbers,
// then takes the marks from left to right and pushes each one up or down until it meets none. A
// finished mark becomes an obstacle for those after it. The entries themselves are changed, so
// drawing, hit tests and the distances all follow.
void CStaffLine::SetMarksApart()
{
    // The marks that stand where the line sets them (each draws at its
    // entry), left to right, a word before a metronome mark of its place;
    // a trill's line among them, so that a trill that starts where another
    // ends stands over it instead of on it.
    const auto movable = [](const CChunk* pChunk) {
        if (pChunk == nullptr)
            return false;
        const DWORD tag = pChunk->GetTag();
        return tag == TAG_TEMPO_MARK || tag == TAG_TEMPO_SYMBOL || tag == TAG_TEXT || tag == TAG_REHEARSAL_MARK
               || tag == TAG_DYNAMICS_SYMBOL || tag == TAG_EXPRESSION || tag == TAG_JUMP || tag == TAG_GUITAR_CHORD
               || dynamic_cast<const CTrillChunk*>(pChunk) != nullptr;
    };
    // Drops the fraction byte and compares the selector bits. Ends that refer to another staff are
    // left out, because their heights cannot be compared with positions on this one.
    const auto onThisStaff = [](long long fine) {
        return ((fine >> 8) & POSITION_SELECTOR_MASK) == POSITION_CURRENT_STAFF;
    };
    std::vector<int> marks;
    for (int index : m_chunkEntries) {
        const ChunkGraphicEntry* pEntry = GetEntry(index);
        if (movable(pEntry->chunk) && pEntry->right > pEntry->left && pEntry->top > pEntry->bottom
            && onThisStaff(pEntry->top) && onThisStaff(pEntry->bottom))
            marks.push_back(index);
    }
    if (marks.empty())
        return;
    const auto isWord = [this](int index) { return GetEntry(index)->chunk->GetTag() == TAG_TEMPO_SYMBOL; };
    const auto isTempo = [this, &isWord](int index) {
        return isWord(index) || GetEntry(index)->chunk->GetTag() == TAG_TEMPO_MARK;
    };
    // Marks of one place keep the hit order between them (smallest first)
    // also when the line's entries were not put in that order.
    std::stable_sort(marks.begin(), marks.end(),
                     [this](int a, int b) { return HitArea(*GetEntry(a)) < HitArea(*GetEntry(b)); });
    // The second sort is stable as well, so marks with the same anchor and kind keep the order by
    // area from the first. Putting the word first guarantees that it is already placed when its
    // metronome mark looks for it.
    std::stable_sort(marks.begin(), marks.end(), [&](int a, int b) {
        const ChunkGraphicEntry& first = *GetEntry(a);
        const ChunkGraphicEntry& second = *GetEntry(b);
        if (first.anchor != second.anchor)
            return first.anchor < second.anchor;
        return isWord(a) && !isWord(b);
    });
    // Marks that touch, or come within a quarter space of each other one
    // over the other, read as one: they count as meeting.
    const auto overlap = [](const ChunkGraphicEntry& a, const ChunkGraphicEntry& b) {
        // A space is 512 fine units, so 128 is the quarter space. A mark ending at 1000 meets one
        // starting at 1100, because 1100 is less than 1128. Sideways, merely touching edges do not
        // count.
        return a.left < b.right && b.left < a.right && a.bottom < b.top + 128 && b.bottom < a.top + 128;
    };
    // Over the middle line a mark gives way upward, under it downward.
    const long long middle =
        (long long)(PITCH_WORD_OWN_STAFF | DWORD(((m_nTopLinePos + m_nBottomLinePos) / 2) & 0xFFFF)) * 256;
    // The marks already placed, with how far each was moved; the marks over
    // and under the chords and rests (fermatas, accents, ornaments) stand
    // nearer the notes from the start.
    std::vector<std::pair<const ChunkGraphicEntry*, int>> placed;
    // What the music prints on this staff stands there first too: heads
    // with their accidentals and stems, rests, beams, and the clefs, keys
    // and times as far as their ink reaches ("Allegro" at a line's start
    // sat on the first stem and the clef's loop).
    std::vector<ChunkGraphicEntry> music;
    music.reserve(m_chunkEntries.size());
    for (int index : m_chunkEntries) {
        const ChunkGraphicEntry* pEntry = GetEntry(index);
        const CChunk* pChunk = pEntry->chunk;
        if (pChunk == nullptr || pEntry->right <= pEntry->left || !onThisStaff(pEntry->top)
            || !onThisStaff(pEntry->bottom))
            continue;
        const bool bDuration = dynamic_cast<const CDurationChunk*>(pChunk) != nullptr;
        if (bDuration && (pEntry->entryFlags & (CHORD_ITEM_ARTICULATIONS_ABOVE | CHORD_ITEM_ARTICULATIONS_BELOW)) != 0) {
            placed.emplace_back(pEntry, 0);
            continue;
        }
        if (pChunk->IsHidden())
            continue;
        const auto* pKey = dynamic_cast<const CKeySignatureChunk*>(pChunk);
        if (bDuration || pKey != nullptr || dynamic_cast<const CNoteChunk*>(pChunk) != nullptr
            || dynamic_cast<const CBeamChunk*>(pChunk) != nullptr || dynamic_cast<const CClefChunk*>(pChunk) != nullptr
            || dynamic_cast<const CTimeSignatureChunk*>(pChunk) != nullptr) {
            // A copy, because the top may be raised below to where the key's ink reaches, and the
            // real entry must keep the box that hit tests use.
            ChunkGraphicEntry& ink = music.emplace_back(*pEntry);
            if (pKey != nullptr) {
                // A result of 0 leaves the top as it is, and the maximum means the ink can raise
                // the box but never lower it.
                if (const int top = pKey->GetInkTopPosition(*pEntry); top != 0)
                    ink.top = std::max(ink.top, int(PITCH_WORD_OWN_STAFF | DWORD(top & 0xFFFF)) * 256);
            }
        }
    }
    // The pointers are taken only when the vector is complete, as a reallocation while it grows
    // would leave them dangling. The numbers below are handled the same way.
    for (const ChunkGraphicEntry& ink : music)
        placed.emplace_back(&ink, 0);
    // So do the measure numbers the system's top staff prints, a space tall.
    std::vector<ChunkGraphicEntry> numbers;
    if (m_pLayout == nullptr || m_pLayout->GetFirstLine() == this) {
        numbers.reserve(m_barlineEntries.size());
        for (int index : m_barlineEntries) {
            const ChunkGraphicEntry* pEntry = GetEntry(index);
            const auto* pBarline = dynamic_cast<const CBarlineChunk*>(pEntry->chunk);
            if (pBarline == nullptr || !pBarline->DrawsMeasureNumber(*pEntry))
                continue;
            // The box is centred on the barline's anchor plus the shift and reaches from the
            // baseline up 512 fine units, one staff space.
            const CBarlineChunk::NumberPlace place = pBarline->GetMeasureNumberPlace(*pEntry);
            const int baseline = int(PITCH_WORD_OWN_STAFF | DWORD(place.baseline & 0xFFFF)) * 256;
            const int x = pEntry->anchor + place.shift;
            ChunkGraphicEntry& number = numbers.emplace_back();
            number.Set(pEntry->chunk, x - place.halfWidth, baseline, x + place.halfWidth, baseline + 512, x);
        }
        for (const ChunkGraphicEntry& number : numbers)
            placed.emplace_back(&number, 0);
    }
    for (int index : marks) {
        ChunkGraphicEntry& entry = *GetEntry(index);
        // Compares twice the mark's centre with twice the middle line, which avoids halving. A
        // mark centred exactly on the middle line goes upward.
        const bool bAbove = (long long)entry.bottom + entry.top >= 2 * middle;
        int moved = 0;
        // Shifts both edges together and adds up the total, so that a metronome mark can later
        // repeat the move its tempo word made.
        const auto move = [&](int nBy) {
            entry.bottom += nBy;
            entry.top += nBy;
            moved += nBy;
        };
        // A metronome mark at a tempo word's place follows the word on its
        // line a space after it ("Adagio" then its beat and tempo), moved
        // with it.
        if (isTempo(index) && !isWord(index)) {
            for (const auto& [pWord, wordMove] : placed) {
                if (pWord->chunk->GetTag() == TAG_TEMPO_SYMBOL && pWord->anchor == entry.anchor) {
                    // Puts the mark one space behind the word: with the word ending at 300, a
                    // space of 20 and the mark starting at 250, the shift is 70 and the mark
                    // begins at 320. The anchor moves along, so the mark keeps its shape around
                    // it.
                    const int shift = pWord->right + m_nSpace - entry.left;
                    entry.left += shift;
                    entry.right += shift;
                    entry.anchor += shift;
                    move(wordMove);
                    break;
                }
            }
        }
        // One that still meets a mark before it stands beyond that mark,
        // half a space clear.
        for (size_t tries = 0; tries <= placed.size(); ++tries) {
            // For one mark the moves all go the same way and each leaves 256 units to the
            // obstacle, more than the 128 that count as meeting. So no obstacle is met twice, and
            // one round per placed item is enough to get clear.
            const auto hit = std::find_if(placed.begin(), placed.end(),
                                          [&](const auto& other) { return overlap(*other.first, entry); });
            if (hit == placed.end())
                break;
            // Upward, an obstacle ending at 1000 and a mark from 900 to 1400 give 1000 + 256 - 900
            // = 356, so the mark's bottom lands on 1256. Downward the same is done with the
            // obstacle's bottom and the mark's top.
            move(bAbove ? hit->first->top + 256 - entry.bottom : hit->first->bottom - 256 - entry.top);
        }
        placed.emplace_back(&entry, moved);
    }
}

// Starts from the lyric position stored in the score and lowers it for this line alone when the
// music hangs into the verses. It never raises it, and nothing is written back to the measures.
void CStaffLine::PlaceLyricLine()
{
    // Set before the early returns, so FitDistancesToEntries finds a usable position even on a
    // line without lyrics or music.
    m_nDrawnLyricsPos = GetLyricValue();
    const CMeasure* pFirst = m_measures.empty() ? nullptr : m_measures.front();
    const CScore* pScore = pFirst != nullptr ? pFirst->GetScore() : nullptr;
    const int count = GetLyricLineCount();
    if (m_pPools == nullptr || pScore == nullptr || count == 0)
        return;
    // The lowest reach of the notes and rests on this staff (those written
    // on a neighbouring staff are measured there), and of the dynamics,
    // hairpins, pedal marks, texts and signs that stand under it: the
    // verses go below them.
    // The heads count on their own: an up-stemmed chord's entry ends at its
    // lowest head's middle.
    long long lowest = LLONG_MAX;
    for (int index : m_chunkEntries) {
        const ChunkGraphicEntry& entry = *GetEntry(index);
        const bool bMusic = dynamic_cast<const CDurationChunk*>(entry.chunk) != nullptr
                            || dynamic_cast<const CNoteChunk*>(entry.chunk) != nullptr
                            || dynamic_cast<const CBeamChunk*>(entry.chunk) != nullptr
                            || dynamic_cast<const CDynaSymbolChunk*>(entry.chunk) != nullptr
                            || dynamic_cast<const CDynamicCommonChunk*>(entry.chunk) != nullptr
                            || dynamic_cast<const CPedalBaseChunk*>(entry.chunk) != nullptr
                            || dynamic_cast<const CTextChunk*>(entry.chunk) != nullptr
                            || dynamic_cast<const CJumpChunk*>(entry.chunk) != nullptr;
        if (bMusic && ((entry.bottom >> 8) & POSITION_SELECTOR_MASK) == POSITION_CURRENT_STAFF)
            lowest = std::min<long long>(lowest, entry.bottom);
    }
    if (lowest == LLONG_MAX)
        return;
    // The first verse stands count / 8 of a text line above the lyric
    // position and is one text line high; half a space stays free above it.
    const CTextLines lyric(CString(), TEXT_STYLE_LYRIC);
    const long long h = CTextDataDrawer(nullptr, &lyric, &pScore->GetTextStyles(), 100.0, 0).GetLineHeight();
    const long long space = std::max(m_nSpace, 1);
    // Converts a length into fine positions at 512 to a space. With 2 verses, a text line of 40
    // and a space of 20 the length is 10 + 40 + 10 = 60, three spaces, so the rise is 1536.
    const long long rise = (count * h / 8 + h + space / 2) * 512 / space;
    // The position is changed only when the top of the first verse, gap included, would stand
    // higher than the lowest music. The lower bound of 0 keeps extreme input from giving a
    // negative position.
    if (lowest - rise < m_nDrawnLyricsPos)
        m_nDrawnLyricsPos = int(std::max<long long>(lowest - rise, 0));
}

// Measures how far the placed entries reach beyond the outer staff lines and enlarges the
// distances to hold them. If a skyline is passed, it also records that reach column by column, so
// the caller learns where along the line the room is needed. Does nothing before a full
// PlaceChunks.
void CStaffLine::FitDistancesToEntries(StaffSkyline* pSkyline)
{
    if (m_pPools == nullptr || !m_bPlaced)
        return;
    m_nContentAbove = 0;
    m_nContentBelow = 0;
    const auto onThisStaff = [](long long fine) {
        return ((fine >> 8) & POSITION_SELECTOR_MASK) == POSITION_CURRENT_STAFF;
    };
    const long long space = std::max(m_nSpace, 1);
    const long long topFine = (long long)(PITCH_WORD_OWN_STAFF | DWORD(m_nTopLinePos & 0xFFFF)) * 256;
    const long long bottomFine = (long long)(PITCH_WORD_OWN_STAFF | DWORD(m_nBottomLinePos & 0xFFFF)) * 256;
    size_t columns = 0;
    if (pSkyline != nullptr) {
        pSkyline->step = std::max(pSkyline->step, 1);
        columns = size_t(std::clamp<long long>(GetTotalWidth() / pSkyline->step + 1, 1, 1 << 16));
        pSkyline->above.assign(columns, 0);
        pSkyline->below.assign(columns, 0);
    }
    // The columns an entry covers, and how far beyond a staff line it reaches.
    const auto raise = [&](std::vector<int>* pOutline, const ChunkGraphicEntry& entry, long long beyond) {
        // Turns fine units into a length: 1024 beyond the staff line is two spaces, so 40 at a
        // space of 20. The greatest reach stays in each column the entry covers. It uses the
        // skyline and its columns, so it may be called only when one was passed.
        if (beyond <= 0)
            return;
        // Clamped so that an entry hanging over either end of the line counts in the outermost
        // column and is not lost.
        const long long first = std::clamp<long long>(entry.left / pSkyline->step, 0, (long long)columns - 1);
        const long long last = std::clamp<long long>(entry.right / pSkyline->step, 0, (long long)columns - 1);
        const int reach = int(std::min<long long>(beyond * space / 512, INT_MAX / 4));
        for (long long c = first; c <= last; ++c)
            (*pOutline)[size_t(c)] = std::max((*pOutline)[size_t(c)], reach);
    };
    long long highest = LLONG_MIN;
    long long lowest = LLONG_MAX;
    for (int index : m_chunkEntries) {
        const ChunkGraphicEntry& entry = *GetEntry(index);
        // Lyric anchors do not count as ink here; the room for the verses is worked out from their
        // number further down.
        if ((entry.entryFlags & ENTRY_LYRIC_ANCHOR) != 0)
            continue;
        // Top and bottom are judged separately, so an entry stretching to another staff still
        // counts with the end that stands on this one.
        if (onThisStaff(entry.top)) {
            highest = std::max<long long>(highest, entry.top);
            if (pSkyline != nullptr)
                raise(&pSkyline->above, entry, entry.top - topFine);
        }
        if (onThisStaff(entry.bottom)) {
            lowest = std::min<long long>(lowest, entry.bottom);
            if (pSkyline != nullptr)
                raise(&pSkyline->below, entry, bottomFine - entry.bottom);
        }
    }
    const CMeasure* pFirst = m_measures.empty() ? nullptr : m_measures.front();
    const CScore* pScore = pFirst != nullptr ? pFirst->GetScore() : nullptr;
    if (const int count = GetLyricLineCount(); count > 0 && pScore != nullptr && !m_lyricEntries.empty()) {
        // The last verse's line ends count - 1 text lines (less the first
        // verse's rise of count / 8 of a line) under the lyric position.
        const CTextLines lyric(CString(), TEXT_STYLE_LYRIC);
        const long long h = CTextDataDrawer(nullptr, &lyric, &pScore->GetTextStyles(), 100.0, 0).GetLineHeight();
        // For 3 verses and a text line of 40 this is 80 - 15 + 10 = 75 below the lyric position,
        // the last quarter line being room under the baseline. At a space of 20 that makes 1920
        // fine units.
        const long long drop = (long long)(count - 1) * h - count * h / 8 + h / 4;
        const long long verses = (long long)m_nDrawnLyricsPos - drop * 512 / space;
        lowest = std::min<long long>(lowest, verses);
        // The verses run under the whole line.
        if (pSkyline != nullptr && bottomFine > verses) {
            const int reach = int(std::min<long long>((bottomFine - verses) * space / 512, INT_MAX / 4));
            for (int& below : pSkyline->below)
                below = std::max(below, reach);
        }
    }
    if (highest != LLONG_MIN && highest > topFine) {
        // Half a space is added as clearance: content two spaces over the staff at a space of 20
        // needs 40 + 10 = 50. A distance of 30 then grows to 50 and one of 80 stays, while the
        // content value is 50 in both cases.
        const long long above = (highest - topFine) * space / 512 + space / 2;
        m_nContentAbove = int(std::clamp<long long>(above, 0, INT_MAX / 4));
        m_nDistAbove = int(std::clamp<long long>(above, m_nDistAbove, INT_MAX / 4));
    }
    if (lowest != LLONG_MAX && lowest < bottomFine) {
        const long long below = (bottomFine - lowest) * space / 512 + space / 2;
        m_nContentBelow = int(std::clamp<long long>(below, 0, INT_MAX / 4));
        m_nDistBelow = int(std::clamp<long long>(below, m_nDistBelow, INT_MAX / 4));
    }
}

// Asks the entries for their handles and then claims them. The loops run over copies of the index
// lists, so a change to the lists while handles are being added does not disturb them. An ossia
// line offers no barline handles.
void CStaffLine::BuildHandles()
{
    ReleaseHandles();
    if (m_pPools == nullptr)
        return;
    CGraphicEntryPool& entries = m_pPools->entries;
    for (int index : std::vector<int>(m_chunkEntries))
        entries[index].AddHandles(&m_pPools->handles, &m_handles);
    if (!IsSpecial()) {
        for (int index : std::vector<int>(m_barlineEntries))
            entries[index].AddHandles(&m_pPools->handles, &m_handles);
    }
    if (!m_lyricEntries.empty()) {
        // Just the first lyric entry is asked, with the line itself passed along, so the lyric
        // handle stands for the line and is not repeated for each event.
        CChunk* pChunk = entries[m_lyricEntries.front()].chunk;
        if (pChunk != nullptr && pChunk->GetTag() == TAG_VERTICAL_EVENT)
            static_cast<CVerticalEventChunk*>(pChunk)->AddLyricHitItem(&m_pPools->handles, &m_handles, this);
    }
    // The owner has to be set on each handle, because ReleaseHandles gives back only those that
    // name this line.
    for (int index : m_handles) {
        m_pPools->handles[index].owner = this;
        m_pPools->handles[index].flags |= HANDLE_LISTED;
    }
    m_bHandlesBuilt = true;
}

// Makes a strip for the events that hold notes; rests have no velocity to edit. The strips run the
// full height of the scale, since only their x is used when a velocity line is drawn across them.
void CStaffLine::BuildVelocityPoints()
{
    ReleaseVelocityPoints();
    if (m_pPools == nullptr)
        return;
    for (int index : m_chunkEntries) {
        const ChunkGraphicEntry& entry = m_pPools->entries[index];
        if (entry.chunk == nullptr || entry.chunk->GetTag() != TAG_VERTICAL_EVENT ||
            AverageVelocity(static_cast<const CVerticalEventChunk*>(entry.chunk)) < 0)
            continue;
        const int point = TakeRecord(&m_pPools->velocityPoints);
        // No record is left in the pool. The points made so far are kept and the line still counts
        // as built, so it does not try again on each redraw.
        if (point < 0)
            break;
        OverlayPoint& record = m_pPools->velocityPoints[point];
        // The strip runs from 4 left of the entry to its edge. Its centre, 2 left of the entry, is
        // where the overlay draws its marker and where ApplyVelocityLine reads the drawn line.
        record.Set(entry.chunk, entry.left - 4, kVelocityPointTop, entry.left, kVelocityPointBottom, entry.left - 4);
        record.owner = this;
        m_velocityPoints.push_back(point);
    }
    m_bVelocityBuilt = true;
}

// Maps -150 to 150 onto the height of the overlay and clamps anything outside. A value of 0 lands
// at 2816 over the bottom, halfway up, and 100 at 250 * 5632 / 300 = 4693.
int CStaffLine::TempoToPosition(int nValue)
{
    const int v = std::clamp(nValue, -150, 150);
    return OVERLAY_BOTTOM + (v + 150) * 5632 / 300;
}

// Reverses the overlay's OVERLAY_BOTTOM + velocity * OVERLAY_VELOCITY_STEP. The division rounds
// down, so a position anywhere within a step gives the velocity at that step's lower edge.
int CStaffLine::PositionToVelocity(int nFinePosition)
{
    const int y = std::clamp(nFinePosition, OVERLAY_BOTTOM, OVERLAY_TOP);
    // The top of the scale would give 128, one more than a note can hold.
    return std::clamp((y - OVERLAY_BOTTOM) / OVERLAY_VELOCITY_STEP, kMinVelocity, kMaxVelocity);
}

// Collects the tempo marks, tempo words and rubatos from every line of the layout and not just
// this one, because a tempo written on one staff holds for the whole system. Without a layout the
// line uses its own measures.
void CStaffLine::BuildTempoPoints()
{
    ReleaseTempoPoints();
    if (m_pPools == nullptr)
        return;
    const auto collect = [&](const CStaffLine* pLine) {
        for (const CMeasure* pMeasure : pLine->m_measures) {
            for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                const DWORD tag = pChunk->GetTag();
                if (tag != TAG_TEMPO_MARK && tag != TAG_TEMPO_SYMBOL && tag != TAG_RUBATO)
                    continue;
                const int x = pChunk->GetX() + pMeasure->GetDrawnX();
                // A rubato mark stands at its percentage, the others at 0.
                const int value = tag == TAG_RUBATO ? static_cast<const CTempoRubatoChunk*>(pChunk)->GetRubato() : 0;
                const int y = TempoToPosition(value);
                const int point = TakeRecord(&m_pPools->tempoPoints);
                if (point < 0)
                    return;
                OverlayPoint& record = m_pPools->tempoPoints[point];
                record.Set(pChunk, x, y, x + 5, y, x);
                record.owner = this;
                // Sorted by x; a point goes before the first at or after its x.
                const auto at = std::find_if(m_tempoPoints.begin(), m_tempoPoints.end(), [&](int other) {
                    return m_pPools->tempoPoints[other].left >= x;
                });
                m_tempoPoints.insert(at, point);
            }
        }
    };
    if (m_pLayout == nullptr) {
        collect(this);
    } else {
        for (int i = 0; i < m_pLayout->GetLineCount(); ++i)
            collect(m_pLayout->GetLine(i));
    }
    m_bTempoBuilt = true;
}

// ------------------------------------------------------------ drawing

int CStaffLine::StateFlags(const CStaffLine* pLine, const ILayoutViewState* pState)
{
    // A missing view state is treated like printing. This returns before the palette mode is read,
    // so nudge colours and the display of hidden items never reach plain output.
    if (pState == nullptr || pState->IsPlainOutput()) {
        // Application switch 1539: print in colour.
        return ApplicationBoolProperty(PROP_PRINT_COLOURS, false) ? DRAW_ACTIVE : DRAW_BLACK;
    }
    const int mode = pState->GetPaletteMode();
    const bool bActive = pState->IsLineActive(pLine);
    int flags = 0;
    if ((mode & PALETTE_MODE_NUDGE) != 0)
        flags = bActive ? int(DRAW_NUDGE_MODE | DRAW_ACTIVE) : int(DRAW_NUDGE_MODE);
    else
        flags = bActive ? int(DRAW_ACTIVE) : 0;
    if ((mode & PALETTE_MODE_SHOW_HIDDEN) != 0)
        flags |= int(DRAW_SHOW_HIDDEN);
    return flags;
}

// Places the line if that has not happened yet. True means it was placed just now, which tells
// Draw that the ranges held by the context are out of date.
bool CStaffLine::PlaceForDrawing()
{
    if (m_bPlaced)
        return false;
    PlaceChunks(m_pLayout != nullptr ? m_pLayout->GetColumns() : std::vector<ColumnEntry>(), false);
    return true;
}

// Draws the staff lines and brings the line up to date for everything that follows: it places the
// entries if needed, refreshes the page coordinates and, in nudge mode on the current line, builds
// the handles. The symbols themselves are drawn by DrawChunks, DrawEndItems and DrawLyrics.
void CStaffLine::Draw(CDrawContext* pContext, const ILayoutViewState* pState)
{
    pContext->PushOrigin();
    pContext->SetCurrentStaffLine(this);
    if (PlaceForDrawing()) {
        StaffRanges ranges;
        for (const OssiaRange& range : m_ossiaRanges)
            ranges.emplace_back(range.start, range.end);
        pContext->SetStaffRanges(ranges);
    }
    UpdatePositions(pContext);
    if (IsSpecial()) {
        StaffRanges ranges;
        for (const OssiaRange& range : m_ossiaRanges)
            ranges.emplace_back(range.start, range.end);
        // Stays in force for the staff lines below and is lifted at the end under the same
        // condition, so the two have to be kept together.
        pContext->ClipToRanges(ranges);
    }
    if (pState != nullptr && (pState->GetPaletteMode() & PALETTE_MODE_NUDGE) != 0 && pState->GetCurrentLine() == this) {
        if (!m_bHandlesBuilt)
            BuildHandles();
        // Linked handles (the limits of an event) show their link.
        for (int index : m_handles) {
            if (const CDrawnItem* pHandle = GetHandle(index); pHandle != nullptr && pHandle->partner >= 0)
                pContext->DrawLinkLine(pHandle);
        }
    }
    const int flags = StateFlags(this, pState);
    pContext->PushStateColor(UINT(flags), -1, 0);
    // A second saved origin, because the loop moves the origin to the right by one measure at a
    // time. The first pop below undoes that movement, the second restores what the caller had.
    pContext->PushOrigin();
    for (CMeasure* pMeasure : m_measures) {
        const int width = MeasureWidth(pMeasure);
        pMeasure->DrawStaffLines(pContext, flags, width);
        pContext->SetOriginX(pContext->GetOriginX() + width);
        m_nEndX += width;
    }
    pContext->PopOrigin();
    pContext->PopOrigin();
    pContext->PopColor(1);
    if (IsSpecial())
        pContext->ResetClip();
}

void CStaffLine::DrawChunks(CDrawContext* pContext, const ILayoutViewState* pState, const void* pClip)
{
    pContext->SetCurrentStaffLine(this);
    if (m_pPools == nullptr)
        return;
    const int flags = StateFlags(this, pState);
    // Ledger lines belong to the staff: they take its colour.
    pContext->PushStateColor(UINT(flags), -1, 0);
    // Ledger lines are drawn before any symbol, so note heads are painted over them.
    for (const CMeasure* pMeasure : m_measures)
        pMeasure->DrawLedgerLines(pContext);
    pContext->PopColor(1);
    // The untyped pointer must be null or point to a CRect; nothing here can check that.
    const auto* pRect = static_cast<const CRect*>(pClip);
    for (int index : std::vector<int>(m_chunkEntries))
        m_pPools->entries[index].Draw(pContext, flags, pRect, 0);
}

void CStaffLine::DrawEndItems(CDrawContext* pContext, bool bClipped)
{
    pContext->SetCurrentStaffLine(this);
    if (m_pPools == nullptr)
        return;
    const int flags = bClipped ? int(DRAW_ACTIVE) : int(DRAW_BLACK);
    for (int index : std::vector<int>(m_barlineEntries))
        m_pPools->entries[index].Draw(pContext, flags, nullptr, 0);
}

void CStaffLine::DrawLyrics(CDrawContext* pContext)
{
    pContext->SetCurrentStaffLine(this);
    if (m_pPools == nullptr)
        return;
    // Gives null past the last entry, so the final lyric is drawn with no right neighbour just as
    // the first has no left one.
    const auto entryAt = [&](size_t i) {
        return i < m_lyricEntries.size() ? &m_pPools->entries[m_lyricEntries[i]] : nullptr;
    };
    for (size_t i = 0; i < m_lyricEntries.size(); ++i)
        entryAt(i)->DrawLyric(pContext, i > 0 ? entryAt(i - 1) : nullptr, entryAt(i + 1));
}

void CStaffLine::DrawHandles(CDrawContext* pContext)
{
    pContext->SetCurrentStaffLine(this);
    for (int index : m_handles)
        pContext->DrawHandle(GetHandle(index));
}

// Draws the tempo as a staircase: a level stretch at the old height up to each point, then a
// vertical step to the new one. The last stretch runs to the end of the music. Marks and words
// stand at value 0, so they bring the curve back to the middle of the scale.
void CStaffLine::DrawTempoOverlay(CDrawContext* pContext, const std::vector<ColumnEntry>& columns,
                                  CStaffLine* pPreviousLine)
{
    if (IsSpecial() || m_pPools == nullptr)
        return;
    pContext->SetCurrentStaffLine(this);
    if (!m_bTempoBuilt)
        BuildTempoPoints();
    // The trailer of each column, the room for courtesy signatures behind the barline, is taken
    // off, so the curve stops short of it.
    long long end = 0;
    for (size_t i = 0; i < m_measures.size(); ++i)
        end += MeasureWidth(m_measures[i]) - (i < columns.size() ? columns[i].trailerWidth : 0);
    // The curve goes on from where the previous line left it.
    int y = TempoToPosition(0);
    if (pPreviousLine != nullptr && pPreviousLine->m_pPools != nullptr) {
        // The earlier line may never have been drawn in this mode, so its points are built here
        // before its last one is read.
        if (!pPreviousLine->m_bTempoBuilt)
            pPreviousLine->BuildTempoPoints();
        if (!pPreviousLine->m_tempoPoints.empty())
            y = pPreviousLine->m_pPools->tempoPoints[pPreviousLine->m_tempoPoints.back()].top;
    }
    int x = 0;
    for (int index : m_tempoPoints) {
        const OverlayPoint& point = m_pPools->tempoPoints[index];
        pContext->DrawTimeGuide(x, point.left, y);
        pContext->DrawOverlayLine(point.left, y, point.top, kTempoLineColor);
        if (const int bpm = BeatsPerMinute(point.chunk); bpm >= 0) {
            pContext->DrawOverlayLine(point.left, OVERLAY_BOTTOM, TempoToPosition(100), kTempoMarkColor);
            CString text;
            text.Format("BPM=%i", bpm);
            pContext->DrawOverlayText(point.left, OVERLAY_TOP, text);
        }
        x = point.left;
        y = point.top;
    }
    pContext->DrawTimeGuide(x, ClampToInt(end), y);
}

// Works in three passes: each event with notes gets a bar at its average velocity, then crescendos
// and hairpins overwrite the bars they cover with their ramp, and the markers are drawn last.
// Nothing is stored in the notes; the ramps change the display alone.
void CStaffLine::DrawVelocityOverlay(CDrawContext* pContext)
{
    if (IsSpecial() || m_pPools == nullptr)
        return;
    pContext->SetCurrentStaffLine(this);
    if (!m_bVelocityBuilt)
        BuildVelocityPoints();
    // The bar of each event with notes, in the order of the entries.
    std::vector<std::pair<const CVerticalEventChunk*, int>> bars;
    // Runs parallel to bars: the same index in both belongs to one event, so they must be filled
    // together.
    std::vector<int> barEntries;
    std::vector<const CLongChunkData*> ramps;
    for (int index : m_chunkEntries) {
        const ChunkGraphicEntry& entry = m_pPools->entries[index];
        if (entry.chunk == nullptr)
            continue;
        const DWORD tag = entry.chunk->GetTag();
        if (tag == TAG_VERTICAL_EVENT) {
            const auto* pEvent = static_cast<const CVerticalEventChunk*>(entry.chunk);
            const int velocity = AverageVelocity(pEvent);
            if (velocity >= 0) {
                bars.emplace_back(pEvent, OVERLAY_BOTTOM + velocity * OVERLAY_VELOCITY_STEP);
                barEntries.push_back(index);
            }
        } else if ((tag == TAG_CRESCENDO_PIECE || tag == TAG_HAIRPIN_PIECE) && entry.chunk->IsMeasureChunk()
                   && static_cast<const CMeasureChunk*>(entry.chunk)->IsLongChunk()) {
            const CLongChunkData* pData = static_cast<const CLongChunk*>(entry.chunk)->GetData();
            // Several pieces on this line can belong to one spanner; each data object is taken
            // once, so its ramp is not computed again for each piece.
            if (pData != nullptr && std::find(ramps.begin(), ramps.end(), pData) == ramps.end())
                ramps.push_back(pData);
        }
    }
    for (const CLongChunkData* pData : ramps) {
        const auto* pDynamics = dynamic_cast<const CDynamicCommonChunkData*>(pData);
        if (pDynamics == nullptr)
            continue;
        std::vector<CVerticalEventChunk*> events;
        pDynamics->ForEachCoveredEvent([&](CVerticalEventChunk* pEvent) { events.push_back(pEvent); });
        // The ramp covers all events of the spanner, also those on other lines, so the slope stays
        // right across a line break. An empty result, as for equal start and end velocities,
        // leaves the bars at their averages.
        const std::vector<int> ramp = InterpolateRamp(events, pDynamics->GetBeginVelocity(), pDynamics->GetEndVelocity());
        for (size_t i = 0; i < ramp.size(); ++i) {
            for (auto& [pEvent, y] : bars) {
                if (pEvent == events[i])
                    y = OVERLAY_BOTTOM + ramp[i] * OVERLAY_VELOCITY_STEP;
            }
        }
    }
    for (size_t i = 0; i < bars.size(); ++i)
        pContext->DrawOverlayMarker(m_pPools->entries[barEntries[i]].left - 2, bars[i].second);
}

// Returns either one value per event, in the same order, or nothing when there is no change to
// spread. Events whose average differs from the unset velocity keep it; the others follow a
// straight line over the distance.
std::vector<int> CStaffLine::InterpolateRamp(const std::vector<CVerticalEventChunk*>& events, int nStart, int nEnd)
{
    std::vector<int> values;
    if (nStart == nEnd || events.empty())
        return values;
    // Distances run along the part: the width of every column entered on
    // the way counts.
    const CSystem* pFirstSystem = events.front()->GetMeasure() != nullptr ? events.front()->GetMeasure()->GetSystem()
                                                                          : nullptr;
    const auto distance = [&](const CVerticalEventChunk* pEvent) {
        // An x counts within its own measure, so the widths of the systems in between are added.
        // From x 100 in a system 400 wide to x 30 in the next one the distance is 30 - 100 + 400 =
        // 330.
        long long d = (long long)pEvent->GetX() - events.front()->GetX();
        const CSystem* pSystem = pEvent->GetMeasure() != nullptr ? pEvent->GetMeasure()->GetSystem() : nullptr;
        for (const CSystem* pWalk = pFirstSystem; pWalk != nullptr && pWalk != pSystem; pWalk = pWalk->GetNext())
            d += pWalk->GetJustifiedWidth();
        return d;
    };
    const long long span = distance(events.back());
    for (const CVerticalEventChunk* pEvent : events) {
        const int own = AverageVelocity(pEvent);
        // 85 is what a note gets when nobody set its velocity.
        if (own >= 0 && own != kUnsetVelocity) {
            values.push_back(own);
            continue;
        }
        // From 50 to 100 over a span of 400, an event at 100 gets 50 + 50 * 100 / 400 = 62. A span
        // below 1, as with a single event, would divide by zero, so it takes the start value.
        values.push_back(span < 1 ? nStart : int(nStart + (long long)(nEnd - nStart) * distance(pEvent) / span));
    }
    return values;
}

// ------------------------------------------------------------ hit tests and queries

ChunkGraphicEntry* CStaffLine::HitTest(int x, int nPosition, int nMode, int nTool, int nFlags)
{
    if (m_pPools == nullptr)
        return nullptr;
    // Entries are kept relative to the line's left edge, so the page x is shifted by the start
    // UpdatePositions stored, and the position gets its fraction byte. The first entry that
    // contains the point and passes the filter wins, which is the smallest one if the entries were
    // placed in hit order; barlines come last.
    const int lineX = ClampToInt((long long)x - m_nStartX);
    const int fine = int(unsigned(nPosition) << 8);
    for (const std::vector<int>* pList : {&m_chunkEntries, &m_barlineEntries}) {
        for (int index : *pList) {
            ChunkGraphicEntry& entry = m_pPools->entries[index];
            if (StaffLineContains(entry, lineX, fine) && entry.MatchesFilter(nMode, nTool, nFlags))
                return &entry;
        }
    }
    return nullptr;
}

// False leaves both results untouched. With bClamp a point off either end still gets the nearest
// measure, so only a line without measures fails.
bool CStaffLine::MeasureAt(int x, bool bClamp, CMeasure** ppMeasure, int* pOffset) const
{
    if (m_measures.empty())
        return false;
    const long long lineX = (long long)x - m_nStartX;
    if (lineX < 0) {
        if (!bClamp)
            return false;
        *ppMeasure = m_measures.front();
        *pOffset = ClampToInt(lineX);
        return true;
    }
    long long before = 0;
    for (CMeasure* pMeasure : m_measures) {
        const int width = MeasureWidth(pMeasure);
        // The left edge of a measure belongs to it; its right edge to the next.
        if (lineX >= before && lineX < before + width) {
            *ppMeasure = pMeasure;
            *pOffset = ClampToInt(lineX - before);
            return true;
        }
        before += width;
    }
    // Past the right end the offset still counts from the last measure's left edge: with widths
    // 100 and 200 and a point at 350 it is 350 + 200 - 300 = 250, more than the measure is wide.
    if (!bClamp)
        return false;
    *ppMeasure = m_measures.back();
    *pOffset = ClampToInt(lineX + MeasureWidth(m_measures.back()) - before);
    return true;
}

// The offset is not limited to the measure: it is negative for a point to its left and larger than
// its width for one to its right. False means that the measure is not on this line.
bool CStaffLine::OffsetInMeasure(const CMeasure* pMeasure, int x, int* pOffset) const
{
    long long before = 0;
    for (const CMeasure* pEach : m_measures) {
        if (pEach == pMeasure) {
            *pOffset = ClampToInt((long long)x - m_nStartX - before);
            return true;
        }
        before += MeasureWidth(pEach);
    }
    return false;
}

bool CStaffLine::SelectionBand(CScoreSelection* pSelection, CDrawContext* pContext, ChunkGraphicEntry* pBand) const
{
    const CSelectionRect* pRect = pSelection->GetRect();
    if (pRect == nullptr)
        return false;
    const SelectionPoint anchor = pRect->GetAnchor();
    const SelectionPoint corner = pRect->GetCorner();
    // The line must be current before the conversion, because YToPosition turns a pixel into a
    // position on the context's current staff line. The x values come from the layout points
    // instead and need only the line's start taken off.
    pContext->SetCurrentStaffLine(this);
    const int y1 = int(unsigned(pContext->YToPosition(anchor.pixel.y, false, POSITION_CURRENT_STAFF)) << 8);
    const int y2 = int(unsigned(pContext->YToPosition(corner.pixel.y, false, POSITION_CURRENT_STAFF)) << 8);
    // The user may drag in any direction, so the corners are sorted here and the callers can rely
    // on left <= right and bottom <= top.
    pBand->left = std::min(anchor.point.x, corner.point.x) - m_nStartX;
    pBand->right = std::max(anchor.point.x, corner.point.x) - m_nStartX;
    pBand->bottom = std::min(y1, y2);
    pBand->top = std::max(y1, y2);
    return true;
}

void CStaffLine::CollectMeasuresInRect(CScoreSelection* pSelection, CDrawContext* pContext)
{
    ChunkGraphicEntry band;
    if (!SelectionBand(pSelection, pContext, &band))
        return;
    long long left = 0;
    for (CMeasure* pMeasure : m_measures) {
        const int width = MeasureWidth(pMeasure);
        ChunkGraphicEntry box;
        box.left = ClampToInt(left);
        box.right = ClampToInt(left + width);
        box.bottom = kMeasureBoxBottom;
        box.top = kMeasureBoxTop;
        if (box.Intersects(band.left, band.bottom, band.right, band.top))
            pSelection->AddMeasure(pMeasure);
        left += width;
    }
}

void CStaffLine::CollectItemsInRect(CScoreSelection* pSelection, CDrawContext* pContext, int nMode, int nTool,
                                    int nFlags)
{
    ChunkGraphicEntry band;
    if (m_pPools == nullptr || !SelectionBand(pSelection, pContext, &band))
        return;
    for (int index : m_chunkEntries) {
        ChunkGraphicEntry& entry = m_pPools->entries[index];
        if (entry.MatchesFilter(nMode, nTool, nFlags) && entry.Intersects(band.left, band.bottom, band.right, band.top))
            pSelection->AddDrawnItem(&entry);
    }
}

// Takes the first handle less than 4 pixels away in both directions, not the nearest: an offset of
// 3 matches, one of 4 does not.
CDrawnItem* CStaffLine::FindHandleNear(int nPixelX, int nPixelY)
{
    for (int index : m_handles) {
        CDrawnItem* pHandle = GetHandle(index);
        if (pHandle != nullptr && std::abs(pHandle->pixelX - nPixelX) < 4 && std::abs(pHandle->pixelY - nPixelY) < 4)
            return pHandle;
    }
    return nullptr;
}

CDrawnItem* CStaffLine::FindHandle(unsigned nObjectId, unsigned nKind, unsigned nNumber)
{
    for (int index : m_handles) {
        CDrawnItem* pHandle = GetHandle(index);
        if (pHandle != nullptr && pHandle->GetAnchor() == std::make_tuple(nObjectId, nKind, nNumber))
            return pHandle;
    }
    return nullptr;
}

CDrawnItem* CStaffLine::FindHandleAt(unsigned nKind, unsigned nNumber)
{
    for (int index : m_handles) {
        CDrawnItem* pHandle = GetHandle(index);
        if (pHandle != nullptr && pHandle->handleKind == nKind && pHandle->handleNumber == nNumber)
            return pHandle;
    }
    return nullptr;
}

CVerticalEventChunk* CStaffLine::GetFirstVerticalEvent() const
{
    for (const CMeasure* pMeasure : m_measures) {
        if (CMeasureChunk* pEvent = pMeasure->FindFirstChunk(TAG_VERTICAL_EVENT))
            return static_cast<CVerticalEventChunk*>(pEvent);
    }
    return nullptr;
}

// Finds the next chunk with the tag strictly after pAfter, or the first on the line when pAfter is
// null. Measures before the one that holds pAfter are passed over, and a pAfter that is not on
// this line gives null.
CChunk* CStaffLine::FindChunk(const CChunk* pAfter, unsigned nTag) const
{
    bool bSearching = pAfter == nullptr;
    for (const CMeasure* pMeasure : m_measures) {
        if (!bSearching) {
            const auto& chunks = pMeasure->GetChunks();
            if (std::find(chunks.begin(), chunks.end(), pAfter) == chunks.end())
                continue;
            bSearching = true;
            if (CMeasureChunk* pNext = pMeasure->FindNextChunk(pAfter, nTag))
                return pNext;
            // Nothing follows in the measure of pAfter, so the search goes on with the first match
            // in the next measure.
            continue;
        }
        if (CMeasureChunk* pFirst = pMeasure->FindFirstChunk(nTag))
            return pFirst;
    }
    return nullptr;
}

int CStaffLine::IndexOfLyricEntry(const CChunk* pChunk) const
{
    for (int index : m_lyricEntries) {
        const ChunkGraphicEntry* pEntry = GetEntry(index);
        if (pEntry != nullptr && pEntry->chunk == pChunk)
            return index;
    }
    return -1;
}

bool CStaffLine::IsSpecial() const
{
    return m_pStaff != nullptr && m_pStaff->IsOssiaStaff();
}

// The position of the staff among those of its system manager, while GetStaffNumber returns the
// index kept by the staff itself. The 0 for a missing staff looks the same as that of a first one.
int CStaffLine::GetStaffIndex() const
{
    const CSystemManager* pManager = m_pStaff != nullptr ? m_pStaff->GetSystemManager() : nullptr;
    return pManager != nullptr ? pManager->IndexOfStaff(m_pStaff) : 0;
}

int CStaffLine::GetStaffNumber() const
{
    return m_pStaff != nullptr ? m_pStaff->GetIndex() : 0;
}

int CStaffLine::GetOssiaAt(int x) const
{
    for (const OssiaRange& range : m_ossiaRanges) {
        if (range.start <= x && x <= range.end)
            return range.value;
    }
    return 0;
}

// The greatest count of any measure, so that one measure with an extra verse makes room for it
// along the whole line; 0 without measures.
int CStaffLine::GetLyricLineCount() const
{
    int count = 0;
    for (const CMeasure* pMeasure : m_measures)
        count = std::max(count, pMeasure->GetLyricLineCount());
    return count;
}

bool CStaffLine::HasLyricLines() const
{
    return GetLyricLineCount() > 0;
}

// The first measure decides the lyric height for the line, as it does for the distances in
// AddMeasure.
int CStaffLine::GetLyricValue() const
{
    return m_measures.empty() ? CMeasure::kDefaultLyricsPos : m_measures.front()->GetLyricsPos();
}

// ------------------------------------------------------------ edits

void CStaffLine::SetDistanceAbove(CTransaction* pTransaction, int nValue)
{
    // The value goes to each measure because AddMeasure takes the distance from whichever one
    // comes first on a line. The line's own copy stays as it was until its measures are collected
    // again.
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_SPACE_ABOVE, nValue);
}

void CStaffLine::SetDistanceBelow(CTransaction* pTransaction, int nValue)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_SPACE_BELOW, nValue);
}

void CStaffLine::SetStaffSpace(CTransaction* pTransaction, int nValue)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetParamUndoable(pTransaction, CMeasure::PARAM_STAFF_SPACE, nValue);
}

void CStaffLine::InsertLyricLine(CTransaction* pTransaction, int nLine)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->InsertLyricLineUndoable(pTransaction, nLine);
}

void CStaffLine::DeleteLyricLine(CTransaction* pTransaction, int nLine)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->DeleteLyricLineUndoable(pTransaction, nLine);
}

bool CStaffLine::IsLyricLineEmpty(int nLine) const
{
    // A line without measures counts as empty too, as all_of is true for an empty range.
    return std::all_of(m_measures.begin(), m_measures.end(),
                       [nLine](const CMeasure* pMeasure) { return pMeasure->IsLyricLineEmpty(nLine); });
}

void CStaffLine::ShiftPitches(CTransaction* pTransaction, int nSteps, int nStaffChange)
{
    for (CMeasure* pMeasure : m_measures)
        pMeasure->TransposeSelectedUndoable(pTransaction, nSteps, nStaffChange);
}

// Moves the texts measure by measure, matching them by index, so both lines must have the same
// number of measures. A null target, this line itself or a different count leaves the texts where
// they are.
void CStaffLine::CopyTextsTo(CTransaction* pTransaction, CStaffLine* pOther)
{
    if (pOther == nullptr || pOther == this || pOther->m_measures.size() != m_measures.size())
        return;
    for (size_t i = 0; i < m_measures.size(); ++i) {
        if (m_measures[i] != nullptr)
            m_measures[i]->MoveTextsToUndoable(pTransaction, pOther->m_measures[i]);
    }
}

namespace {

int OssiaKindOf(const CStaffLine* pLine)
{
    return pLine != nullptr && pLine->m_pStaff != nullptr ? pLine->m_pStaff->GetOssiaKind() : CStaff::KIND_NORMAL;
}

// Empties the measures of this one line; the same staff keeps its contents on the other lines.
void ClearAndHide(CTransaction* pTransaction, const CStaffLine* pLine)
{
    for (CMeasure* pMeasure : pLine->m_measures) {
        if (pMeasure != nullptr)
            pMeasure->DeleteContentsUndoable(pTransaction, true);
    }
}

} // namespace

// Empties this line's measures and keeps what should outlive them, in one undo step. The order is
// essential: the texts move to another line and the carry-over runs while the measures still hold
// their contents, then the line is cleared, and only then are the voices normalized to the new
// state.
void CStaffLine::DeleteStaff(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_DELETE_STAFF);
    // Without a layout, or if the line is not in it, the index is -1. The search for an heir and
    // the ossia lines is then skipped, which is also what keeps lineAt from using a null layout.
    const int index = m_pLayout != nullptr ? m_pLayout->IndexOfLine(this) : -1;
    const auto lineAt = [&](int i) { return m_pLayout->GetLine(i); };
    if (index >= 0) {
        const int count = m_pLayout->GetLineCount();
        // The texts stay on the page: the first regular line below takes
        // them, or on the layout's last line the nearest regular one above.
        CStaffLine* pHeir = nullptr;
        if (index + 1 < count) {
            // With this line at 1, an ossia line at 2 and a regular one at 3, the texts go to 3.
            // If no regular line follows there is no heir, and CopyTextsTo leaves the texts to be
            // deleted with the rest.
            for (int i = index + 1; i < count && pHeir == nullptr; ++i) {
                if (OssiaKindOf(lineAt(i)) == CStaff::KIND_NORMAL)
                    pHeir = lineAt(i);
            }
        } else {
            for (int i = index - 1; i >= 0 && pHeir == nullptr; --i) {
                if (OssiaKindOf(lineAt(i)) == CStaff::KIND_NORMAL)
                    pHeir = lineAt(i);
            }
        }
        CopyTextsTo(pTransaction, pHeir);
        // The ossia staves of this staff have nothing left to stand by.
        for (int i = index - 1; i >= 0 && OssiaKindOf(lineAt(i)) == CStaff::KIND_OSSIA_ABOVE; --i)
            ClearAndHide(pTransaction, lineAt(i));
        // Follows the unbroken run of ossia lines directly below and stops at the first line of
        // another kind, so ossia staves belonging to a different staff are not touched. The loop
        // before it does the same upward.
        for (int i = index + 1; i < count && OssiaKindOf(lineAt(i)) == CStaff::KIND_OSSIA_BELOW; ++i)
            ClearAndHide(pTransaction, lineAt(i));
    }
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->CarryOverUndoable(pTransaction, pMeasure->GetNextMeasureOfStaff());
    }
    ClearAndHide(pTransaction, this);
    // Hidden measures change which voices the staves use from the start.
    CSystemManager* pManager = m_pStaff != nullptr ? m_pStaff->GetSystemManager() : nullptr;
    if (CSystem* pFirst = pManager != nullptr ? pManager->GetFirstSystem() : nullptr) {
        // Covers every staff at the first system, not just the one being cleared.
        for (int i = 0; i < pManager->GetStaffCount(); ++i) {
            if (CMeasure* pMeasure = pFirst->GetMeasure(i))
                pMeasure->NormalizeVoicesUndoable(pTransaction, false, false);
        }
    }
    pTransaction->End();
}

// Deletes the voice from this line's first measure to its last one; a null end stands for "to the
// end" when bToEnd is set.
void CStaffLine::RemoveVoiceUndoable(CTransaction* pTransaction, int nVoice, bool bToEnd)
{
    if (m_pStaff == nullptr || m_measures.empty())
        return;
    m_pStaff->DeleteVoiceInRangeUndoable(pTransaction, m_measures.front(), bToEnd ? nullptr : m_measures.back(),
                                         nVoice);
}

// Sets the velocities under a line the user has drawn. Returns whether any note was changed. Two
// ends at the same x are refused, as the slope would divide by zero.
bool CStaffLine::ApplyVelocityLine(CTransaction* pTransaction, int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || m_pPools == nullptr)
        return false;
    if (!m_bVelocityBuilt)
        BuildVelocityPoints();
    const int xa = std::min(x1, x2);
    const int xb = std::max(x1, x2);
    // The ends are sorted by x and each y goes with its own x, so a line drawn from right to left
    // gives the same result. The selector bits are masked off to leave plain positions on the
    // scale.
    const int ya = (x1 < x2 ? y1 : y2) & ~FINE_SELECTOR_MASK;
    const int yb = (x1 < x2 ? y2 : y1) & ~FINE_SELECTOR_MASK;
    bool bChanged = false;
    for (int index : m_velocityPoints) {
        const OverlayPoint& point = m_pPools->velocityPoints[index];
        const long long px = (long long)point.left + 2;
        if (px < xa || px > xb || point.chunk == nullptr)
            continue;
        // Straight interpolation at the centre of the strip: on a line from x 100 to 300, a point
        // at 150 gets the start height plus a quarter of the difference.
        const double y = double(ya) + double(yb - ya) * double(px - xa) / double(xb - xa);
        const int velocity = PositionToVelocity(int(std::clamp(y, double(OVERLAY_BOTTOM), double(OVERLAY_TOP))));
        auto* pEvent = static_cast<CVerticalEventChunk*>(point.chunk);
        // An event whose average already matches is left alone, uneven notes included. Otherwise
        // all its notes are set to the same velocity, so differences within a chord are lost.
        if (velocity == AverageVelocity(pEvent))
            continue;
        StaffLineForEachNote(pEvent, [&](CNoteChunk* pNote) { pNote->SetVelocityUndoable(pTransaction, velocity); });
        bChanged = true;
    }
    return bChanged;
}

void CStaffLine::MoveHandles(CTransaction* pTransaction, int dx, int dy, unsigned nKind, unsigned nNumber)
{
    // Runs over a copy because dragging may change the line's handle list. A handle given back in
    // the meantime no longer has a pool and is passed over.
    for (int index : std::vector<int>(m_handles)) {
        CDrawnItem* pHandle = GetHandle(index);
        if (pHandle != nullptr && pHandle->pool != nullptr && pHandle->handleKind == nKind &&
            pHandle->handleNumber == nNumber && pHandle->IsObjectSelected())
            pHandle->DragBy(dx, dy, pTransaction);
    }
}

} // namespace qv
