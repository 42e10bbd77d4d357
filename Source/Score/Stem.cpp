#include "Score/Stem.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Beam.h"
#include "Score/DynamicsSpanner.h"
#include "Score/LongChunk.h"
#include "Score/Ottava.h"
#include "Score/Trill.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Tremolo.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The first version that stores the side of a chord's beam hooks.
constexpr int kHookRightVersion = 519;
const DWORD TAG_BEAM = MakeTag("bea-");
// Graphic entries of the articulations above and below a chord.
constexpr int kEntryArticulationsAbove = CHORD_ITEM_ARTICULATIONS_ABOVE;
constexpr int kEntryArticulationsBelow = CHORD_ITEM_ARTICULATIONS_BELOW;
constexpr int kEmptyColumnMin = 0x7FFFFFFF;
// The longest stem either way: across every position a note can stand at.
constexpr int kLongestStem = int((PITCH_WORD_POSITION_MASK | PITCH_WORD_STAFF_MASK) * 256);

// A height above a pitch by a stem length, which a damaged file can make as
// long as an int holds: worked out wide and kept within an int. (Below a
// pitch, whose height is never negative, the sum cannot overflow.)
int OffsetHeight(int nHeight, int nOffset)
{
    return int(std::clamp<long long>((long long)nHeight + nOffset, INT_MIN, INT_MAX));
}

// The column of a staff: above, own, below.
int StaffColumn(DWORD nWord)
{
    switch (PitchWordStaff(nWord)) {
    case PITCH_WORD_STAFF_ABOVE:
        return 0;
    case PITCH_WORD_STAFF_BELOW:
        return 2;
    default:
        return 1;
    }
}

void WriteIdRow(CRozWriter* pWriter, const std::vector<DWORD>& ids)
{
    const WORD count = WORD(std::min<size_t>(ids.size(), 0xFFFF));
    pWriter->WriteRaw(&count, 2);
    for (size_t i = 0; i < count; ++i)
        pWriter->WriteRaw(&ids[i], 4);
}

} // namespace

CStemChunk::CStemChunk(DWORD nId, int nDurationCode, int nDots)
    : CDurationChunk(TAG_CHORD, nId, nDurationCode, nDots)
    , m_nStemHeight(HasStem(nDurationCode) ? kDefaultStemHeight : 0)
{
    m_articulations.Init();
    m_noteColumns.fill(0);
    std::fill(m_noteColumns.begin() + 3, m_noteColumns.begin() + 6, kEmptyColumnMin);
    std::fill(m_noteColumns.begin() + 9, m_noteColumns.end(), kEmptyColumnMin);
}

CStemChunk::~CStemChunk()
{
    if (auto* pBeam = dynamic_cast<CBeamChunkData*>(m_pBeam))
        pBeam->RemoveStem(this);
    const std::vector<CSlurChunkData*> slurs = m_slurs;
    for (CSlurChunkData* pSlur : slurs)
        RemoveSlur(pSlur);
    const std::vector<CDynamicCommonChunkData*> dynamics = m_dynamics;
    for (CDynamicCommonChunkData* pDynamics : dynamics)
        RemoveDynamics(pDynamics);
    // The tremolo lets go of the chord without laying itself out again: the
    // measures around may be going too.
    if (auto* pTremolo = dynamic_cast<CLongTremoloChunkData*>(m_pTremolo))
        pTremolo->ReleaseStem(this);
    const std::vector<CAll8ChunkData*> ottavas = m_ottavas;
    for (CAll8ChunkData* pOttava : ottavas)
        RemoveOttava(pOttava);
    const std::vector<CTrillChunkData*> trills = m_trills;
    for (CTrillChunkData* pTrill : trills)
        RemoveTrill(pTrill);
    std::vector<CNoteChunk*> notes;
    notes.swap(m_notes);
    for (CNoteChunk* pNote : notes) {
        pNote->SetStem(nullptr);
        delete pNote;
    }
}

// ------------------------------------------------------------------ record

void CStemChunk::PrepareLinkIds()
{
    CDurationChunk::PrepareLinkIds();
}

void CStemChunk::Read(CRozReader* pReader)
{
    CDurationChunk::Read(pReader);
    m_articulations.Read(pReader);
    pReader->ReadRaw(&m_nStemHeight, 4);
    // The chord's extents add the stem to its outer note's position (times
    // 256): a longer stem than any note can reach leaves the range of an int.
    const int nHeight = std::clamp(m_nStemHeight, -kLongestStem, kLongestStem);
    if (nHeight != m_nStemHeight) {
        LOG(WARNING) << "Chord " << m_nId << ": stem height " << m_nStemHeight << " out of range, read as " << nHeight;
        m_nStemHeight = nHeight;
    }
    if (pReader->GetVersion() >= kHookRightVersion) {
        // The byte's high half holds the break of the beam lines before
        // the chord (0 in files from before breaks were kept).
        BYTE hook = 1;
        pReader->ReadRaw(&hook, 1);
        m_nHookRight = hook & 0x0F;
        m_nBeamBreak = hook >> 4;
    }
    pReader->ReadIdVector(m_linkIds[kLinkRowNotes]);
    pReader->ReadIdVector(m_linkIds[kLinkRowSpanners]);
    ReadLongaMark(pReader);
    m_articulations.ReadFurther(pReader);
}

void CStemChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CDurationChunk::WriteBody(pWriter, bSelectionOnly);
    m_articulations.Write(pWriter);
    pWriter->WriteRaw(&m_nStemHeight, 4);
    const BYTE hook = BYTE((m_nHookRight & 0x0F) | ((m_nBeamBreak & 0x0F) << 4));
    pWriter->WriteRaw(&hook, 1);
    std::vector<DWORD> ids;
    for (const CNoteChunk* pNote : m_notes)
        ids.push_back(pNote->GetId());
    WriteIdRow(pWriter, ids);
    ids.clear();
    for (const CLongChunkData* pSpanner : {m_pBeam, m_pTremolo}) {
        if (pSpanner != nullptr)
            ids.push_back(pSpanner->GetId());
    }
    WriteIdRow(pWriter, ids);
    WriteLongaMark(pWriter);
    // A double whole note's reader takes the byte after the id rows for the
    // longa's mark: a breve with further marks writes that it is none first.
    if (m_nDurationCode == 1 && m_articulations.HasFurther()) {
        const BYTE notLonga = 0;
        pWriter->WriteRaw(&notLonga, 1);
    }
    m_articulations.WriteFurther(pWriter);
}

void CStemChunk::WriteChildren(CRozWriter* pWriter, bool bSelectionOnly)
{
    for (CNoteChunk* pNote : m_notes)
        pNote->Write(pWriter, bSelectionOnly);
}

void CStemChunk::Link(CScoreObject* pObject)
{
    const DWORD tag = pObject->GetTag();
    if (tag == TAG_NOTE && IsLinkId(kLinkRowNotes, pObject->GetId())) {
        // Notes alone are made with the tag.
        auto* pNote = static_cast<CNoteChunk*>(pObject);
        // A note has one chord: a damaged file that lists it twice cannot
        // give it a second owner.
        if (pNote->GetStem() != nullptr)
            return;
        JoinNote(pNote);
        SortNotes();
    } else if (tag == TAG_BEAM) {
        // The beam binds its chords itself (CBeamChunkData::Link): a chord
        // naming a beam that does not list it would keep a stale pointer.
    } else if (tag == TAG_LONG_TREMOLO) {
        // The tremolo binds its chords itself (CLongTremoloChunkData::Link):
        // a chord naming a tremolo that does not name it would keep a
        // pointer the tremolo never clears.
    } else {
        CDurationChunk::Link(pObject);
    }
}

void CStemChunk::AfterLoad()
{
    CDurationChunk::AfterLoad();
    RecalcNotes();
}

void CStemChunk::CollectObjects(CScoreObjectList* pList)
{
    for (CNoteChunk* pNote : m_notes)
        pNote->CollectObjects(pList);
    pList->push_back(this);
}

bool CStemChunk::IsValid() const
{
    return !m_notes.empty();
}

CChunk* CStemChunk::FindChildById(DWORD nId)
{
    for (CNoteChunk* pNote : m_notes) {
        if (pNote->GetId() == nId)
            return pNote;
    }
    return nullptr;
}

void CStemChunk::SetBeamedStemEnd(int y)
{
    // A chord with notes on two staves and its beam between them: its stem
    // runs from head to head and the beam crosses it. It ends at its outer
    // head the way it points, and keeps pointing that way.
    const long long bottom = (long long)m_nBottomPitch * 256;
    const long long top = (long long)m_nTopPitch * 256;
    if (StaffColumn(DWORD(m_nTopPitch)) != StaffColumn(DWORD(m_nBottomPitch)) && y > bottom && y < top) {
        m_nBeamedStemEnd = m_nStemHeight > 0 ? 1 : -1;
        RecalcExtents();
        return;
    }
    m_nBeamedStemEnd = y - (IsStemDown() ? m_nBottomPitch : m_nTopPitch) * 256;
    RecalcExtents();
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(m_pBeam);
    if (pBeam == nullptr || pBeam->IsStemDown() == IsStemDown())
        return;
    int g = m_nDurationCode <= 4 ? -188 : 375 * m_nDurationCode - 1688;
    if (GetGraceKind() != GRACE_NONE)
        g /= 2;
    m_nBeamedStemEnd += IsStemDown() ? -g : g;
    RecalcExtents();
}

void CStemChunk::AddSlur(CSlurChunkData* pSlur)
{
    if (pSlur == nullptr || std::find(m_slurs.begin(), m_slurs.end(), pSlur) != m_slurs.end())
        return;
    m_slurs.push_back(pSlur);
    pSlur->AddStem(this);
}

void CStemChunk::RemoveSlur(CSlurChunkData* pSlur)
{
    if (std::find(m_slurs.begin(), m_slurs.end(), pSlur) == m_slurs.end())
        return;
    std::erase(m_slurs, pSlur);
    pSlur->RemoveStem(this);
}

void CStemChunk::AddDynamics(CDynamicCommonChunkData* pDynamics)
{
    if (pDynamics == nullptr || std::find(m_dynamics.begin(), m_dynamics.end(), pDynamics) != m_dynamics.end())
        return;
    m_dynamics.push_back(pDynamics);
    pDynamics->AddChord(this);
}

void CStemChunk::RemoveDynamics(CDynamicCommonChunkData* pDynamics)
{
    if (std::find(m_dynamics.begin(), m_dynamics.end(), pDynamics) == m_dynamics.end())
        return;
    std::erase(m_dynamics, pDynamics);
    pDynamics->RemoveChord(this);
}

// --------------------------------------------------------------- selection

void CStemChunk::SetPendingSelected()
{
    CDurationChunk::SetPendingSelected();
    for (CNoteChunk* pNote : m_notes)
        pNote->SetPendingSelected();
}

