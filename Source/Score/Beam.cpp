#include "Score/Beam.h"

#include "Base/Logging.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/RozStream.h"
#include "Score/ScoreObject.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TabStem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace qv {

namespace {

enum { ROW_STEMS = 2 };
constexpr DWORD kStaffBitsKept = 0xD0FFFFFF;
// A beam clears every note by five steps.
constexpr int kClearance = 5;
// The farthest a stem end goes from the bottom line's word 0.
constexpr double kFarthestStemEnd = double(1 << 30);

// Where a chord's stem is drawn: a head right of its event when its heads
// stand left of the stem. The beam reaches from the first stem so drawn to
// the last one; fitted to the events' x it stopped a head short of the last
// stem of an upward beam, which then read as an unbeamed quarter.
int DrawnStemX(const CDurationChunk* pStem)
{
    const auto* pChord = AsChord(pStem);
    return pChord != nullptr ? pChord->GetStemX(-1) : pStem->GetX(-1);
}

// Chords and tablature chords join beams; rests and anything else a damaged
// file or a paste map offers do not.
CDurationChunk* BeamableStem(CScoreObject* pObject)
{
    if (pObject == nullptr || (pObject->GetTag() != TAG_CHORD && pObject->GetTag() != TAG_TAB_CHORD))
        return nullptr;
    return dynamic_cast<CDurationChunk*>(pObject);
}

DWORD StaffBits(DWORD nWord)
{
    return nWord & PITCH_POS_STAFF_MASK;
}

// (column, place, index in its measure, voice) of the stem's event; all -1
// without one. Two events at one place stand in their measure's order, which
// undo gives back: by place alone the stems kept the order in which edits
// had joined them, and undo of a deleted column joined them in another.
std::tuple<int, int, int, int> StemKey(const CDurationChunk* pStem)
{
    const CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return {-1, -1, -1, -1};
    const std::vector<CMeasureChunk*>& chunks = pMeasure->GetChunks();
    const int index = int(std::find(chunks.begin(), chunks.end(), pEvent) - chunks.begin());
    return {pMeasure->GetSystemIndex(), pEvent->GetPosition(), index, pStem->GetVoice()};
}

// The pitch position of the stem's own end, before the beam bends it.
int OwnStemEnd(const CStemChunk* pStem)
{
    return pStem->GetStemHeight() < 0 ? pStem->GetBottomExtent(true) : pStem->GetTopExtent(true);
}

// The staff a note word names: the staff above, the one below or its own.
DWORD NoteStaff(DWORD nWord)
{
    const DWORD staff = PitchWordStaff(nWord);
    return staff == PITCH_WORD_STAFF_ABOVE || staff == PITCH_WORD_STAFF_BELOW ? staff : PITCH_WORD_OWN_STAFF;
}

// The staff all notes of a stemmed chord stand on; 0 when they stand on two
// or it is no such chord.
DWORD ChordStaff(const CDurationChunk* pStem)
{
    const auto* pChord = AsChord(pStem);
    if (pChord == nullptr || pChord->GetNotes().empty() || pChord->GetDurationCode() <= 2)
        return 0;
    const DWORD staff = NoteStaff(pChord->GetTopPitch());
    return staff == NoteStaff(pChord->GetBottomPitch()) ? staff : 0;
}

// Whether a chord of a beam between its own staff and the other staff
// stands on its own staff: wholly, or with notes on both, when its stem
// runs through the beam from its own staff's notes to the other's.
bool StandsOnOwnStaff(const CDurationChunk* pStem, DWORD nOtherStaff)
{
    return ChordStaff(pStem) != nOtherStaff;
}

// A measure's top and bottom line positions as its staff line draws them
// (a staff of three lines or fewer takes a five-line staff's height).
int TopLinePosition(const CMeasure* pMeasure)
{
    const int lines = pMeasure->GetLineCount();
    return lines <= 3 ? 0x8008 : pMeasure->GetLowestLinePos() + 2 * lines - 2;
}

int BottomLinePosition(const CMeasure* pMeasure)
{
    return pMeasure->GetLineCount() <= 3 ? 0x8000 : pMeasure->GetLowestLinePos();
}

} // namespace

// ========================================================= CBeamChunkData

CBeamChunkData::CBeamChunkData(DWORD nId)
    : CLongChunkData(MakeTag("bea-"), nId)
{
}

CBeamChunkData::~CBeamChunkData()
{
    const std::vector<CDurationChunk*> stems = m_stems;
    for (CDurationChunk* pStem : stems) {
        if (pStem->GetBeam() == this)
            pStem->SetBeam(nullptr);
    }
    m_stems.clear();
}

