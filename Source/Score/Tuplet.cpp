/*
 * Stores, edits and lays out tuplets and works out their note values. CreateTupletUndoable makes
 * the data object and its two markers; RebuildMembers collects the duration chunks between the
 * markers, and membership is held on both sides, in the tuplet's list and in each chunk. Ratio,
 * text, voice and bracket heights live in CTupletChunkData, and the pieces in the measures read
 * and drag the bracket through it. Beam fitting, bracket fitting and GetUnitValue work from the
 * member list, so a moved marker or a changed voice needs a rebuild before they run.
 */
#include "Ids/PropertyIds.h"
#include "Ids/ToolIds.h"
#include "Score/ScoreObject.h"
#include "Score/Tuplet.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Beam.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <set>

namespace qv {

namespace {

// Read uses these two versions to decide which fields a record holds. The bracket heights came in
// earlier than the voice, so a record of version 520 has heights but no voice byte.
constexpr WORD kFirstVersionWithBracketPitches = 514;
constexpr WORD kTupletFirstVersionWithVoice = 524;

// Bracket heights of FitBracketUndoable: the ends lie, on average, at or
// below the middle line below this sum; three steps of clearance, and at
// least six steps under or fourteen steps over the bottom line.
constexpr long long kBracketBelowSum = 0x11000802;
// Heights count 256 to a step, so 768 is three steps. The bottom line is 0x08800000, and the two
// limits below are that word minus 0x600 and plus 0xE00.
constexpr int kBracketClearance = 768;
constexpr int kLowestBracket = 0x087FFA00;
constexpr int kHighestBracket = 0x08800E00;

struct RatioTool {
    int actual;
    int normal;
    int tool;
};
// FormatTupletText and GetToolIdOfRatio both search this table, so a new row changes the shown
// text as well as the palette tool. Rows hold actual before normal, the reverse of TupletRatio.
constexpr RatioTool kRatioTools[] = {
    {2, 3, ID_TOOL_DUPLET},     {3, 2, ID_TOOL_TRIPLET},    {4, 3, ID_TOOL_QUADRUPLET},
    {5, 4, ID_TOOL_QUINTUPLET}, {6, 4, ID_TOOL_SEXTUPLET}, {7, 4, ID_TOOL_SEPTUPLET},
};

} // namespace

const std::vector<TupletRatio>& GetStandardRatios()
{
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    static const std::vector<TupletRatio> ratios = {{2, 3}, {3, 4}, {4, 5}, {4, 6}, {4, 7}};
    return ratios;
}

int ScaleByRatio(const TupletRatio& ratio, int a)
{
    // The product is formed in 64 bits so that a large length cannot overflow before the division.
    // With the pair (2, 3) a length of 100 gives 150. A zero normal count returns the length
    // unchanged instead of dividing by it.
    return ratio.first != 0 ? int(static_cast<long long>(a) * ratio.second / ratio.first) : a;
}

CString FormatTupletText(int nNormal, int nActual)
{
    // Both numbers must match a row: 3 in the time of 2 gives "3", while 5 in the time of 2 is in
    // no row and gives "5:2".
    for (const RatioTool& entry : kRatioTools) {
        if (entry.actual == nActual && entry.normal == nNormal) {
            CString text;
            text.Format("%i", nActual);
            return text;
        }
    }
    CString text;
    text.Format("%i:%i", nActual, nNormal);
    return text;
}

// ======================================================== CTupletChunkData

CTupletChunkData::CTupletChunkData(DWORD nId)
    : CLongChunkData(MakeTag("tup-"), nId)
    , m_strText("3")
{
}

CTupletChunkData::~CTupletChunkData()
{
    // Each member holds a pointer to this tuplet and would scale its length through a dead object
    // if it were not told.
    DetachAllMembers();
}

// The order of reads must mirror WriteBody. A field that an older record lacks keeps the value
// from the constructor: voice -1 and the default bracket heights.
void CTupletChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    if (pReader->GetVersion() >= kTupletFirstVersionWithVoice)
        m_nVoice = static_cast<signed char>(ReadScalar<BYTE>(pReader));
    // The numbers are taken as they come, zero included; DropIfIncomplete is where a useless ratio
    // is caught.
    m_nNormalNotes = ReadScalar<WORD>(pReader);
    m_nActualNotes = ReadScalar<WORD>(pReader);
    pReader->ReadCString(&m_strText, STREAM_ENCODING_UTF8);
    if (pReader->GetVersion() >= kFirstVersionWithBracketPitches) {
        m_nStartBracketPitch = ReadScalar<DWORD>(pReader);
        m_nEndBracketPitch = ReadScalar<DWORD>(pReader);
    }
}

void CTupletChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    // Every field is written whatever its value, the voice always ahead of the ratio. Voice -1
    // becomes the byte 255, which Read turns back into -1 through its signed char cast.
    WriteScalar<BYTE>(pWriter, BYTE(m_nVoice));
    WriteScalar<WORD>(pWriter, WORD(m_nNormalNotes));
    WriteScalar<WORD>(pWriter, WORD(m_nActualNotes));
    pWriter->WriteCString(m_strText, STREAM_ENCODING_UTF8);
    WriteScalar<DWORD>(pWriter, m_nStartBracketPitch);
    WriteScalar<DWORD>(pWriter, m_nEndBracketPitch);
}

bool CTupletChunkData::DropIfIncomplete(CTransaction*)
{
    if (HasValidRatio())
        return false;
    // The message is written before Remove because it reads the fields of this object, which must
    // not be used after that call.
    LOG(WARNING) << "Tuplet " << m_nId << " with " << m_nActualNotes << " in the time of " << m_nNormalNotes
                 << " dropped as damaged";
    Remove(nullptr);
    return true;
}

CLongChunk* CTupletChunkData::NewPiece(DWORD nId)
{
    return new CTupletChunk(nId, this);
}

int CTupletChunkData::GetEndExtension(int nStaffSpace) const
{
    // A staff space of 64 gives w = 72 and an extension of 72 + 18 = 90, or 45 on a tablature
    // staff. Without a staff the full extension is used.
    const int w = nStaffSpace * 9 / 8;
    const int extension = w + w / 4;
    const CStaff* pStaff = GetStaff();
    return pStaff != nullptr && pStaff->IsTablature() ? extension / 2 : extension;
}

// ------------------------------------------------------------------- ratio

bool CTupletChunkData::SetRatio(int nActual, int nNormal, const CString& strText)
{
    // The check comes before the first assignment, so a refused ratio leaves numbers and text as
    // they were.
    if (nActual < 1 || nNormal < 1)
        return false;
    m_nActualNotes = nActual;
    m_nNormalNotes = nNormal;
    m_strText = strText;
    return true;
}

bool CTupletChunkData::SetRatioUndoable(CTransaction* pTransaction, int nActual, int nNormal, const CString& strText)
{
    return pTransaction != nullptr && pTransaction->Execute(new COpTupletSetData(this, nActual, nNormal, strText));
}

bool CTupletChunkData::SetRatioFromPairUndoable(CTransaction* pTransaction, const TupletRatio& ratio)
{
    // The pair is (normal, actual) but SetRatioUndoable takes actual first, hence the swap: (2, 3)
    // becomes 3, 2 and the text "3".
    return SetRatioUndoable(pTransaction, ratio.second, ratio.first, FormatTupletText(ratio.first, ratio.second));
}

void CTupletChunkData::SetFromRecognisedNumber(int n)
{
    // Indexed by n - 2, so the range check below must stay in step with the table's length. For n
    // = 5 the entry at index 3 gives 4 normal notes. The fields are set directly, without an atom.
    static constexpr int kNormals[] = {3, 2, 3, 4, 4, 4, 12, 12, 12};
    if (n < 2 || n > 10)
        return;
    m_nActualNotes = n;
    m_nNormalNotes = kNormals[n - 2];
    m_strText.Format("%d", n);
}