void CStemChunk::ClearPendingSelected()
{
    CDurationChunk::ClearPendingSelected();
    for (CNoteChunk* pNote : m_notes)
        pNote->ClearPendingSelected();
}

void CStemChunk::SetSelected(bool bSelected)
{
    CDurationChunk::SetSelected(bSelected);
    for (CNoteChunk* pNote : m_notes)
        pNote->SetSelected(bSelected);
}

void CStemChunk::ClearMarkedDeep()
{
    ClearMarked();
    for (CNoteChunk* pNote : m_notes)
        pNote->ClearMarked();
}

namespace {

// The palette tool of the chord's sforzato byte (1 "sf", 2 "sfz"), 0 for none.
int SforzatoTool(int nByte)
{
    return nByte == 1 ? ID_TOOL_SFORZATO : nByte == 2 ? ID_TOOL_SFORZANDO : 0;
}

} // namespace

int CStemChunk::GetToolId(CDrawnItem* pItem)
{
    // Marks in the order the palette reports them: staccato, tenuto,
    // accent, soft accent, mordent, inverted mordent, turn.
    static constexpr std::pair<int, int> kMarkTools[] = {
        {ArticulationSet::STACCATO, ID_TOOL_STACCATO}, {ArticulationSet::TENUTO, ID_TOOL_TENUTO},
                 {ArticulationSet::ACCENT, ID_TOOL_ACCENT},
        {ArticulationSet::SOFT_ACCENT, ID_TOOL_SOFT_ACCENT}, {ArticulationSet::MORDENT, ID_TOOL_MORDENT},
        {ArticulationSet::INVERTED_MORDENT, ID_TOOL_INVERTED_MORDENT}, {ArticulationSet::TURN, ID_TOOL_TURN},
    };
    const int flags = pItem != nullptr ? int(pItem->flags) : 0;
    if ((flags & kEntryArticulationsAbove) != 0) {
        for (const auto& [mark, tool] : kMarkTools) {
            if (m_articulations[mark] < 0)
                return tool;
        }
        if (BYTE(m_articulations[ArticulationSet::BOWING]) == 255)
            return ID_TOOL_DOWN_BOW;
        if (BYTE(m_articulations[ArticulationSet::BOWING]) == 254)
            return ID_TOOL_UP_BOW;
        if (m_nFermata < 0)
            return ID_TOOL_FERMATA;
        return SforzatoTool(m_articulations[ArticulationSet::SFORZATO]);
    }
    if ((flags & kEntryArticulationsBelow) != 0) {
        for (const auto& [mark, tool] : kMarkTools) {
            if (m_articulations[mark] > 0)
                return tool;
        }
        if (m_nFermata > 0)
            return ID_TOOL_FERMATA;
        // The sforzato stands under the chord, the last of its marks there.
        return SforzatoTool(m_articulations[ArticulationSet::SFORZATO]);
    }
    // "Note 2/1" ... "Note 1/128"; the quarter note is the default tool.
    if (m_nDurationCode < 1 || m_nDurationCode > 9)
        return ID_TOOL_DEFAULT_DURATION;
    return ID_TOOL_NOTE_BREVE + m_nDurationCode - 1;
}

BYTE CStemChunk::GetGraceKind() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetGraceKind() : BYTE(GRACE_NONE);
}

// ------------------------------------------------------------------- notes

void CStemChunk::JoinNote(CNoteChunk* pNote)
{
    if (std::find(m_notes.begin(), m_notes.end(), pNote) != m_notes.end())
        return;
    pNote->SetStem(this);
    m_notes.push_back(pNote);
}

void CStemChunk::SortNotes()
{
    // Notes of one pitch word (a head and its altered neighbour on one
    // line) stand in the order of their ids: kept in the order they came,
    // a note given back by undo (made afresh, then given its word) came
    // after its equals wherever it had stood, and so did a note whose own
    // word undo gave back.
    std::sort(m_notes.begin(), m_notes.end(), [](const CNoteChunk* a, const CNoteChunk* b) {
        return a->GetPitchWord() != b->GetPitchWord() ? a->GetPitchWord() < b->GetPitchWord() : a->GetId() < b->GetId();
    });
    // The extents keep the place and the staff of the outer notes, not a
    // damaged word's stray bits: stems and beams work in pitch words x 256.
    constexpr DWORD kExtentBits = PITCH_WORD_POSITION_MASK | PITCH_WORD_STAFF_MASK;
    if (!m_notes.empty()) {
        m_nBottomPitch = int(m_notes.front()->GetPitchWord() & kExtentBits);
        m_nTopPitch = int(m_notes.back()->GetPitchWord() & kExtentBits);
    }
}

bool CStemChunk::AddNote(CChunk* pChunk)
{
    if (pChunk == nullptr || pChunk->GetTag() != TAG_NOTE)
        return false;
    auto* pNote = static_cast<CNoteChunk*>(pChunk);
    // A note moves: its former chord lets it go first.
    if (pNote->GetStem() != nullptr && pNote->GetStem() != this)
        pNote->GetStem()->RemoveNote(pNote);
    JoinNote(pNote);
    NotesChanged();
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->RefreshArpeggio();
    return true;
}

void CStemChunk::RemoveNote(CChunk* pChunk)
{
    if (pChunk == nullptr || pChunk->GetTag() != TAG_NOTE)
        return;
    auto* pNote = static_cast<CNoteChunk*>(pChunk);
    const auto end = std::remove(m_notes.begin(), m_notes.end(), pNote);
    if (end == m_notes.end())
        return;
    m_notes.erase(end, m_notes.end());
    if (pNote->GetStem() == this)
        pNote->SetStem(nullptr);
    NotesChanged();
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->RefreshArpeggio();
}