bool CBeamChunkData::IsSelected() const
{
    return std::count_if(m_stems.begin(), m_stems.end(), [](const CDurationChunk* p) { return p->IsSelected(); }) >= 2;
}

// ------------------------------------------------------------------ record

void CBeamChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    const int count = pReader->FitCount(ReadScalar<WORD>(pReader), 4);
    const CLinkIdRow row = m_linkIds[ROW_STEMS];
    row.assign(size_t(count), 0);
    for (int& id : row)
        id = int(ReadScalar<DWORD>(pReader));
    m_nStartPitch = ReadScalar<DWORD>(pReader);
    m_nEndPitch = ReadScalar<DWORD>(pReader);
}

void CBeamChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    const WORD count = WORD(std::min<size_t>(m_stems.size(), 0xFFFF));
    WriteScalar<WORD>(pWriter, count);
    for (size_t i = 0; i < count; ++i)
        WriteScalar<DWORD>(pWriter, m_stems[i]->GetId());
    WriteScalar<DWORD>(pWriter, m_nStartPitch);
    WriteScalar<DWORD>(pWriter, m_nEndPitch);
}

void CBeamChunkData::Link(CScoreObject* pObject)
{
    CLongChunkData::Link(pObject);
    CDurationChunk* pStem = BeamableStem(pObject);
    if (pStem == nullptr || !IsLinkId(ROW_STEMS, pObject->GetId()))
        return;
    // A chord has one beam: the first beam of the file that names it takes it.
    if (pStem->GetBeam() != nullptr && pStem->GetBeam() != this)
        return;
    if (std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
        m_stems.push_back(pStem);
    // The beam is laid out once the staff recalculates its spanners.
    pStem->SetBeamPointer(this);
}

void CBeamChunkData::AfterLoad()
{
    SortStems();
}

bool CBeamChunkData::DropIfIncomplete(CTransaction*)
{
    if (m_stems.size() > 1)
        return false;
    LOG(WARNING) << "Beam " << m_nId << " with " << m_stems.size() << " stems dropped";
    Remove(nullptr);
    return true;
}

// ------------------------------------------------------------------- stems

void CBeamChunkData::SortStems()
{
    std::stable_sort(m_stems.begin(), m_stems.end(),
                     [](const CDurationChunk* a, const CDurationChunk* b) { return StemKey(a) < StemKey(b); });
}

CDurationChunk* CBeamChunkData::GetNextStem(const CDurationChunk* pStem) const
{
    const auto found = std::find(m_stems.begin(), m_stems.end(), pStem);
    return found == m_stems.end() || found + 1 == m_stems.end() ? nullptr : *(found + 1);
}

CDurationChunk* CBeamChunkData::GetPrevStem(const CDurationChunk* pStem) const
{
    const auto found = std::find(m_stems.begin(), m_stems.end(), pStem);
    return found == m_stems.end() || found == m_stems.begin() ? nullptr : *(found - 1);
}

bool CBeamChunkData::IsGrace() const
{
    return !m_stems.empty() && m_stems.front()->GetGraceKind() != GRACE_NONE;
}

bool CBeamChunkData::IsStemDown() const
{
    return !m_stems.empty() && m_stems.front()->IsStemDown();
}

void CBeamChunkData::AddStem(CDurationChunk* pStem)
{
    if (BeamableStem(pStem) == nullptr)
        return;
    // The stem's SetBeam calls back here when it changes its pointer.
    if (!pStem->SetBeam(this)) {
        if (std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
            m_stems.push_back(pStem);
        Recalc();
    }
}

void CBeamChunkData::RemoveStem(CDurationChunk* pStem)
{
    if (pStem == nullptr)
        return;
    if (pStem->GetBeam() == this)
        pStem->SetBeam(nullptr);
    if (CBeamChunk* pPiece = dynamic_cast<CBeamChunk*>(pStem->GetBeamPiece()))
        pPiece->RemoveStem(pStem);
    std::erase(m_stems, pStem);
    Recalc();
}

bool CBeamChunkData::AssociateChunk(CChunk* pChunk)
{
    CDurationChunk* pStem = BeamableStem(pChunk);
    if (pStem == nullptr)
        return false;
    AddStem(pStem);
    return true;
}

bool CBeamChunkData::DeassociateChunk(CChunk* pChunk)
{
    auto* pStem = dynamic_cast<CDurationChunk*>(pChunk);
    if (pStem == nullptr || std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
        return false;
    RemoveStem(pStem);
    return true;
}

int CBeamChunkData::GetVoice() const
{
    return m_stems.empty() ? -1 : m_stems.front()->GetVoice();
}

bool CBeamChunkData::IsHidden() const
{
    return m_stems.empty() || m_stems.front()->IsHidden();
}

bool CBeamChunkData::IsComplete() const
{
    return !m_stems.empty() || !m_pieces.empty();
}

// ------------------------------------------------------------------ pieces

CLongChunk* CBeamChunkData::NewPiece(DWORD nId)
{
    return new CBeamChunk(nId, this);
}

CMeasure* CBeamChunkData::GetStartMeasure() const
{
    return m_stems.empty() ? nullptr : m_stems.front()->GetMeasure();
}

CMeasure* CBeamChunkData::GetEndMeasure() const
{
    return m_stems.empty() ? nullptr : m_stems.back()->GetMeasure();
}

int CBeamChunkData::GetStartLineX() const
{
    return m_stems.empty() ? 0 : DrawnStemX(m_stems.front());
}

int CBeamChunkData::GetEndLineX() const
{
    return m_stems.empty() ? 0 : DrawnStemX(m_stems.back());
}

CBeamChunk* CBeamChunkData::PieceAt(size_t nIndex) const
{
    return static_cast<CBeamChunk*>(m_pieces[nIndex]);
}

void CBeamChunkData::Recalc()
{
    SortStems();
    RebuildPieces(GetStartMeasure(), GetEndMeasure());
    RedistributeStems();
    AfterChange();
}

void CBeamChunkData::RedistributeStems()
{
    for (size_t i = 0; i < m_pieces.size(); ++i)
        PieceAt(i)->ClearStems();
    size_t piece = 0;
    for (size_t stem = 0; stem < m_stems.size() && piece < m_pieces.size();) {
        if (m_stems[stem]->GetMeasure() == m_pieces[piece]->GetMeasure()) {
            PieceAt(piece)->AddStem(m_stems[stem]);
            ++stem;
        } else {
            ++piece;
        }
    }
}

void CBeamChunkData::AfterChange()
{
    if (m_pieces.empty())
        return;
    // A stem is drawn where its direction puts it (a head right of the event
    // when it points up), and the beam's height at the stem decides that
    // direction: the stems are fitted again while a fit turned one of them
    // (the directions hold after the second fit).
    std::vector<int> places;
    for (int pass = 0; pass < 3; ++pass) {
        places.clear();
        for (const CDurationChunk* pStem : m_stems)
            places.push_back(DrawnStemX(pStem));
        m_nTotalWidth = LayOutPieces(GetStartLineX(), GetEndLineX());
        for (size_t i = 0; i < m_pieces.size(); ++i)
            PieceAt(i)->UpdateStemEnds();
        bool bSettled = true;
        for (size_t i = 0; i < m_stems.size() && bSettled; ++i)
            bSettled = DrawnStemX(m_stems[i]) == places[i];
        if (bSettled)
            break;
    }
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const CDurationChunk* pPrevious = nullptr;
        for (size_t j = i; j-- > 0 && pPrevious == nullptr;)
            pPrevious = PieceAt(j)->GetLastStem();
        const CDurationChunk* pNext = nullptr;
        for (size_t j = i + 1; j < m_pieces.size() && pNext == nullptr; ++j)
            pNext = PieceAt(j)->GetFirstStem();
        PieceAt(i)->BuildStemRecords(pPrevious, pNext);
    }
}

// ----------------------------------------------------------------- heights

DWORD CBeamChunkData::SetStartPitch(DWORD nWord)
{
    const DWORD former = StaffBits(m_nEndPitch);
    m_nStartPitch = nWord;
    if (former != StaffBits(nWord))
        m_nEndPitch = (m_nEndPitch & kStaffBitsKept) | StaffBits(nWord);
    return former;
}

DWORD CBeamChunkData::SetEndPitch(DWORD nWord)
{
    const DWORD former = StaffBits(m_nStartPitch);
    m_nEndPitch = nWord;
    if (former != StaffBits(nWord))
        m_nStartPitch = (m_nStartPitch & kStaffBitsKept) | StaffBits(nWord);
    return former;
}

void CBeamChunkData::SetStartPitchUndoable(CTransaction* pTransaction, DWORD nWord)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpBeamPitchEx(this, true, nWord));
    else
        COpBeamPitchEx::ApplyTo(this, true, nWord);
}