int CTupletChunkData::GetToolIdOfRatio() const
{
    // The ratio alone decides; a text that was edited by hand has no influence on the tool.
    for (const RatioTool& entry : kRatioTools) {
        if (entry.actual == m_nActualNotes && entry.normal == m_nNormalNotes)
            return entry.tool;
    }
    return ID_TOOL_CUSTOM_TUPLET;
}

void CTupletChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther)
{
    // A spanner of another kind has no ratio to give, so the cast fails and nothing is changed.
    auto* pTuplet = dynamic_cast<CTupletChunkData*>(pOther);
    if (pTuplet == nullptr || pTransaction == nullptr)
        return;
    SetRatioUndoable(pTransaction, pTuplet->m_nActualNotes, pTuplet->m_nNormalNotes, pTuplet->m_strText);
    SetVoiceUndoable(pTransaction, pTuplet->m_nVoice);
}

CLongChunkData* CTupletChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                     CPasteAssociationsMap* pMap, int, int nOffsetX)
{
    return PasteWithMarkersUndoable(pStaff, pTransaction, pMap, nOffsetX);
}

void CTupletChunkData::RecordValuesUndoable(CTransaction* pTransaction)
{
    // The voice is set to -1, while the ratio, text and both heights are passed through atoms with
    // the values they already have. The transaction must not be null here, since it is used
    // directly for the heights.
    SetVoiceUndoable(pTransaction, -1);
    SetRatioUndoable(pTransaction, m_nActualNotes, m_nNormalNotes, m_strText);
    pTransaction->Execute(new COpTupletParam(this, 0, m_nStartBracketPitch));
    pTransaction->Execute(new COpTupletParam(this, 1, m_nEndBracketPitch));
}

// ----------------------------------------------------------------- bracket

DWORD CTupletChunkData::GetBracketPitch(int nIndex) const
{
    // An index other than 0 or 1 reads as 0 here and is ignored by SetBracketPitch.
    return nIndex == 0 ? m_nStartBracketPitch : nIndex == 1 ? m_nEndBracketPitch : 0;
}

void CTupletChunkData::SetBracketPitch(int nIndex, DWORD nWord)
{
    if (nIndex == 0)
        m_nStartBracketPitch = nWord;
    else if (nIndex == 1)
        m_nEndBracketPitch = nWord;
}

void CTupletChunkData::SetBracketPitchUndoable(CTransaction* pTransaction, int nIndex, DWORD nWord)
{
    // A null transaction is accepted, unlike in SetRatioUndoable, which returns false for it.
    // NormalizeToBeams relies on this when it fits the bracket.
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpTupletParam(this, nIndex, nWord));
    else
        SetBracketPitch(nIndex, nWord);
}

void CTupletChunkData::FitBracketUndoable(CTransaction* pTransaction)
{
    if (m_members.empty())
        return;
    // The present heights choose the side, so a fit never moves the bracket across the staff. Two
    // default ends add up to 0x11002000, which is not below the limit and counts as above. The sum
    // is made in 64 bits so it cannot wrap.
    const bool bBelow = static_cast<long long>(m_nStartBracketPitch) + m_nEndBracketPitch < kBracketBelowSum;
    int height = 0;
    if (bBelow) {
        int lowest = 0;
        // The flag lets the first member set the minimum; a start value of 0 would otherwise stay
        // below every positive height.
        bool bFound = false;
        for (const CDurationChunk* pMember : m_members) {
            const int extent = pMember->GetBottomExtent(false);
            if (!bFound || extent < lowest)
                lowest = extent;
            bFound = true;
        }
        // A lowest point of 0x087FFC00 gives 0x087FF900, which is under the limit and is kept. A
        // lowest point on the bottom line would give 0x087FFD00 and is pushed down to 0x087FFA00.
        height = std::min(lowest - kBracketClearance, kLowestBracket);
    } else {
        int highest = 0;
        for (const CDurationChunk* pMember : m_members)
            highest = std::max(highest, pMember->GetTopExtent(false));
        // Zero means that no member reported a height above 0, so there is nothing to fit to and
        // the bracket stays where it is.
        if (highest == 0)
            return;
        height = std::max(highest + kBracketClearance, kHighestBracket);
    }
    SetBracketPitchUndoable(pTransaction, 0, DWORD(height));
    SetBracketPitchUndoable(pTransaction, 1, DWORD(height));
}