CNoteChunk* CStemChunk::CreateNote(DWORD nId)
{
    auto* pNote = new CNoteChunk(nId, 0, ACCIDENTAL_NONE);
    AddNote(pNote);
    return pNote;
}

void CStemChunk::NotesChanged()
{
    SortNotes();
    RecalcExtents();
    RefreshLayout();
}

void CStemChunk::RefreshLayout()
{
    if (m_pBeam != nullptr)
        m_pBeam->Recalc();
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->RefreshContexts();
}

void CStemChunk::RecalcNotes()
{
    SortNotes();
    RecalcExtents();
}

CChunk* CStemChunk::GetFirstNote() const
{
    return m_notes.empty() ? nullptr : m_notes.front();
}

CChunk* CStemChunk::GetLastNote() const
{
    return m_notes.empty() ? nullptr : m_notes.back();
}

CChunk* CStemChunk::GetNextNote(const CChunk* pNote) const
{
    if (pNote == nullptr)
        return GetFirstNote();
    const int index = IndexOfNote(pNote);
    return index >= 0 && size_t(index) + 1 < m_notes.size() ? m_notes[size_t(index) + 1] : nullptr;
}

CNoteChunk* CStemChunk::FindNoteByPitch(DWORD nPitchWord) const
{
    const auto found = std::find_if(m_notes.begin(), m_notes.end(),
                                    [nPitchWord](const CNoteChunk* p) { return p->GetPitchWord() == nPitchWord; });
    return found != m_notes.end() ? *found : nullptr;
}

CNoteChunk* CStemChunk::FindNoteBySoundingPitch(int nPitch) const
{
    const auto found = std::find_if(m_notes.begin(), m_notes.end(),
                                    [nPitch](const CNoteChunk* p) { return p->GetCachedSoundingPitch() == nPitch; });
    return found != m_notes.end() ? *found : nullptr;
}

CNoteChunk* CStemChunk::GetNoteAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_notes.size() ? m_notes[size_t(nIndex)] : nullptr;
}

int CStemChunk::IndexOfNote(const CChunk* pNote) const
{
    const auto found = std::find(m_notes.begin(), m_notes.end(), pNote);
    return found != m_notes.end() ? int(found - m_notes.begin()) : -1;
}

void CStemChunk::CacheSoundingPitches()
{
    for (CNoteChunk* pNote : m_notes)
        pNote->RefreshSoundingPitch();
}

// -------------------------------------------------------------- parameters

int CStemChunk::GetParam(int nIndex) const
{
    switch (nIndex) {
    case PARAM_HOOK_RIGHT:
        return m_nHookRight;
    case PARAM_BEAM_BREAK:
        return m_nBeamBreak;
    case PARAM_ARTICULATION_10:
        return m_articulations[ArticulationSet::AMOUNT_10];
    case PARAM_ARTICULATION_11:
        return m_articulations[ArticulationSet::AMOUNT_11];
    case PARAM_ARTICULATION_12:
        return m_articulations[ArticulationSet::AMOUNT_12];
    default:
        return CDurationChunk::GetParam(nIndex);
    }
}

void CStemChunk::SetParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case PARAM_HOOK_RIGHT:
        m_nHookRight = nValue;
        break;
    case PARAM_BEAM_BREAK:
        // A chord has at most five beam lines.
        m_nBeamBreak = std::clamp(nValue, 0, 5);
        break;
    case PARAM_ARTICULATION_10:
        m_articulations[ArticulationSet::AMOUNT_10] = static_cast<signed char>(nValue & 0xFF);
        break;
    case PARAM_ARTICULATION_11:
        m_articulations[ArticulationSet::AMOUNT_11] = static_cast<signed char>(nValue & 0xFF);
        break;
    case PARAM_ARTICULATION_12:
        m_articulations[ArticulationSet::AMOUNT_12] = static_cast<signed char>(nValue & 0xFF);
        break;
    default:
        CDurationChunk::SetParam(nIndex, nValue);
        break;
    }
}

// ----------------------------------------------------------- stem geometry

bool CStemChunk::IsStemDown() const
{
    return !HasStem(m_nDurationCode) || GetEffectiveStemLength() <= 0;
}

int CStemChunk::GetStemHeight() const
{
    return HasStem(m_nDurationCode) ? m_nStemHeight : 0;
}

int CStemChunk::GetEffectiveStemLength() const
{
    if (!HasStem(m_nDurationCode))
        return 0;
    if (m_pBeam != nullptr && m_nBeamedStemEnd != kNoBeamedStemEnd)
        return m_nBeamedStemEnd;
    // Tremolo strokes through a flagged stem stand clear of its flags.
    if (GetGraceKind() == GRACE_NONE) {
        const int room =
            CDrawContext::TremoloFlagRoom(m_nDurationCode - 4, m_articulations[ArticulationSet::TREMOLO_STROKES]);
        if (room != 0)
            return OffsetHeight(m_nStemHeight, m_nStemHeight > 0 ? room : -room);
    }
    return m_nStemHeight;
}

int CStemChunk::GetStemTip() const
{
    return OffsetHeight((IsStemDown() ? m_nBottomPitch : m_nTopPitch) * 256, GetStemHeight());
}

void CStemChunk::SetStemHeight(int nHeight)
{
    m_nStemHeight = nHeight;
    RecalcExtents();
}