void CBeamChunkData::SetEndPitchUndoable(CTransaction* pTransaction, DWORD nWord)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpBeamPitchEx(this, false, nWord));
    else
        COpBeamPitchEx::ApplyTo(this, false, nWord);
}

void CBeamChunkData::FitPitchesUndoable(CTransaction* pTransaction)
{
    // A tablature chord has no stem length to fit: its beam is drawn level.
    CStemChunk* pFirst = m_stems.empty() ? nullptr : AsChord(m_stems.front());
    CStemChunk* pLast = m_stems.empty() ? nullptr : AsChord(m_stems.back());
    if (pFirst == nullptr || pLast == nullptr || FitBetweenStavesUndoable(pTransaction))
        return;
    const int a = OwnStemEnd(pFirst);
    if ((pLast->GetStemHeight() < 0) != (pFirst->GetStemHeight() < 0))
        pLast->SetHeightUndoable(pTransaction, -pLast->GetStemHeight());
    const int c = OwnStemEnd(pLast);
    const bool bUp = pFirst->GetStemHeight() > 0;
    DWORD bits = 0;
    for (const CDurationChunk* pStem : m_stems)
        bits |= StaffBits(DWORD(bUp ? pStem->GetTopExtent(false) : pStem->GetBottomExtent(false)));
    if (bits != PITCH_POS_STAFF_BELOW && bits != PITCH_POS_STAFF_ABOVE)
        bits = PITCH_POS_OWN_STAFF;
    DWORD start = bits | (DWORD(a) & kStaffBitsKept);
    DWORD end = bits | (DWORD(c) & kStaffBitsKept);
    for (const CDurationChunk* pStem : m_stems) {
        const DWORD g = bUp ? DWORD((int(pStem->GetTopPitch()) + kClearance) * 256)
                            : DWORD((int(pStem->GetBottomPitch()) - kClearance) * 256);
        if (StaffBits(start) == StaffBits(g))
            start = bUp ? std::max(start, g) : std::min(start, g);
        if (StaffBits(end) == StaffBits(g))
            end = bUp ? std::max(end, g) : std::min(end, g);
    }
    SetStartPitchUndoable(pTransaction, start);
    SetEndPitchUndoable(pTransaction, end);
    AfterChange();
}

