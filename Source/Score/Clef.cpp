#include "Score/Clef.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/OpClef.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

constexpr WORD kFirstVersionWithTuning = 585;
// The trailing field of a clef record that has one: the octaves of its
// figure, written by a two-octave clef.
constexpr BYTE kTwoOctaveFigure = 2;
// A clef on a line the stored table has none for (13 to 16) stores the
// table's clef of its sign, which is what readers without it show, and its
// own type in the trailing field.
int StoredTypeOf(int nType)
{
    switch (nType) {
    case CClefChunk::TYPE_F_LINE_3:
    case CClefChunk::TYPE_F_LINE_5:
        return CClefChunk::TYPE_BASS;
    case CClefChunk::TYPE_G_LINE_1:
        return CClefChunk::TYPE_TREBLE;
    case CClefChunk::TYPE_C_LINE_5:
        return 5; // the tenor clef
    default:
        return CClefChunk::BaseType(nType);
    }
}
// The most strings a tablature staff can have: the stored count is one byte.
constexpr int kMaxStrings = 255;

// Inserts the measure in the list ordered by system index, before the first
// entry of a greater index, once. (A measure is kept even when another of
// its index is there: every measure that points to the clef must be told
// when the clef goes.)
void InsertBySystemIndex(std::vector<CMeasure*>* pList, CMeasure* pMeasure)
{
    // Measures mostly join in staff order (a whole staff is refreshed
    // measure by measure when a file opens): the place is sought from the
    // back, so that a clef governing hundreds of measures costs no more per
    // measure than one governing a few.
    // The list being in order, a measure listed already stands among those of
    // its own index just before the place (searching the whole list for it
    // made that cost grow with the staff too).
    const int index = pMeasure->GetSystemIndex();
    auto place = pList->end();
    while (place != pList->begin() && (*(place - 1))->GetSystemIndex() > index)
        --place;
    for (auto same = place; same != pList->begin() && (*(same - 1))->GetSystemIndex() == index; --same) {
        if (*(same - 1) == pMeasure)
            return;
    }
    pList->insert(place, pMeasure);
}

// Paste option bytes that decide whether clefs go along.
constexpr int kPasteInsertBars = 1;
constexpr int kPasteAtBarline = 3;
constexpr int kPasteClefs = 4;

// Per type 1..16: middle C, glyph, glyph position, tool.
struct ClefTypeRow {
    int middleC, glyph, glyphPosition, tool;
};
constexpr ClefTypeRow kClefTypes[] = {
    {32766, 1, 32770, ID_TOOL_TREBLE_CLEF}, {32778, 2, 32774, ID_TOOL_BASS_CLEF},
    {32770, 4, 32770, ID_TOOL_MEZZOSOPRANO_CLEF}, {32772, 4, 32772, ID_TOOL_ALTO_CLEF},
    {32774, 4, 32774, ID_TOOL_TENOR_CLEF}, {32759, 6, 32770, ID_TOOL_TREBLE_CLEF_8VA},
    {32773, 7, 32770, ID_TOOL_TREBLE_CLEF_8VB}, {32771, 8, 32774, ID_TOOL_BASS_CLEF_8VA},
    {32785, 9, 32774, ID_TOOL_BASS_CLEF_8VB}, {0, 10, 32772, ID_TOOL_PERCUSSION_CLEF},
         {0, 11, 32774, ID_TOOL_TREBLE_CLEF},     {32768, 4, 32768, ID_TOOL_SOPRANO_CLEF},
    // The clefs no tool inserts are picked up by the nearest tool's.
    {32776, 2, 32772, ID_TOOL_BASS_CLEF}, {32780, 2, 32776, ID_TOOL_BASS_CLEF},
    {32764, 1, 32768, ID_TOOL_TREBLE_CLEF}, {32776, 4, 32776, ID_TOOL_TENOR_CLEF},
};

// A type outside the table reads as a treble clef; a two-octave clef as
// its octave clef.
const ClefTypeRow& ClefRow(int nType)
{
    return CClefChunk::IsKnownType(nType) ? kClefTypes[CClefChunk::BaseType(nType) - 1] : kClefTypes[0];
}

} // namespace