void CTupletChunkData::PlaceBracketUndoable(CTransaction* pTransaction, bool bBelow)
{
    const DWORD side = DWORD(bBelow ? kLowestBracket : kHighestBracket);
    // Both ends go to the chosen side first because FitBracketUndoable reads the side from the
    // stored heights. If the fit returns early, as it does without members, the bracket stays at
    // this limit.
    SetBracketPitchUndoable(pTransaction, 0, side);
    SetBracketPitchUndoable(pTransaction, 1, side);
    FitBracketUndoable(pTransaction);
}

// ----------------------------------------------------------------- members

void CTupletChunkData::AddChunk(CDurationChunk* pChunk)
{
    // This changes the tuplet's side alone. A chunk joins through its own AddTuplet, which keeps
    // both lists in step; the order of joining is the order of m_members.
    m_members.push_back(pChunk);
}

void CTupletChunkData::RemoveChunk(CDurationChunk* pChunk)
{
    std::erase(m_members, pChunk);
}

CDurationChunk* CTupletChunkData::GetNextMember(const CDurationChunk* pChunk) const
{
    const auto found = std::find(m_members.begin(), m_members.end(), pChunk);
    // The last member and a chunk that is not in the group both give null.
    return found == m_members.end() || found + 1 == m_members.end() ? nullptr : *(found + 1);
}

void CTupletChunkData::DetachAllMembers()
{
    // A copy is walked because RemoveTuplet leads back to RemoveChunk, which erases from m_members
    // during the loop.
    const std::vector<CDurationChunk*> members = m_members;
    for (CDurationChunk* pChunk : members)
        pChunk->RemoveTuplet(this);
}

void CTupletChunkData::RebuildMembers()
{
    // Measures of the old members are gathered before the detach, since a chunk that leaves the
    // group also changes its length and its measure needs new timing.
    std::set<CMeasure*> touched;
    for (CDurationChunk* pChunk : m_members)
        touched.insert(pChunk->GetMeasure());
    const std::vector<CDurationChunk*> before = m_members;
    DetachAllMembers();
    // Events are visited one after another and their slots in order, so an unchanged group gives
    // an identical list for the comparison below.
    ForEachCoveredEvent([this](CVerticalEventChunk* pEvent) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (m_nVoice != -1 && slot != m_nVoice)
                continue;
            if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot))
                pChunk->AddTuplet(this);
        }
    });
    // The same members in the same order have the same lengths, so the costly rebuild of the
    // measures is skipped.
    if (m_members == before)
        return;
    // The members' lengths changed: their measures time their events again.
    for (CDurationChunk* pChunk : m_members)
        touched.insert(pChunk->GetMeasure());
    // The rebuild waits until the member list is final, because event times depend on the scaled
    // lengths. The set makes sure that each measure is done once.
    for (CMeasure* pMeasure : touched) {
        if (pMeasure != nullptr)
            pMeasure->RebuildVerticalEvents(0);
    }
}

namespace {

CBeamChunkData* TupletBeamOf(const CDurationChunk* pChunk)
{
    // A rest is not a CStemChunk and gives null, just like a chord without a beam.
    const auto* pStem = dynamic_cast<const CStemChunk*>(pChunk);
    return pStem != nullptr ? dynamic_cast<CBeamChunkData*>(pStem->GetBeam()) : nullptr;
}

// The beam's stem at the index (negative from the end), or null.
const CDurationChunk* BeamStem(const CBeamChunkData* pBeam, int nIndex)
{
    const int count = pBeam->GetStemCount();
    const int index = nIndex < 0 ? count + nIndex : nIndex;
    return index >= 0 && index < count ? pBeam->GetStems()[size_t(index)] : nullptr;
}

bool IsBeamStem(const CBeamChunkData* pBeam, int nIndex, const CDurationChunk* pChunk)
{
    // An index outside the beam gives false, so asking for stem -2 of a beam with one stem is
    // harmless.
    const CDurationChunk* pStem = BeamStem(pBeam, nIndex);
    return pStem != nullptr && pStem == pChunk;
}

} // namespace