bool CBeamChunkData::FitKneeUndoable(CTransaction* pTransaction)
{
    long long upTop = 0;
    long long downBottom = 0;
    int up = 0;
    int down = 0;
    DWORD bits = 0;
    for (const CDurationChunk* pStem : m_stems) {
        const auto* pChord = AsChord(pStem);
        if (pChord == nullptr || pChord->GetDurationCode() <= 2)
            return false;
        const DWORD top = DWORD(int(pChord->GetTopPitch()) * 256);
        const DWORD bottom = DWORD(int(pChord->GetBottomPitch()) * 256);
        if (StaffBits(top) != StaffBits(bottom) || (bits != 0 && StaffBits(top) != bits))
            return false;
        bits = StaffBits(top);
        if (pChord->GetStemHeight() > 0) {
            upTop = up++ == 0 ? top : std::max<long long>(upTop, top);
        } else {
            downBottom = down++ == 0 ? bottom : std::min<long long>(downBottom, bottom);
        }
    }
    // Each stem needs room for a step beyond its head to the beam.
    if (up == 0 || down == 0 || upTop + 2 * 256 > downBottom - 2 * 256)
        return false;
    const DWORD middle = DWORD((upTop + downBottom) / 2);
    SetStartPitchUndoable(pTransaction, middle);
    SetEndPitchUndoable(pTransaction, middle);
    AfterChange();
    return true;
}

CMeasure* CBeamChunkData::GetOtherStaffMeasure(DWORD* pStaffBits) const
{
    DWORD other = 0;
    bool bOwn = false;
    for (const CDurationChunk* pStem : m_stems) {
        const auto* pChord = AsChord(pStem);
        if (pChord == nullptr || pChord->GetNotes().empty() || pChord->GetDurationCode() <= 2)
            return nullptr;
        // A chord may stand on both staves, never on three.
        for (const DWORD staff : {NoteStaff(pChord->GetTopPitch()), NoteStaff(pChord->GetBottomPitch())}) {
            if (staff == PITCH_WORD_OWN_STAFF)
                bOwn = true;
            else if (other != 0 && staff != other)
                return nullptr;
            else
                other = staff;
        }
    }
    const CMeasure* pOwn = m_stems.empty() ? nullptr : m_stems.front()->GetMeasure();
    if (!bOwn || other == 0 || pOwn == nullptr)
        return nullptr;
    CMeasure* pOther = other == PITCH_WORD_STAFF_ABOVE ? pOwn->GetMeasureAbove(true) : pOwn->GetMeasureBelow(true);
    if (pOther == nullptr || pOther->IsOnTablatureStaff())
        return nullptr;
    *pStaffBits = other;
    return pOther;
}