std::array<int, 7> ClefKeySignaturePositions(int nClefType, bool bFlats)
{
    // Offsets from the bottom line, sharps then flats, by row of clefs.
    static constexpr int kRows[][2][7] = {
        {{8, 5, 9, 6, 3, 7, 4}, {4, 7, 3, 6, 2, 5, 1}},  // G clefs
        {{6, 3, 7, 4, 1, 5, 2}, {2, 5, 1, 4, 0, 3, -1}}, // F clefs
        {{5, 2, 6, 3, 7, 4, 8}, {8, 4, 7, 3, 6, 2, 5}},  // C clef on line 2
        {{7, 4, 8, 5, 9, 6, 3}, {3, 6, 2, 5, 1, 4, 0}},  // alto
        {{2, 6, 3, 7, 4, 8, 5}, {5, 8, 4, 7, 3, 6, 2}},  // tenor
        {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},  // percussion, tablature
        {{3, 0, 4, 1, 5, 2, 6}, {6, 2, 5, 1, 4, 0, 3}},  // C clef on line 1
        {{4, 1, 5, 2, 6, 3, 0}, {7, 3, 6, 2, 5, 1, 4}},  // middle C on the top line
    };
    // The sub-bass clef reads as a treble clef two octaves down, the French
    // violin clef as a bass clef two octaves up.
    static constexpr int kRowOfType[] = {0, 1, 2, 3, 4, 0, 0, 1, 1, 5, 5, 6, 7, 0, 1, 7};
    const int row = CClefChunk::IsKnownType(nClefType) ? kRowOfType[CClefChunk::BaseType(nClefType) - 1] : 0;
    std::array<int, 7> positions{};
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = 32768 + kRows[row][bFlats ? 1 : 0][i];
    return positions;
}

int DefaultTabStringPitch(int nLineCount, int nString)
{
    static constexpr int kGuitar[] = {52, 57, 62, 67, 71, 76};
    if (nString < 0 || nString >= int(std::size(kGuitar)))
        return 0;
    return nLineCount == 6 ? kGuitar[nString] : kGuitar[nString] - 12;
}

CClefChunk::CClefChunk(DWORD nId)
    : CMeasureChunk(TAG_CLEF, nId)
{
}

CClefChunk::~CClefChunk()
{
    ReleaseUsers();
}

void CClefChunk::ReleaseUsers()
{
    // The lists are emptied before their measures and events let go: each
    // would otherwise search the whole list for its entry, which made
    // closing a long staff quadratic.
    std::vector<CMeasure*> starts;
    starts.swap(m_startMeasures);
    for (CMeasure* pMeasure : starts) {
        if (pMeasure->GetStartClef() == this)
            pMeasure->SetStartClef(nullptr);
    }
    std::vector<CMeasure*> ends;
    ends.swap(m_endMeasures);
    for (CMeasure* pMeasure : ends) {
        if (pMeasure->GetEndClef() == this)
            pMeasure->SetEndClef(nullptr);
    }
    std::vector<CVeBaseChunk*> events;
    events.swap(m_clefEvents);
    for (CVeBaseChunk* pEvent : events) {
        if (pEvent->GetClefPointer() == this)
            pEvent->SetClef(nullptr);
    }
}

void CClefChunk::Read(CRozReader* pReader)
{
    CMeasureChunk::Read(pReader);
    BYTE type = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&type, 1);
    pReader->ReadRaw(&hidden, 1);
    // A stored type outside the table is damaged, the types that only
    // the trailing field gives too.
    m_nType = type <= TYPE_C_LINE_1 ? type : 0;
    m_bHidden = hidden != 0;
    m_tabStringPitches.clear();
    if (pReader->GetVersion() >= kFirstVersionWithTuning) {
        BYTE count = 0;
        pReader->ReadRaw(&count, 1);
        m_tabStringPitches.resize(size_t(pReader->FitCount(count, 1)));
        for (int& pitch : m_tabStringPitches) {
            BYTE value = 0;
            pReader->ReadRaw(&value, 1);
            pitch = value;
        }
        BYTE figure = 0;
        if (pReader->InRecord())
            pReader->ReadRaw(&figure, 1);
        if (figure == kTwoOctaveFigure && OctaveChange(m_nType) != 0)
            m_nType |= TWO_OCTAVES;
        else if (figure > TYPE_C_LINE_1 && IsKnownType(figure) && StoredTypeOf(figure) == m_nType)
            m_nType = figure;
    }
}

bool CClefChunk::DropIfIncomplete(CTransaction*)
{
    if (IsKnownType(m_nType))
        return false;
    LOG(WARNING) << "Clef " << m_nId << " of type " << m_nType << " dropped as damaged";
    if (m_pMeasure == nullptr || !RemoveFromMeasure(m_pMeasure, true, nullptr))
        delete this;
    return true;
}

bool CClefChunk::CommitSelection()
{
    const bool bPending = m_bPendingSelected != 0;
    m_bSelected = 1;
    return bPending;
}

void CClefChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    constexpr int kSystemStartCopy = 0x1;
    if ((pEntry->entryFlags & kSystemStartCopy) != 0)
        return;
    const int index = TakeHandle(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(pEntry->anchor, 0x800400, 2, this, HANDLE_MOVE_X);
    pIndices->push_back(index);
}

bool CClefChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    if (m_nType == TYPE_PERCUSSION || m_nType == TYPE_TABLATURE)
        return false;
    const bool bClefTool
        = (nTool >= ID_TOOL_TREBLE_CLEF && nTool <= ID_TOOL_BASS_CLEF_8VB) || nTool == ID_TOOL_SOPRANO_CLEF;
    return (nOption & 1) != 0 || ((nMode & 0x10) != 0 && bClefTool)
        || ((nMode & 0x40) != 0 && (nTool == 0 || bClefTool)) || (nMode & 0x100) != 0
        || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

bool CClefChunk::SetPositionUndoable(CTransaction* pTransaction, int x)
{
    if (x <= 0 && m_nX != 0)
        x = 1;
    return CMeasureChunk::SetPositionUndoable(pTransaction, x);
}

bool CClefChunk::AdjustPosition(int x, int* pProposed, int)
{
    if (m_pMeasure == nullptr || x == m_nX)
        return true;
    const int unit = m_pMeasure->GetSpacingUnit();
    const int margin = unit + unit / 4;
    if (x > m_nX) {
        if (const CMeasureChunk* pEvent = m_pMeasure->FindNextEvent(this); pEvent != nullptr
            && pEvent->GetPosition() - margin < x) {
            *pProposed = pEvent->GetPosition() - margin;
            return false;
        }
        if (const CMeasureChunk* pClef = m_pMeasure->FindNextChunk(this, TAG_CLEF); pClef != nullptr
            && pClef->GetPosition() - margin < x) {
            *pProposed = pClef->GetPosition() - margin;
            return false;
        }
        return true;
    }
    if (const CMeasureChunk* pEvent = m_pMeasure->FindPrevEvent(this); pEvent != nullptr
        && pEvent->GetPosition() + margin > x) {
        *pProposed = pEvent->GetPosition() + margin;
        return false;
    }
    if (const CMeasureChunk* pClef = m_pMeasure->FindPrevChunk(this, TAG_CLEF); pClef != nullptr
        && pClef->GetPosition() + margin > x) {
        *pProposed = pClef->GetPosition() + margin;
        return false;
    }
    return true;
}

void CClefChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                    const BYTE* pOptions, int nOffsetX)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    // A paste that merges with or replaces bars, or that lands inside a
    // measure, leaves clefs out unless they were asked for.
    if (pOptions != nullptr && pOptions[kPasteClefs] == 0
        && (pOptions[kPasteAtBarline] == 0 || pOptions[kPasteInsertBars] == 0))
        return;
    long long x = (long long)nOffsetX + m_nX;
    while (x > MEASURE_X_END) {
        pTarget = pTarget->GetNextMeasureOfStaff();
        if (pTarget == nullptr)
            return;
        x -= MEASURE_X_END;
    }
    const DWORD id = pTransaction->NewObjectId();
    CClefChunk* pCopy = pTransaction->InsertClef(pTarget, int(x), id);
    if (pCopy == nullptr)
        return;
    if (pMap != nullptr)
        pMap->Associate(m_nId, pCopy);
    pCopy->SetTypeUndoable(pTransaction, m_nType);
    for (int string = 0; string < int(m_tabStringPitches.size()); ++string)
        pCopy->SetTabStringPitchUndoable(pTransaction, string, m_tabStringPitches[size_t(string)]);
}

void CClefChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    const BYTE type = BYTE(StoredTypeOf(m_nType));
    const BYTE hidden = m_bHidden ? 1 : 0;
    const BYTE count = BYTE(std::min<size_t>(m_tabStringPitches.size(), kMaxStrings));
    pWriter->WriteRaw(&type, 1);
    pWriter->WriteRaw(&hidden, 1);
    pWriter->WriteRaw(&count, 1);
    for (size_t i = 0; i < count; ++i) {
        const BYTE pitch = BYTE(m_tabStringPitches[i]);
        pWriter->WriteRaw(&pitch, 1);
    }
    if ((m_nType & TWO_OCTAVES) != 0) {
        pWriter->WriteRaw(&kTwoOctaveFigure, 1);
    } else if (m_nType > TYPE_C_LINE_1) {
        const BYTE own = BYTE(m_nType);
        pWriter->WriteRaw(&own, 1);
    }
}