void CTupletChunkData::NormalizeToBeams()
{
    if (m_members.empty())
        return;
    const bool bBelow = static_cast<long long>(m_nStartBracketPitch) + m_nEndBracketPitch < kBracketBelowSum;
    const CDurationChunk* pOutermost = nullptr;
    int best = 0;
    for (const CDurationChunk* pMember : m_members) {
        const int extent = bBelow ? pMember->GetBottomExtent(false) : pMember->GetTopExtent(false);
        // The comparison is strict, so among members that reach equally far the first one decides
        // the voice.
        if (pOutermost == nullptr || (bBelow ? extent < best : extent > best)) {
            pOutermost = pMember;
            best = extent;
        }
    }
    // The voice is set directly and the rebuild then drops members of other voices. The beam tests
    // below need a group of a single voice.
    m_nVoice = pOutermost->GetVoice();
    RebuildMembers();

    // Moves a marker to the place of the chunk's event plus delta.
    const auto moveMarker = [this](CChunk* pMarkerChunk, const CDurationChunk* pTarget, int nDelta) {
        auto* pMarker = dynamic_cast<CMeasureChunk*>(pMarkerChunk);
        const CVerticalEventChunk* pEvent = pTarget != nullptr ? pTarget->GetVerticalEvent() : nullptr;
        if (pMarker == nullptr || pEvent == nullptr || pEvent->GetMeasure() == nullptr)
            return;
        // A position counts within a measure, so the marker must change to the event's measure
        // before its position is set.
        if (pMarker->GetMeasure() != pEvent->GetMeasure()) {
            if (pMarker->GetMeasure() != nullptr)
                pMarker->RemoveFromMeasure(pMarker->GetMeasure(), false, nullptr);
            pMarker->SetMeasure(pEvent->GetMeasure());
        }
        pMarker->SetPositionUndoable(nullptr, pEvent->GetPosition() + nDelta);
        // Each move changes what lies between the markers, so the members are collected again at
        // once and the next call of first() or last() sees the new group.
        RebuildMembers();
    };
    const auto first = [this] { return m_members.empty() ? nullptr : m_members.front(); };
    const auto last = [this] { return m_members.empty() ? nullptr : m_members.back(); };
    if (m_members.empty())
        return;

    // Three members marked "3" are taken as meant that way and are not widened to the whole beam.
    const bool bPlainTriplet = m_members.size() == 3 && m_strText == CString("3");
    CBeamChunkData* pFirstBeam = TupletBeamOf(first());
    CBeamChunkData* pLastBeam = TupletBeamOf(last());
    // Both ends must lie in one beam with at most one stem left out on either side. In a beam of
    // six, a group over stems 1 to 4 passes, since 4 is also index -2, and grows to stems 0 to 5.
    if (!bPlainTriplet && pFirstBeam != nullptr && pFirstBeam == pLastBeam
        && (IsBeamStem(pLastBeam, -1, last()) || IsBeamStem(pLastBeam, -2, last()))
        && (IsBeamStem(pFirstBeam, 0, first()) || IsBeamStem(pFirstBeam, 1, first()))) {
        moveMarker(m_pStart, BeamStem(pFirstBeam, 0), -1);
        moveMarker(m_pEnd, BeamStem(pFirstBeam, -1), 1);
    }
    pFirstBeam = TupletBeamOf(first());
    pLastBeam = TupletBeamOf(last());
    if (pLastBeam != nullptr && pLastBeam != pFirstBeam) {
        // The last member can be stem 0 and stem -2 at once only in a beam of two, so a group of
        // one or two members takes in the other stem as well.
        if (m_members.size() < 3 && IsBeamStem(pLastBeam, 0, last()) && IsBeamStem(pLastBeam, -2, last())) {
            moveMarker(m_pEnd, BeamStem(pLastBeam, -1), 1);
        } else if (IsBeamStem(pLastBeam, 0, last()) && !IsBeamStem(pLastBeam, -2, last())) {
            // The group touches just the first stem of a longer beam. The marker goes in front of
            // that stem, which drops it, and then right behind the member that is now last. If no
            // member is left, the second move does nothing.
            moveMarker(m_pEnd, BeamStem(pLastBeam, 0), -1);
            moveMarker(m_pEnd, last(), 1);
        }
    }
    // The beams are looked up again because moving the end marker may have changed the first and
    // last members.
    pFirstBeam = TupletBeamOf(first());
    pLastBeam = TupletBeamOf(last());
    if (pFirstBeam != nullptr && pFirstBeam != pLastBeam) {
        // The same two cases mirrored for the start: a beam of two is taken whole, while a group
        // that starts on the last stem of another beam lets go of that stem.
        if (m_members.size() < 3 && IsBeamStem(pFirstBeam, -1, first()) && IsBeamStem(pFirstBeam, 1, first())) {
            moveMarker(m_pStart, BeamStem(pFirstBeam, 0), -1);
        } else if (IsBeamStem(pFirstBeam, -1, first()) && !IsBeamStem(pFirstBeam, 1, first())) {
            moveMarker(m_pStart, BeamStem(pFirstBeam, -1), 1);
            moveMarker(m_pStart, first(), -1);
        }
    }
    RebuildMembers();
    // As with the marker moves, a null transaction is passed, so the heights are written directly
    // and this method leaves no undo step.
    FitBracketUndoable(nullptr);
}