bool CBeamChunkData::GetStemWayBetweenStaves(const CDurationChunk* pStem, bool* pDown) const
{
    DWORD other = 0;
    if (std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end() || GetOtherStaffMeasure(&other) == nullptr)
        return false;
    // The beam's own staff is the upper one when the other lies below.
    *pDown = StandsOnOwnStaff(pStem, other) == (other == PITCH_WORD_STAFF_BELOW);
    return true;
}

bool CBeamChunkData::FitBetweenStavesUndoable(CTransaction* pTransaction)
{
    DWORD other = 0;
    const CMeasure* pOther = GetOtherStaffMeasure(&other);
    if (pOther == nullptr)
        return false;
    const bool bOtherAbove = other == PITCH_WORD_STAFF_ABOVE;
    const CMeasure* pOwn = m_stems.front()->GetMeasure();
    const auto isUpper = [bOtherAbove, other](const CDurationChunk* pStem) {
        return StandsOnOwnStaff(pStem, other) != bOtherAbove;
    };
    const CMeasure* pUpper = bOtherAbove ? pOther : pOwn;
    const CMeasure* pLower = bOtherAbove ? pOwn : pOther;
    const double upperSpace = std::max(1, pUpper->GetStaffSpace());
    const double lowerSpace = std::max(1, pLower->GetStaffSpace());
    // Heights in layout units above the upper staff's bottom line; the
    // lower staff's top line stands the staves' distances below it.
    const double gap = double(pUpper->GetSpaceBelow()) + double(pLower->GetSpaceAbove());
    const auto upperHeight = [&](DWORD nWord) {
        return (int(PitchWordPosition(nWord)) - BottomLinePosition(pUpper)) * upperSpace / 2;
    };
    const auto lowerHeight = [&](DWORD nWord) {
        return -gap - (TopLinePosition(pLower) - int(PitchWordPosition(nWord))) * lowerSpace / 2;
    };
    // The lowest head on the upper staff and the highest on the lower one,
    // over chords on either staff and chords on both.
    const DWORD upperStaff = bOtherAbove ? PITCH_WORD_STAFF_ABOVE : PITCH_WORD_OWN_STAFF;
    double upperHeads = 0.0;
    double lowerHeads = -gap;
    int levels = 1;
    for (const CDurationChunk* pStem : m_stems) {
        for (const CNoteChunk* pNote : static_cast<const CStemChunk*>(pStem)->GetNotes()) {
            const DWORD word = pNote->GetPitchWord();
            if (NoteStaff(word) == upperStaff)
                upperHeads = std::min(upperHeads, upperHeight(word));
            else
                lowerHeads = std::max(lowerHeads, lowerHeight(word));
        }
        levels = std::max(levels, pStem->GetDurationCode() - 4);
    }
    // The beam's bars, in the fine positions (steps x 256) of the other
    // staff, whose words it is written in: on that staff's entries it grows
    // neither staff's distances.
    const double otherSpace = bOtherAbove ? upperSpace : lowerSpace;
    const double unit = otherSpace / 512;
    const double small = IsGrace() ? 0.5 : 1.0;
    const double thickness = CDrawContext::LongTremoloHeight(1) * small;
    const double spacing = CDrawContext::BeamSpacing(false) * small;
    const double band = ((levels - 1) * spacing + thickness) * unit;
    // In the middle of the room between the staves, a space and a half
    // clear of the heads on either side as far as the room allows.
    const double clearance = 1.5 * otherSpace;
    const double lowest = lowerHeads + clearance + band / 2;
    const double highest = upperHeads - clearance - band / 2;
    const double middle = lowest <= highest ? std::clamp(-gap / 2, lowest, highest) : (lowerHeads + upperHeads) / 2;
    // The stored line is the bar nearest the first chord's side of the
    // drawing: the bars stack up from it when the first stem points down.
    const bool bFirstDown = isUpper(m_stems.front());
    const double outer = bFirstDown ? middle - ((levels - 1) * spacing - thickness) * unit / 2
                                    : middle + ((levels - 1) * spacing + thickness) * unit / 2;
    const double position = bOtherAbove ? BottomLinePosition(pUpper) + outer * 2 / upperSpace
                                        : TopLinePosition(pLower) + (outer + gap) * 2 / lowerSpace;
    const long long fine = std::clamp(std::llround(position * 256), 0LL, 0xFFFFFFLL);
    const DWORD word = (bOtherAbove ? PITCH_POS_STAFF_ABOVE : PITCH_POS_STAFF_BELOW) | DWORD(fine);
    for (CDurationChunk* pStem : m_stems) {
        auto* pChord = static_cast<CStemChunk*>(pStem);
        const bool bDown = isUpper(pStem);
        const int height = std::abs(pChord->GetStemHeight());
        if (pChord->GetStemHeight() != (bDown ? -height : height))
            pChord->SetHeightUndoable(pTransaction, bDown ? -height : height);
    }
    SetStartPitchUndoable(pTransaction, word);
    SetEndPitchUndoable(pTransaction, word);
    AfterChange();
    return true;
}