int CClefChunk::GetToolId(CDrawnItem*)
{
    return ClefRow(m_nType).tool;
}

int CClefChunk::GetGlyph() const
{
    return ClefRow(m_nType).glyph;
}

int CClefChunk::GetGlyphPosition() const
{
    return ClefRow(m_nType).glyphPosition;
}

bool CClefChunk::SetType(int nType)
{
    if (!IsKnownType(nType))
        return false;
    m_nType = nType;
    return true;
}

bool CClefChunk::SetMeasure(CMeasure* pMeasure)
{
    ReleaseUsers();
    return CMeasureChunk::SetMeasure(pMeasure);
}

CClefChunk::InkRange CClefChunk::GetInk(bool bSmall) const
{
    // Measured on the printed glyphs, five-line staff, rounded outward to
    // the next position: the G clef's loop reaches 1.8 spaces over the top
    // line and its tail 1.5 under the bottom line; the F clef stays inside
    // the staff; a C clef reaches two spaces either side of its line; the
    // octave figures stand over or under the glyph.
    InkRange ink{0x7FFF, 0x8009};
    switch (m_nType) {
    case TYPE_TREBLE:
    case TYPE_TREBLE_8_BELOW:
        ink = {0x7FFD, 0x800C};
        break;
    case TYPE_TREBLE_15_BELOW:
        ink = {0x7FFA, 0x800C};
        break;
    case TYPE_TREBLE_8_ABOVE:
        ink = {0x7FFD, 0x800E};
        break;
    case TYPE_TREBLE_15_ABOVE:
        ink = {0x7FFD, 0x8010};
        break;
    case TYPE_BASS:
        ink = {0x8001, 0x8009};
        break;
    case TYPE_BASS_8_ABOVE:
    case TYPE_BASS_15_ABOVE:
        ink = {0x8001, 0x800B};
        break;
    case TYPE_BASS_8_BELOW:
    case TYPE_BASS_15_BELOW:
        ink = {0x7FFF, 0x8009};
        break;
    case TYPE_G_LINE_1:
        // As the treble clef's, a line lower.
        ink = {0x7FFB, 0x800A};
        break;
    case TYPE_F_LINE_3:
    case TYPE_F_LINE_5:
        // As the bass clef's, a line lower or higher.
        ink = {GetGlyphPosition() - 5, GetGlyphPosition() + 3};
        break;
    case TYPE_PERCUSSION:
        ink = {0x8001, 0x8007};
        break;
    case TYPE_TABLATURE:
        break;
    default:
        // The C clefs, centred on their line.
        ink = {GetGlyphPosition() - 4, std::max(GetGlyphPosition() + 4, 0x8009)};
        ink.bottom = std::min(ink.bottom, 0x7FFF);
        break;
    }
    // A clef inside the line is drawn small, at three quarters.
    if (bSmall) {
        ink.bottom = 0x8004 - (0x8004 - ink.bottom) * 3 / 4;
        ink.top = 0x8004 + (ink.top - 0x8004) * 3 / 4;
    }
    return ink;
}

int CClefChunk::GetInkTopPosition(const ChunkGraphicEntry& entry) const
{
    constexpr int kSystemStartCopy = 0x1;
    return GetInk((entry.entryFlags & kSystemStartCopy) == 0).top;
}

void CClefChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices, int nFlags)
{
    constexpr int kSystemStartCopy = 0x1;
    constexpr int kFirstOfSystem = 0x2;
    int x = nOriginX;
    if ((nFlags & kSystemStartCopy) == 0) {
        // The system-start copy stands where a clef at the very start would.
        if ((nFlags & kFirstOfSystem) != 0 && m_nX == 0)
            return;
        x += GetX();
    }
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    // Drawn small inside the line (see Draw).
    const bool bSmall = (nFlags & kSystemStartCopy) == 0;
    const int width = bSmall ? nStaffSpace * 7 / 4 : nStaffSpace * 7 / 2;
    // The entry holds the ink, so that the staves' distances and the marks
    // over and under the staff keep clear of it.
    const InkRange ink = GetInk(bSmall);
    ChunkGraphicEntry& entry = (*pPool)[index];
    entry.Set(this, x, int(PITCH_WORD_OWN_STAFF | DWORD(ink.bottom)) * 256, x + width,
              int(PITCH_WORD_OWN_STAFF | DWORD(ink.top)) * 256, x);
    entry.entryFlags |= nFlags;
    pIndices->push_back(index);
}