int CStemChunk::GetTopExtent(bool bRaw) const
{
    const int top = m_nTopPitch * 256;
    if (bRaw)
        return GetStemHeight() > 0 ? OffsetHeight(top, GetStemHeight()) : top;
    return !IsStemDown() && HasStem(m_nDurationCode) ? OffsetHeight(top, GetEffectiveStemLength()) : top;
}

int CStemChunk::GetBottomExtent(bool bRaw) const
{
    const int bottom = m_nBottomPitch * 256;
    if (bRaw)
        return GetStemHeight() <= 0 ? bottom + GetStemHeight() : bottom;
    return IsStemDown() && HasStem(m_nDurationCode) ? bottom + GetEffectiveStemLength() : bottom;
}

void CStemChunk::RecalcExtents()
{
    m_bHasShiftedNotes = false;
    for (int side = 0; side < 2; ++side) {
        std::fill_n(m_noteColumns.begin() + side * 6, 3, 0);
        std::fill_n(m_noteColumns.begin() + side * 6 + 3, 3, kEmptyColumnMin);
    }
    const bool bDown = IsStemDown();
    DWORD previous = 0;
    bool bPreviousShifted = false;
    const auto place = [&](CNoteChunk* pNote) {
        const DWORD word = pNote->GetPitchWord();
        const long long distance = (long long)word - (long long)previous;
        const bool bShifted = !bPreviousShifted && distance >= -1 && distance <= 1;
        // Stem up: heads left of the stem, a second's upper head right;
        // stem down the other way round.
        const bool bLeft = bDown ? bShifted : !bShifted;
        pNote->SetLeftOfStem(bLeft);
        m_bHasShiftedNotes = m_bHasShiftedNotes || bShifted;
        const int stored = int(PitchWordPosition(word));
        const size_t base = bLeft ? 0 : 6;
        const size_t column = size_t(StaffColumn(word));
        m_noteColumns[base + column] = std::max(m_noteColumns[base + column], stored);
        m_noteColumns[base + 3 + column] = std::min(m_noteColumns[base + 3 + column], stored);
        previous = word;
        bPreviousShifted = bShifted;
    };
    if (bDown)
        std::for_each(m_notes.rbegin(), m_notes.rend(), place);
    else
        std::for_each(m_notes.begin(), m_notes.end(), place);
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->ArrangeVoices();
}

int CStemChunk::GetAccidentalWidth() const
{
    int width = 0;
    for (const CNoteChunk* pNote : m_notes) {
        if (pNote->GetAccidental() == ACCIDENTAL_NONE)
            continue;
        int above = 0;
        int below = 0;
        int accidental = 0;
        pNote->GetAccidentalExtents(&above, &below, &accidental);
        width = std::max(width, accidental - pNote->GetAccidentalColumn());
    }
    return width;
}

bool CStemChunk::UsesLeftSide() const
{
    return m_noteColumns[0] != 0 || m_noteColumns[1] != 0 || m_noteColumns[2] != 0;
}

bool CStemChunk::UsesRightSide() const
{
    return m_noteColumns[6] != 0 || m_noteColumns[7] != 0 || m_noteColumns[8] != 0
           || (m_nDurationCode > 4 && m_pBeam == nullptr);
}

int CStemChunk::GetRightExtent() const
{
    const bool bLeft = UsesLeftSide();
    const bool bRight = UsesRightSide();
    return m_nXOffset + (bLeft && bRight ? 8 : (bLeft || bRight ? 4 : 0));
}

int CStemChunk::GetStemX(int nStaffSpace) const
{
    if (m_pVerticalEvent == nullptr)
        return 0;
    if (nStaffSpace == -1) {
        // The staff space of the line the measure is laid out on: in page
        // units, as the event's x is (the spacing unit is a fraction of the
        // measure's width, which put the stem far right of its heads).
        const CMeasure* pMeasure = GetMeasure();
        nStaffSpace = pMeasure != nullptr ? pMeasure->GetLineStaffSpace() : 0;
    }
    const int head = HeadWidth(nStaffSpace);
    return m_pVerticalEvent->GetX() + (UsesLeftSide() ? head : 0) + head * m_nXOffset / 4;
}

int CStemChunk::GetHeadsEdgeX(bool bRight) const
{
    const CMeasure* pMeasure = GetMeasure();
    const int space = pMeasure != nullptr ? pMeasure->GetLineStaffSpace() : 0;
    int head = HeadWidth(space);
    int stem = GetStemX(-1);
    if (m_nDurationCode <= 2 && GetGraceKind() == GRACE_NONE) {
        // A whole head is half as wide again as a black one and reaches a
        // quarter space over the stem's place (GlyphWholeHead).
        head = head * 3 / 2;
        stem += UsesLeftSide() ? space / 4 : -space / 4;
    }
    if (bRight)
        return UsesRightSide() ? stem + head : stem;
    return UsesLeftSide() ? stem - head : stem;
}

int CStemChunk::HeadWidth(int nStaffSpace) const
{
    return GetGraceKind() != GRACE_NONE ? nStaffSpace * 9 / 16 : nStaffSpace * 9 / 8;
}

int CStemChunk::GetFlagLow() const
{
    if (m_nDurationCode < 5)
        return 0;
    if (IsStemDown())
        return GetBottomExtent(false);
    return GetTopExtent(false) - 256 * ((m_nDurationCode - 5) / 2) - 1536;
}

int CStemChunk::GetFlagHigh() const
{
    if (m_nDurationCode < 5)
        return 0;
    if (!IsStemDown())
        return GetTopExtent(false);
    return GetBottomExtent(false) + 256 * ((m_nDurationCode - 5) / 2) + 1536;
}