void CBeamChunkData::FlipUndoable(CTransaction* pTransaction)
{
    if (m_stems.empty())
        return;
    const CDurationChunk* pFirst = m_stems.front();
    const CDurationChunk* pLast = m_stems.back();
    const long long firstMiddle = (static_cast<long long>(pFirst->GetTopPitch()) + pFirst->GetBottomPitch()) * 256;
    const long long lastMiddle = (static_cast<long long>(pLast->GetTopPitch()) + pLast->GetBottomPitch()) * 256;
    SetStartPitchUndoable(pTransaction, DWORD(firstMiddle - m_nStartPitch));
    SetEndPitchUndoable(pTransaction, DWORD(lastMiddle - m_nEndPitch));
    if (pFirst->IsStemDown() == pLast->IsStemDown() && !pFirst->IsStemDown()) {
        const std::vector<CDurationChunk*> stems = m_stems;
        for (CDurationChunk* pStem : stems) {
            auto* pChord = AsChord(pStem);
            if (pChord != nullptr && pChord->GetStemHeight() > 0)
                pChord->SetHeightUndoable(pTransaction, -pChord->GetStemHeight());
        }
    }
    AfterChange();
}

// ---------------------------------------------------------------- editing

bool CBeamChunkData::DeleteUndoable(CTransaction* pTransaction, int)
{
    if (pTransaction == nullptr)
        return false;
    const bool bHistory = pTransaction->HasHistory();
    if (bHistory) {
        pTransaction->Execute(new COpBeamPitchEx(this, true, m_nStartPitch));
        pTransaction->Execute(new COpBeamPitchEx(this, false, m_nEndPitch));
    }
    const std::vector<CDurationChunk*> stems = m_stems;
    for (CDurationChunk* pStem : stems) {
        if (bHistory)
            pTransaction->Execute(new COpLongChunkDeassociate(this, pStem));
        else
            RemoveStem(pStem);
    }
    return DeleteDataUndoable(pTransaction);
}

namespace {

// Moves a stem from one beam to another, through atoms with a history.
void MoveStem(CTransaction* pTransaction, CBeamChunkData* pFrom, CBeamChunkData* pTo, CDurationChunk* pStem)
{
    if (pTransaction != nullptr && pTransaction->HasHistory()) {
        pTransaction->Execute(new COpLongChunkDeassociate(pFrom, pStem));
        pTransaction->Execute(new COpLongChunkAssociate(pTo, pStem));
    } else {
        pFrom->RemoveStem(pStem);
        pTo->AddStem(pStem);
    }
}

} // namespace