int CClefChunk::GetTabStringPitch(int nString) const
{
    if (nString >= 0 && nString < int(m_tabStringPitches.size()))
        return m_tabStringPitches[size_t(nString)];
    const int lineCount = m_pMeasure != nullptr ? m_pMeasure->GetLineCount() : CMeasure::kDefaultLineCount;
    return DefaultTabStringPitch(lineCount, nString);
}

void CClefChunk::SetTabStringPitch(int nString, int nPitch)
{
    if (nString < 0 || nString >= kMaxStrings)
        return;
    // Strings below it that were never stored keep sounding their default.
    for (int string = int(m_tabStringPitches.size()); string < nString; ++string)
        m_tabStringPitches.push_back(GetTabStringPitch(string));
    if (nString >= int(m_tabStringPitches.size()))
        m_tabStringPitches.resize(size_t(nString) + 1);
    m_tabStringPitches[size_t(nString)] = nPitch;
}

bool CClefChunk::SetTypeUndoable(CTransaction* pTransaction, int nType)
{
    if (!IsKnownType(nType))
        return false;
    if (pTransaction != nullptr && pTransaction->HasHistory())
        return pTransaction->Execute(new COpClefChg(this, nType));
    return COpClefChg::ApplyTo(this, nType);
}

void CClefChunk::SetTabStringPitchUndoable(CTransaction* pTransaction, int nString, int nPitch)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpClefTabStringPitch(this, nString, nPitch));
    else
        SetTabStringPitch(nString, nPitch);
}

bool CClefChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return COpClefDel::ApplyTo(this);
    pTransaction->Begin(IDS_UNDO_DELETE_CLEF);
    bool bDeleted = false;
    if (pTransaction->HasHistory()) {
        pTransaction->Execute(new COpClefChg(this, TYPE_TREBLE));
        SetHiddenUndoable(pTransaction, false);
        for (int string = 0; string < int(m_tabStringPitches.size()); ++string)
            pTransaction->Execute(new COpClefTabStringPitch(this, string, m_tabStringPitches[size_t(string)]));
        bDeleted = pTransaction->Execute(new COpClefDel(this));
    } else {
        bDeleted = COpClefDel::ApplyTo(this);
    }
    pTransaction->End();
    return bDeleted;
}

int CClefChunk::GetWidth(int nStaffSpace, bool bSmall) const
{
    return bSmall ? nStaffSpace * 7 / 4 : nStaffSpace * 7 / 2;
}

void CClefChunk::AddStartMeasure(CMeasure* pMeasure)
{
    InsertBySystemIndex(&m_startMeasures, pMeasure);
}

void CClefChunk::RemoveStartMeasure(CMeasure* pMeasure)
{
    std::erase(m_startMeasures, pMeasure);
}

void CClefChunk::AddEndMeasure(CMeasure* pMeasure)
{
    InsertBySystemIndex(&m_endMeasures, pMeasure);
}

void CClefChunk::RemoveEndMeasure(CMeasure* pMeasure)
{
    std::erase(m_endMeasures, pMeasure);
}

void CClefChunk::AddEvent(CVeBaseChunk* pEvent)
{
    m_clefEvents.push_back(pEvent);
}

void CClefChunk::RemoveEvent(CVeBaseChunk* pEvent)
{
    std::erase(m_clefEvents, pEvent);
}

int CClefChunk::OctaveChange(int nType)
{
    const int octaves = (nType & TWO_OCTAVES) != 0 ? 2 : 1;
    switch (BaseType(nType)) {
    case TYPE_TREBLE_8_ABOVE:
    case TYPE_BASS_8_ABOVE:
        return octaves;
    case TYPE_TREBLE_8_BELOW:
    case TYPE_BASS_8_BELOW:
        return -octaves;
    default:
        return 0;
    }
}

int CClefChunk::GetMiddleCPosition() const
{
    // The table's octave clefs place middle C an octave off their plain
    // clef's; two octaves take it a further octave along.
    const int middleC = ClefRow(m_nType).middleC;
    if ((m_nType & TWO_OCTAVES) == 0)
        return middleC;
    return middleC - 7 * (OctaveChange(m_nType) > 0 ? 1 : -1);
}

int CClefChunk::DiatonicFromStaffPosition(int nPosition) const
{
    return nPosition - GetMiddleCPosition() + 35;
}

int CClefChunk::StaffPositionFromDiatonic(int nStep, int nOctave) const
{
    return GetMiddleCPosition() + nStep % 7 + 7 * nOctave - 35;
}

} // namespace qv