bool CStemChunk::SharesNotesWith(const CStemChunk* pOther) const
{
    if (pOther == nullptr || pOther->m_notes.empty() || m_notes.empty() || IsStemDown() == pOther->IsStemDown())
        return false;
    // Each chord starts at its lowest note that is not above the other's top.
    const auto start = [](const CStemChunk* pChord, const CStemChunk* pAgainst) {
        const auto& notes = pChord->m_notes;
        return std::find_if(notes.begin(), notes.end(), [pAgainst](const CNoteChunk* pNote) {
            return int(pNote->GetPitchWord()) <= pAgainst->GetStemTopPitch();
        });
    };
    auto mine = start(this, pOther);
    auto theirs = start(pOther, this);
    if (mine == m_notes.end() || theirs == pOther->m_notes.end())
        return false;
    for (; mine != m_notes.end() && theirs != pOther->m_notes.end(); ++mine, ++theirs) {
        if (!(*mine)->CanShareHeadWith(*theirs))
            return false;
    }
    return true;
}

int CStemChunk::GetOttavaShift() const
{
    int shift = 0;
    for (const CAll8ChunkData* pOttava : m_ottavas)
        shift += pOttava->GetShift();
    return shift;
}

void CStemChunk::AddOttava(CAll8ChunkData* pOttava)
{
    m_ottavas.push_back(pOttava);
    pOttava->AddStem(this);
    CacheSoundingPitches();
}

void CStemChunk::RemoveOttava(CAll8ChunkData* pOttava)
{
    if (std::erase(m_ottavas, pOttava) == 0)
        return;
    pOttava->RemoveStem(this);
    CacheSoundingPitches();
}

void CStemChunk::AddTrill(CTrillChunkData* pTrill)
{
    m_trills.push_back(pTrill);
    pTrill->AddStem(this);
}

void CStemChunk::RemoveTrill(CTrillChunkData* pTrill)
{
    if (std::erase(m_trills, pTrill) != 0)
        pTrill->RemoveStem(this);
}

bool CStemChunk::IsTremoloLeader() const
{
    // A tremolo is bounded by its chords, not by the spanner's start and end.
    const auto* pTremolo = dynamic_cast<const CLongTremoloChunkData*>(m_pTremolo);
    return pTremolo != nullptr && pTremolo->GetFirstStem() == this;
}

CStemChunk* CStemChunk::GetTremoloPartner() const
{
    const auto* pTremolo = dynamic_cast<const CLongTremoloChunkData*>(m_pTremolo);
    if (pTremolo == nullptr)
        return nullptr;
    CStemChunk* pOther = pTremolo->GetFirstStem() == this ? pTremolo->GetSecondStem() : pTremolo->GetFirstStem();
    return pOther != this ? pOther : nullptr;
}

bool CStemChunk::IsOnStaffAbove() const
{
    return !m_notes.empty() && PitchWordStaff(m_notes.front()->GetPitchWord()) == PITCH_WORD_STAFF_ABOVE;
}

bool CStemChunk::IsOnStaffBelow() const
{
    return !m_notes.empty() && PitchWordStaff(m_notes.back()->GetPitchWord()) == PITCH_WORD_STAFF_BELOW;
}

int CStemChunk::GetStaffSelector() const
{
    const DWORD top = PitchWordStaff(DWORD(m_nTopPitch));
    if (top != PITCH_WORD_OWN_STAFF)
        return int(top);
    const DWORD bottom = PitchWordStaff(DWORD(m_nBottomPitch));
    return int(bottom) + (bottom == PITCH_WORD_OWN_STAFF ? 1 : 0);
}

MarkStack CStemChunk::GetMarkStack() const
{
    const int length = GetEffectiveStemLength();
    const bool bUp = length > 0;
    const int above = m_nTopPitch + 3 + (bUp ? length / 256 : 0);
    const int below = m_nBottomPitch - 3 - (bUp ? 0 : -length / 256);
    return MarkStack::Build(above, below, reinterpret_cast<const BYTE*>(m_articulations.bytes.data()), m_nFermata,
                            m_articulations.further.data());
}

int CStemChunk::GetMarkX(int nStemX, int nStaffSpace) const
{
    return GetEffectiveStemLength() > 0 ? nStemX - nStaffSpace * 9 / 16 : nStemX + nStaffSpace * 9 / 16;
}