void CBeamChunkData::SplitAfterUndoable(CTransaction* pTransaction, CDurationChunk* pStem)
{
    if (m_stems.empty() || pStem == m_stems.back()
        || std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
        return;
    CBeamChunkData* pNew = CreateBeamUndoable(pTransaction, pStem->GetMeasure()->GetStaff());
    if (pNew == nullptr)
        return;
    while (!m_stems.empty() && m_stems.back() != pStem) {
        CDurationChunk* pLast = m_stems.back();
        MoveStem(pTransaction, this, pNew, pLast);
        if (!m_stems.empty() && m_stems.back() == pLast)
            break;
    }
    pNew->FitPitchesUndoable(pTransaction);
    FitPitchesUndoable(pTransaction);
}

void CBeamChunkData::SplitBeforeUndoable(CTransaction* pTransaction, CDurationChunk* pStem)
{
    if (m_stems.empty() || pStem == m_stems.front()
        || std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
        return;
    CBeamChunkData* pNew = CreateBeamUndoable(pTransaction, pStem->GetMeasure()->GetStaff());
    if (pNew == nullptr)
        return;
    while (!m_stems.empty() && m_stems.front() != pStem) {
        CDurationChunk* pFirst = m_stems.front();
        MoveStem(pTransaction, this, pNew, pFirst);
        if (!m_stems.empty() && m_stems.front() == pFirst)
            break;
    }
    pNew->FitPitchesUndoable(pTransaction);
    FitPitchesUndoable(pTransaction);
}

void CBeamChunkData::AbsorbUndoable(CTransaction* pTransaction, CBeamChunkData* pOther)
{
    if (pOther == nullptr || pOther == this || pTransaction == nullptr)
        return;
    const std::vector<CDurationChunk*> stems = pOther->m_stems;
    for (CDurationChunk* pStem : stems)
        MoveStem(pTransaction, pOther, this, pStem);
    pOther->DeleteUndoable(pTransaction, 0);
}

void CBeamChunkData::RehomeUndoable(CTransaction* pTransaction)
{
    if (m_stems.empty() || pTransaction == nullptr)
        return;
    CStaff* pStaff = nullptr;
    for (const CDurationChunk* pStem : m_stems) {
        CStaff* pStemStaff = pStem->GetMeasure() != nullptr ? pStem->GetMeasure()->GetStaff() : nullptr;
        if (pStaff != nullptr && pStemStaff != pStaff) {
            DeleteUndoable(pTransaction, 0);
            return;
        }
        pStaff = pStemStaff;
    }
    if (pStaff != nullptr && pStaff != m_pStaff)
        pTransaction->Execute(new COpLongChunkChangeStaff(this, pStaff));
}

CLongChunkData* CBeamChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                   CPasteAssociationsMap* pMap, int, int)
{
    if (pMap == nullptr)
        return nullptr;
    auto* pCopy = dynamic_cast<CBeamChunkData*>(CreateSameKindUndoable(pTransaction, pStaff));
    if (pCopy == nullptr)
        return nullptr;
    for (const CDurationChunk* pStem : m_stems) {
        if (CDurationChunk* pTarget = BeamableStem(pMap->Find(pStem->GetId())))
            pCopy->AssociateUndoable(pTransaction, pTarget);
    }
    const auto firstWord = [](const CStemChunk* pStem) {
        const CNoteChunk* pNote = pStem->GetNotes().empty() ? nullptr : pStem->GetNotes().front();
        return pNote != nullptr ? static_cast<long long>(pNote->GetPitchWord() & 0xFFD0FFFF) : 0LL;
    };
    const auto* pFirst = m_stems.empty() ? nullptr : AsChord(m_stems.front());
    const auto* pCopyFirst = pCopy->m_stems.empty() ? nullptr : AsChord(pCopy->m_stems.front());
    if (pFirst != nullptr && pCopyFirst != nullptr) {
        const long long shift = (firstWord(pCopyFirst) - firstWord(pFirst)) * 256;
        pCopy->SetStartPitchUndoable(pTransaction, DWORD(m_nStartPitch + shift));
        pCopy->SetEndPitchUndoable(pTransaction, DWORD(m_nEndPitch + shift));
    } else if (pCopyFirst != nullptr && !m_stems.empty()) {
        // Tablature chords pasted as chords: their heights come from the
        // chords' own stems.
        pCopy->FitPitchesUndoable(pTransaction);
    }
    return pCopy;
}

CBeamChunkData* CreateBeamUndoable(CTransaction* pTransaction, CStaff* pStaff)
{
    if (pStaff == nullptr)
        return nullptr;
    DWORD id = 0;
    if (pTransaction != nullptr)
        id = pTransaction->NewObjectId();
    else if (DWORD* pCounter = pStaff->GetIdCounter())
        id = TakeNextObjectId(pCounter);
    if (id == 0)
        return nullptr;
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpLongChunkCreate(pStaff, MakeTag("bea-"), id, 0));
    else
        COpLongChunkCreate::CreateData(pStaff, MakeTag("bea-"), id, 0);
    // The new beam is the staff's last spanner: looking it up from the first
    // made an import of many beams quadratic in the staff's length.
    const std::vector<CLongChunkData*>& spanners = pStaff->GetLongChunks();
    if (!spanners.empty() && spanners.back()->GetId() == id)
        return dynamic_cast<CBeamChunkData*>(spanners.back());
    return dynamic_cast<CBeamChunkData*>(pStaff->FindLongChunkData(id));
}

// ============================================================== CBeamChunk

CBeamChunk::CBeamChunk(DWORD nId, CBeamChunkData* pData)
    : CLongChunk(MakeTag("bea~"), nId, pData)
{
}

CBeamChunk::~CBeamChunk()
{
    ClearStems();
}

void CBeamChunk::AddStem(CDurationChunk* pStem)
{
    pStem->SetBeamPiece(this);
    m_stems.push_back(pStem);
}

void CBeamChunk::RemoveStem(CDurationChunk* pStem)
{
    if (pStem->GetBeamPiece() == this)
        pStem->SetBeamPiece(nullptr);
    std::erase(m_stems, pStem);
}

void CBeamChunk::ClearStems()
{
    for (CDurationChunk* pStem : m_stems) {
        if (pStem->GetBeamPiece() == this)
            pStem->SetBeamPiece(nullptr);
    }
    m_stems.clear();
}