bool CTupletChunkData::IsOneBeam() const
{
    if (m_members.empty())
        return false;
    const CBeamChunkData* pBeam = TupletBeamOf(m_members.front());
    // The outer members must be the beam's outer stems, so a group that begins or ends with a rest
    // is not one beam.
    if (pBeam == nullptr || !IsBeamStem(pBeam, 0, m_members.front()) || !IsBeamStem(pBeam, -1, m_members.back()))
        return false;
    // Rests between the beam's chords do not break it; a chord of another
    // beam, or none, does.
    return std::all_of(m_members.begin(), m_members.end(), [pBeam](const CDurationChunk* pMember) {
        // The cast is what lets rests pass: a member that is not a stem is accepted without a look
        // at its beam.
        return dynamic_cast<const CStemChunk*>(pMember) == nullptr || TupletBeamOf(pMember) == pBeam;
    });
}

// The outputs are written only when the result is true. For three triplet eighths with q = 480,
// each member lasts 160, the sum is 480, and 480 / 2 gives a unit of 240.
bool CTupletChunkData::GetUnitValue(int q, int* pCode, int* pDots) const
{
    if (m_members.empty() || !HasValidRatio())
        return false;
    const int firstTime = m_members.front()->GetTime();
    const int lastTime = m_members.back()->GetTime();
    long long sum = 0;
    for (const CDurationChunk* pMember : m_members) {
        long long length = pMember->GetDurationInUnits(q);
        // Undo the tuplets that contain this one: what is left is this
        // group's own share.
        for (const CTupletChunkData* pOther : pMember->GetTuplets()) {
            if (pOther == this || pOther->m_members.empty() || !pOther->HasValidRatio())
                continue;
            const int otherFirst = pOther->m_members.front()->GetTime();
            const int otherLast = pOther->m_members.back()->GetTime();
            // Another tuplet contains this one when it starts earlier, or when it starts together
            // and ends no sooner. Two tuplets over the same span thus count as containing each
            // other, and each leaves out the other's scaling.
            const bool bContains = otherFirst < firstTime
                                   || (otherLast >= lastTime && (otherFirst == firstTime || otherLast > lastTime));
            if (bContains)
                length = length * pOther->m_nActualNotes / pOther->m_nNormalNotes;
        }
        sum += length;
    }
    // The group lasts NormalNotes units: its sum of played lengths divided
    // by ActualNotes would be the shortened length, not the written value.
    if (sum % m_nNormalNotes != 0)
        return false;
    // The unit is multiplied by 128 so that the loop can compare whole numbers instead of
    // splitting the whole note into fractions.
    const long long unit = sum / m_nNormalNotes * 128;
    const long long whole = 4LL * q;
    // Values are tried from the shortest up, each plain, dotted and double dotted, and the first
    // that is not shorter than the unit wins. The unit 240 gives 30720, which equals 1920 << 4, so
    // the code is 5 with no dots; 360 gives 46080 and one dot. A unit longer than the largest
    // double dotted value returns false.
    for (int i = 0; i <= 8; ++i) {
        const long long e = whole << i;
        const long long f = e + e / 2;
        if (e >= unit || f >= unit || f + e / 4 >= unit) {
            *pCode = 9 - i;
            *pDots = e >= unit ? 0 : f >= unit ? 1 : 2;
            return true;
        }
    }
    return false;
}