void CStemChunk::Place(CGraphicEntryPool* pPool, int nEventEntry, int nStaffSpace, int nOriginX,
                       std::vector<int>* pIndices, int)
{
    if (m_pVerticalEvent == nullptr)
        return;
    const int head = HeadWidth(nStaffSpace);
    const bool bLeft = UsesLeftSide();
    const bool bRight = UsesRightSide();
    const int stem = nOriginX + GetStemX(nStaffSpace);
    const int left = bLeft ? stem - head : stem;
    const int right = bRight ? stem + head : stem;
    const int top = GetTopExtent(false);
    const int bottom = GetBottomExtent(false);
    const size_t first = pIndices->size();
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, left, bottom, right, top, stem);
    pIndices->push_back(index);
    // The heads and their accidentals beside the stem.
    for (CNoteChunk* pNote : m_notes)
        pNote->PlaceHead(pPool, nStaffSpace, stem, pIndices);
    // The marks' entries hold the ink the drawing prints, so that the line
    // can keep other marks clear of it; a mark's tool is asked of the side
    // it stands on.
    const MarkStack stack = GetMarkStack();
    const int markX = GetMarkX(stem, nStaffSpace);
    for (const bool bAbove : {true, false}) {
        int low = 0;
        int high = 0;
        if (!stack.InkRange(bAbove, &low, &high))
            continue;
        const int index = TakeGraphicEntry(pPool);
        if (index < 0)
            break;
        const int half = std::max(head / 2, stack.HalfWidth(bAbove) * nStaffSpace / 512);
        (*pPool)[index].Set(this, markX - half, low, markX + half, high, stem);
        (*pPool)[index].entryFlags |= bAbove ? kEntryArticulationsAbove : kEntryArticulationsBelow;
        pIndices->push_back(index);
    }
    // The lines into the heads and away from them, each side an entry of
    // its own so that it can be picked and deleted apart from the chord: a
    // space and a half long, a space up or down from the top head, a
    // quarter space clear of the heads and dots (as the drawing puts them).
    using Further = ArticulationSet::Further;
    const auto& further = m_articulations.further;
    const int gap = nStaffSpace / 4;
    const int length = nStaffSpace * 3 / 2;
    const int y = m_nTopPitch * 256;
    const int after = right + GetDotRoom(nStaffSpace) + gap;
    const struct {
        int flag;
        bool bUp;
        bool bDown;
        int from;
    } sides[] = {{CHORD_ITEM_LINES_BEFORE, further[Further::PLOP] != 0, further[Further::SCOOP] != 0, left - gap - length},
                 {CHORD_ITEM_LINES_AFTER, further[Further::DOIT] != 0, further[Further::FALLOFF] != 0, after}};
    for (const auto& side : sides) {
        if (!side.bUp && !side.bDown)
            continue;
        const int index = TakeGraphicEntry(pPool);
        if (index < 0)
            break;
        (*pPool)[index].Set(this, side.from, side.bDown ? y - 512 : y, side.from + length, side.bUp ? y + 512 : y, stem);
        (*pPool)[index].entryFlags |= side.flag;
        pIndices->push_back(index);
    }
    GrowEventEntry(pPool, nEventEntry, *pIndices, first);
}

// ---------------------------------------------------------------- editing

void CStemChunk::SetArticulationRecord(const ArticulationSet& set)
{
    m_articulations = set;
    RefreshLayout();
}

void CStemChunk::SetArticulationsUndoable(CTransaction* pTransaction, const ArticulationSet& set)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpStemArticulationChg(this, set));
}

void CStemChunk::SetHeightUndoable(CTransaction* pTransaction, int nHeight)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        COpStemHeight::ApplyTo(this, nHeight);
        return;
    }
    pTransaction->Execute(new COpStemHeight(this, nHeight));
}

bool CStemChunk::DeleteUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_DELETE_NOTE);
    const bool bHistory = pTransaction->HasHistory();
    if (bHistory) {
        // Undo creates a fresh chord first; these atoms' inverses then give
        // it back its values.
        ArticulationSet fresh;
        fresh.Init();
        pTransaction->Execute(new COpStemArticulationChg(this, fresh));
        pTransaction->Execute(new COpStemHeight(this, m_nStemHeight));
        SetDotsUndoable(pTransaction, 0, false);
        SetLayerUndoable(pTransaction, 0);
        SetFermataUndoable(pTransaction, 0);
        SetParamByIdUndoable(pTransaction, PARAM_FERMATA_VALUE, 50);
        SetHiddenUndoable(pTransaction, false);
    }
    // Each deletion takes the note out of the list; one that cannot be
    // deleted would otherwise be met again.
    while (!m_notes.empty()) {
        CNoteChunk* pNote = m_notes.front();
        if (!pNote->DeleteUndoable(pTransaction) && !m_notes.empty() && m_notes.front() == pNote)
            break;
    }
    LeaveBeamUndoable(pTransaction);
    if (m_pTremolo != nullptr)
        m_pTremolo->DeleteUndoable(pTransaction, 0);
    bool bDone = true;
    if (bHistory)
        bDone = pTransaction->Execute(new COpStemDel(this));
    else
        Detach(true);
    pTransaction->End();
    return bDone;
}

bool CStemChunk::DeleteUndoable(CTransaction* pTransaction, const CDrawnItem* pItem)
{
    const unsigned flags = pItem != nullptr ? pItem->flags : 0;
    const bool bBefore = (flags & CHORD_ITEM_LINES_BEFORE) != 0;
    if ((bBefore || (flags & CHORD_ITEM_LINES_AFTER) != 0) && pTransaction != nullptr) {
        // The lines of the side go; the chord and its other marks stay.
        using Further = ArticulationSet::Further;
        ArticulationSet set = m_articulations;
        for (const int nLine : bBefore ? std::array{Further::SCOOP, Further::PLOP}
                                       : std::array{Further::DOIT, Further::FALLOFF})
            set.further[size_t(nLine)] = 0;
        pTransaction->Begin(IDS_UNDO_DELETE_ARTICULATION);
        pTransaction->Execute(new COpStemArticulationChg(this, set));
        pTransaction->End();
        return true;
    }
    const bool bAbove = (flags & kEntryArticulationsAbove) != 0;
    if ((!bAbove && (flags & kEntryArticulationsBelow) == 0) || pTransaction == nullptr)
        return DeleteUndoable(pTransaction);
    pTransaction->Begin(IDS_UNDO_DELETE_ARTICULATION);
    if (bAbove ? m_nFermata < 0 : m_nFermata > 0)
        SetFermataUndoable(pTransaction, 0);
    ArticulationSet set = m_articulations;
    if (bAbove)
        set.ClearAbove();
    else
        set.ClearBelow();
    pTransaction->Execute(new COpStemArticulationChg(this, set));
    pTransaction->End();
    return true;
}