void CBeamChunk::UpdateStemEnds()
{
    if (m_stems.empty() || m_pData == nullptr)
        return;
    const CBeamChunkData* pData = GetKindData();
    const int d = m_nLengthBefore != 0 ? 0 : DrawnStemX(m_stems.front());
    const double span = double(int(pData->GetEndPitch())) - double(int(pData->GetStartPitch()));
    const double width = double(std::max(1, pData->GetTotalWidth()));
    for (CDurationChunk* pStem : m_stems) {
        // A tablature chord's stem keeps its length beyond the lines.
        auto* pChord = AsChord(pStem);
        if (pChord == nullptr)
            continue;
        const double along = double(m_nLengthBefore) + DrawnStemX(pStem) - d;
        // Pitch-position words stay below 0x30000000: an end beyond 2^30
        // comes only from damaged heights or places, and stops there, so
        // that neither this nor the stem's own sums on it overflow.
        const double end = double(int(pData->GetStartPitch())) + std::trunc(along * span / width);
        pChord->SetBeamedStemEnd(int(std::clamp(end, -kFarthestStemEnd, kFarthestStemEnd)));
    }
}

void CBeamChunk::BuildStemRecords(const CDurationChunk* pPrevious, const CDurationChunk* pNext)
{
    const size_t n = m_stems.size();
    m_records.assign(n + 2, BeamStemRecord{});
    if (pPrevious != nullptr) {
        m_records[0].Levels = pPrevious->GetDurationCode() - 4;
        m_records[0].RightLevels = m_records[0].Levels;
    }
    if (pNext != nullptr) {
        m_records[n + 1].Levels = pNext->GetDurationCode() - 4;
        m_records[n + 1].LeftLevels = m_records[n + 1].Levels;
    }
    for (size_t i = 1; i <= n; ++i) {
        const CDurationChunk* pStem = m_stems[i - 1];
        m_records[i].Levels = pStem->GetDurationCode() - 4;
        m_records[i].X = pStem->GetX(-1);
        m_records[i].HookLeft = pStem->GetHookRight() == 0 ? 1 : 0;
    }
    // The lines between two neighbours: those both note values have, at
    // most the chord's break allows (a secondary beam broken there).
    const auto joined = [](const BeamStemRecord& left, const BeamStemRecord& right, const CDurationChunk* pRight) {
        const int shared = std::min(left.Levels, right.Levels);
        const int cap = pRight->GetBeamBreak();
        return cap > 0 ? std::min(shared, cap) : shared;
    };
    for (size_t i = 1; i <= n; ++i)
        m_records[i].JoinedLeft = joined(m_records[i - 1], m_records[i], m_stems[i - 1]);
    if (pNext != nullptr)
        m_records[n + 1].JoinedLeft = joined(m_records[n], m_records[n + 1], pNext);
    for (size_t i = 1; i <= n; ++i) {
        m_records[i].LeftLevels = m_records[i].JoinedLeft;
        m_records[i].RightLevels = m_records[i + 1].JoinedLeft;
    }
    for (size_t i = 1; i <= n; ++i) {
        BeamStemRecord& record = m_records[i];
        if (record.Levels == record.LeftLevels || record.Levels == record.RightLevels)
            continue;
        if (i == n && m_records[n + 1].LeftLevels == 0)
            record.LeftLevels = record.Levels;
        else if (i == 1 && m_records[0].RightLevels == 0)
            record.RightLevels = record.Levels;
        else if (record.HookLeft == 0)
            record.RightLevels = record.Levels;
        else
            record.LeftLevels = record.Levels;
    }
}

void CBeamChunk::DragTo(CDrawnItem* pItem, int, int y, CTransaction* pTransaction)
{
    if (m_pData == nullptr || pItem == nullptr)
        return;
    if (pItem->handleKind == 0)
        GetKindData()->SetStartPitchUndoable(pTransaction, DWORD(y));
    else if (pItem->handleKind == 1)
        GetKindData()->SetEndPitchUndoable(pTransaction, DWORD(y));
}

void CBeamChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (m_pData == nullptr || pEntry == nullptr || (m_pMeasure != nullptr && m_pMeasure->IsOnTablatureStaff()))
        return;
    if (IsFirstPiece())
        AddHandle(pPool, pIndices, pEntry->left, int(GetKindData()->GetStartPitch()), 1, 0, 0, 1);
    if (IsLastPiece())
        AddHandle(pPool, pIndices, pEntry->right, int(GetKindData()->GetEndPitch()), 1, 1, 0, 1);
}

void CBeamChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int, std::vector<int>* pIndices, int)
{
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, 0x800C00, nOriginX + m_nPieceRight, 0x800E00,
                        nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

} // namespace qv