// ============================================================ CTupletChunk

CTupletChunk::CTupletChunk(DWORD nId, CTupletChunkData* pData)
    : CLongChunk(MakeTag("tup~"), nId, pData)
{
}

bool CTupletChunk::IsPendingSelected() const
{
    // Pending selection is held by the data object, so marking one piece marks the tuplet in every
    // measure it crosses.
    return m_pData != nullptr && m_pData->IsPendingSelected();
}

void CTupletChunk::SetPendingSelected()
{
    if (m_pData != nullptr)
        m_pData->SetPendingSelected();
}

void CTupletChunk::ClearPendingSelected()
{
    if (m_pData != nullptr)
        m_pData->ClearPendingSelected();
}

int CTupletChunk::GetToolId(CDrawnItem*)
{
    return m_pData != nullptr ? GetKindData()->GetToolIdOfRatio() : ID_TOOL_CUSTOM_TUPLET;
}

bool CTupletChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // The septuplet tool is tested by itself, so it is accepted wherever its id lies relative to
    // the range.
    const bool bTupletTool = nTool == 0 || (nTool >= ID_TOOL_DUPLET && nTool <= ID_TOOL_CUSTOM_TUPLET)
                             || nTool == ID_TOOL_SEPTUPLET;
    // Bit 0 of the option accepts at once. Mode bit 0x40 also needs a tuplet tool or none, the
    // bits of the third group ignore the tool, and 0x10010 needs both of its bits and no tool.
    return (nOption & 1) != 0 || ((nMode & 0x40) != 0 && bTupletTool) || (nMode & (0x100 | 0x400 | 0x100000)) != 0
           || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

int CTupletChunk::GetBracketStyle() const
{
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    const int style = pProperties != nullptr ? pProperties->GetLocalInt(PROP_TRIPLET_ANGLE) : 0;
    // A document without the setting draws the default flat bracket.
    return style >= 0 && style <= 3 ? style : 0;
}

void CTupletChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (m_pData == nullptr || pEntry == nullptr)
        return;
    const CTupletChunkData* pData = GetKindData();
    const int style = GetBracketStyle();
    // Styles 1 and 2 have an end height of their own. In the others the end handle takes the start
    // height, so it sits on the level line.
    const int endWord = int(style == 1 || style == 2 ? pData->GetBracketPitch(1) : pData->GetBracketPitch(0));
    const int space = GetEntryStaffSpace(pEntry);
    // A tuplet within one measure has a single piece that is both first and last, so it gets both
    // handles.
    if (IsFirstPiece())
        AddHandle(pPool, pIndices, pEntry->left, int(pData->GetBracketPitch(0)), 3, 1, GetStartExtension(space),
                  HANDLE_LINE_RELATIVE_X);
    if (IsLastPiece())
        AddHandle(pPool, pIndices, pEntry->right, endWord, 3, 2, GetEndExtension(space), HANDLE_LINE_RELATIVE_X);
}

void CTupletChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    if (m_pData == nullptr || pItem == nullptr)
        return;
    CTupletChunkData* pData = GetKindData();
    const int style = GetBracketStyle();
    // Both ends are written even though the start height alone is used in these styles; a later
    // change to style 1 or 2 then starts from a level bracket.
    if (style == 0 || style == 3) {
        pData->SetBracketPitchUndoable(pTransaction, 0, DWORD(y));
        pData->SetBracketPitchUndoable(pTransaction, 1, DWORD(y));
    } else {
        if ((pItem->handleKind & 1) != 0)
            pData->SetBracketPitchUndoable(pTransaction, 0, DWORD(y));
        if ((pItem->handleKind & 2) != 0)
            pData->SetBracketPitchUndoable(pTransaction, 1, DWORD(y));
    }
    CLongChunk::DragTo(pItem, x, y, pTransaction);
}

void CTupletChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices, int)
{
    if (m_pData == nullptr)
        return;
    CTupletChunkData* pData = GetKindData();
    const int style = GetBracketStyle();
    const int a = int(pData->GetBracketPitch(0));
    const int b = style == 1 || style == 2 ? int(pData->GetBracketPitch(1)) : a;
    // The extension belongs to the end of the whole tuplet, so a piece that continues in the next
    // measure stops at its own right edge.
    const int e = IsLastPiece() ? pData->GetEndExtension(nStaffSpace) : 0;
    // A negative index means that no entry was given, and then nothing is added to pIndices.
    // Otherwise the box runs from the lower of the two heights minus 512 to the higher plus 512,
    // so it also fits a bracket that slopes either way.
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    (*pPool)[index].Set(this, nOriginX + m_nPieceLeft, std::min(a, b) - 512, nOriginX + m_nPieceRight + e,
                        std::max(a, b) + 512, nOriginX + m_nPieceLeft);
    pIndices->push_back(index);
}

// ======================================================= creation

CTupletChunkData* CreateTupletUndoable(CTransaction* pTransaction, CMeasure* pStartMeasure, int nStartX,
                                       CMeasure* pEndMeasure, int nEndX)
{
    // The staff comes from the start measure and owns the new data, even when the end measure is
    // another one.
    CStaff* pStaff = pStartMeasure != nullptr ? pStartMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr || pEndMeasure == nullptr)
        return nullptr;
    DWORD* pCounter = pStaff->GetIdCounter();
    // A transaction supplies the ids even when it keeps no history; the staff's counter serves
    // only without one. The result 0 means that no id could be had.
    auto newId = [&]() -> DWORD {
        if (pTransaction != nullptr)
            return pTransaction->NewObjectId();
        return pCounter != nullptr ? TakeNextObjectId(pCounter) : 0;
    };
    const DWORD id = newId();
    if (id == 0)
        return nullptr;
    const DWORD startTag = MakeTag("tup[");
    const DWORD endTag = MakeTag("tup]");
    // With a history, each step runs as an atom that can be undone. The direct path further down
    // makes the same steps through the static functions of the same operations.
    if (pTransaction != nullptr && pTransaction->HasHistory()) {
        if (!pTransaction->Execute(new COpLongChunkCreate(pStaff, MakeTag("tup-"), id, 0)))
            return nullptr;
        // Execute reports just success, so the new object is looked up by its id.
        auto* pData = dynamic_cast<CTupletChunkData*>(pStaff->FindLongChunkData(id));
        if (pData == nullptr)
            return nullptr;
        pTransaction->Execute(new COpLongChunkEndCreate(pData, pStartMeasure, startTag, newId(), nStartX));
        pTransaction->Execute(new COpLongChunkEndCreate(pData, pEndMeasure, endTag, newId(), nEndX));
        // Recalc waits until both markers exist. The new tuplet still has its starting values, 3
        // in the time of 2 with the text "3" and voice -1, and the caller sets anything else
        // afterwards.
        pData->Recalc();
        return pData;
    }
    if (!COpLongChunkCreate::CreateData(pStaff, MakeTag("tup-"), id, 0))
        return nullptr;
    auto* pData = dynamic_cast<CTupletChunkData*>(pStaff->FindLongChunkData(id));
    COpLongChunkEndCreate::ApplyTo(pData, pStartMeasure, startTag, newId(), nStartX);
    COpLongChunkEndCreate::ApplyTo(pData, pEndMeasure, endTag, newId(), nEndX);
    pData->Recalc();
    return pData;
}

} // namespace qv