CDurationChunk* CStemChunk::GetTiedChord(int nDirection) const
{
    const int side = nDirection == 0 ? 0 : 1;
    CDurationChunk* pFound = nullptr;
    for (const CNoteChunk* pNote : m_notes) {
        if (pNote->GetTie(side) == nullptr)
            continue;
        const CNoteChunk* pOther = side == 0 ? pNote->GetTiedPrevNote() : pNote->GetTiedNextNote();
        if (pOther == nullptr || pOther->GetStem() == nullptr)
            return nullptr;
        if (pFound != nullptr && pFound != pOther->GetStem())
            return nullptr;
        pFound = pOther->GetStem();
    }
    return pFound;
}

void CStemChunk::FlipStemUndoable(CTransaction* pTransaction, bool bForce)
{
    // A beamed chord turns with its whole beam, which the beam does.
    if (bForce || m_pBeam == nullptr)
        SetHeightUndoable(pTransaction, m_nStemHeight == INT_MIN ? INT_MAX : -m_nStemHeight);
}

void CStemChunk::UpdateStemForPitch(CTransaction* pTransaction, DWORD nOldWord, DWORD nNewWord)
{
    constexpr DWORD kMiddleLine = 0x88004;
    if ((nOldWord >= kMiddleLine) == (nNewWord >= kMiddleLine))
        return;
    FlipStemUndoable(pTransaction, false);
    SetLayerUndoable(pTransaction, nNewWord >= kMiddleLine ? m_nVoice : m_nVoice + 4);
}

void CStemChunk::TransposeUndoable(CTransaction* pTransaction, int nSteps, int nStaffShift)
{
    // A tie chain longer than any real one is taken for a damaged cycle.
    constexpr int kMaxTieChain = 4096;
    const std::vector<CNoteChunk*> notes = m_notes;
    bool bAnyLeft = false;
    DWORD lastOld = 0;
    DWORD lastNew = 0;
    for (CNoteChunk* pNote : notes) {
        bool bLeft = false;
        int hops = 0;
        for (const CNoteChunk* pPrev = pNote->GetTiedPrevNote(); pPrev != nullptr && hops < kMaxTieChain;
             pPrev = pPrev->GetTiedPrevNote(), ++hops) {
            if (pPrev->IsPendingSelected()) {
                bLeft = true;
                break;
            }
        }
        if (bLeft) {
            bAnyLeft = true;
            continue;
        }
        const DWORD word = pNote->GetPitchWord();
        const DWORD staff = PitchWordStaff(word);
        const int shift = nStaffShift + (staff == PITCH_WORD_STAFF_ABOVE ? -1 : staff == PITCH_WORD_STAFF_BELOW ? 1 : 0);
        const DWORD bits = shift > 0 ? PITCH_WORD_STAFF_BELOW : shift < 0 ? PITCH_WORD_STAFF_ABOVE : PITCH_WORD_OWN_STAFF;
        const DWORD position = (PitchWordPosition(word) + DWORD(nSteps)) & 0xFFFF;
        lastOld = word;
        lastNew = position | bits;
        pNote->SetPitchWordUndoable(pTransaction, lastNew, false);
    }
    if (!bAnyLeft && !notes.empty())
        UpdateStemForPitch(pTransaction, lastOld, lastNew);
    RefitSlursUndoable(pTransaction);
}

void CStemChunk::ShiftNotesUndoable(CTransaction* pTransaction, int nSteps)
{
    if (m_notes.empty() || nSteps == 0)
        return;
    const std::vector<CNoteChunk*> notes = m_notes;
    DWORD lastOld = 0;
    DWORD lastNew = 0;
    for (CNoteChunk* pNote : notes) {
        lastOld = pNote->GetPitchWord();
        lastNew = ((PitchWordPosition(lastOld) + DWORD(nSteps)) & PITCH_WORD_POSITION_MASK) | PitchWordStaff(lastOld);
        pNote->SetPitchWordUndoable(pTransaction, lastNew, true);
    }
    UpdateStemForPitch(pTransaction, lastOld, lastNew);
    RefitSlursUndoable(pTransaction);
}

void CStemChunk::RefitSlursUndoable(CTransaction* pTransaction)
{
    const std::vector<CSlurChunkData*> slurs = m_slurs;
    for (CSlurChunkData* pSlur : slurs)
        pSlur->FitToNotesUndoable(pTransaction, !IsStemDown());
}

void CStemChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (pPool == nullptr || pEntry == nullptr || m_pBeam != nullptr || m_nDurationCode < 3)
        return;
    const int index = TakeHandle(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(pEntry->anchor, unsigned(GetStemTip()), 0, this, HANDLE_STEM_TIP);
    (*pPool)[index].flags |= HANDLE_LINE_RELATIVE_X;
    pIndices->push_back(index);
}

void CStemChunk::DragTo(CDrawnItem* pItem, int, int y, CTransaction* pTransaction)
{
    if (pItem == nullptr || pItem->handleKind != HANDLE_STEM_TIP)
        return;
    const long long bottom = (long long)m_nBottomPitch * 256;
    const long long top = (long long)m_nTopPitch * 256;
    if (y < bottom)
        SetHeightUndoable(pTransaction, int(y - bottom));
    else if (y > top)
        SetHeightUndoable(pTransaction, int(std::min<long long>(y - top, INT_MAX)));
}

} // namespace qv
