/*
 * Keeps one staff's share of one column of a score: its chunks in order of position, the clefs,
 * dynamics and key signature in force, and the links to its system and staff. Loading takes three
 * steps: Read stores link ids, Link turns them into pointers as the objects arrive, and AfterLoad
 * drops links that are not mutual, sorts and rebuilds. Edits go through AddChunk and RemoveChunk,
 * which keep the list and refresh what depends on it. Positions are fractions of the measure,
 * 32768 being its full width or length.
 */
#include "Score/Measure.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/KeySignature.h"
#include "Score/LongPedal.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/OpMeasure.h"
#include "Score/Operations/Transaction.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"
#include "Score/VisitingEvent.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <numeric>
#include <utility>

namespace qv {

namespace {

// Row numbers of m_linkIds, in the order PrepareLinkIds lays them out. The system, staff and key
// rows hold one id each, the chunk row as many as the record lists.
constexpr int MEASURE_ROW_SYSTEM = 0;
constexpr int MEASURE_ROW_STAFF = 1;
constexpr int MEASURE_ROW_CHUNKS = 2;
constexpr int MEASURE_ROW_KEY_SIGNATURE = 3;

// The record's version gates.
constexpr WORD kFirstVersionWithLyricsPos = 518;
// The gated fields sit in the middle of the record, so a wrong gate would shift everything that is
// read after them.
constexpr WORD kFirstVersionWithLines = 576;
constexpr WORD kFirstVersionWithHiddenLines = 580;

// The kinds a measure holds in its chunk list (start and end markers of
// spanners among them); anything else a stored chunk id names is not taken.
constexpr DWORD kMeasureChunkTags[] = {
    MakeTag("acc["), MakeTag("acc]"), MakeTag("al8["), MakeTag("al8]"), MakeTag("bend"), MakeTag("brth"),
    MakeTag("chpr"), MakeTag("clef"), MakeTag("cre["), MakeTag("cre]"), MakeTag("ctrl"), MakeTag("dyn["),
    MakeTag("dyn]"), MakeTag("dyns"), MakeTag("expr"), MakeTag("fing"), MakeTag("guch"), MakeTag("kepr"),
    MakeTag("meta"), MakeTag("oss["), MakeTag("oss]"), MakeTag("pchg"), MakeTag("ped^"), MakeTag("pedl"),
    MakeTag("slu["), MakeTag("slu]"), MakeTag("sysx"), MakeTag("temk"), MakeTag("temp"), MakeTag("temr"),
    MakeTag("text"), MakeTag("tri["), MakeTag("tri]"), MakeTag("tup["), MakeTag("tup]"), MakeTag("vert"),
};

bool IsMeasureChunkTag(DWORD nTag)
{
    return std::find(std::begin(kMeasureChunkTags), std::end(kMeasureChunkTags), nTag) != std::end(kMeasureChunkTags);
}

// A tag of 0 stands for any kind, which lets the find methods share one test.
bool TagMatches(const CChunk* pChunk, DWORD nTag)
{
    return nTag == 0 || pChunk->GetTag() == nTag;
}

// A vertical event, or the visiting event of one on a neighbouring staff.
CVeBaseChunk* AsEventOrVisitor(CMeasureChunk* pChunk)
{
    // The tag is tested first because the static_cast checks nothing itself.
    if (pChunk == nullptr || (pChunk->GetTag() != TAG_VERTICAL_EVENT && pChunk->GetTag() != TAG_VISITING_EVENT))
        return nullptr;
    return static_cast<CVeBaseChunk*>(pChunk);
}

} // namespace

CMeasure::CMeasure(DWORD nId)
    : CScoreObject(MakeTag("meas"), nId)
{
}

CMeasure::~CMeasure()
{
    // A destroyed clef clears the pointers of the measures that name it, so
    // the measure's own clefs leave nothing behind. Each chunk leaves the
    // list just before it is destroyed: destroying a chord can make its beam
    // rebuild and destroy its piece here, which then leaves the list too
    // and is not met again.
    while (!m_chunks.empty()) {
        CMeasureChunk* pChunk = m_chunks.front();
        m_chunks.erase(m_chunks.begin());
        pChunk->SetMeasurePointer(nullptr);
        delete pChunk;
    }
    // The clefs still named here can belong to other measures. Clearing them through the setters
    // takes this measure off their lists, so that they keep no pointer to it.
    SetStartClef(nullptr);
    SetEndClef(nullptr);
    SetStartDynamics(nullptr);
    SetEndDynamics(nullptr);
    if (m_pKeySignature != nullptr)
        m_pKeySignature->DetachFromMeasure(this, true, nullptr);
    // A system or staff still naming the measure lets go of it.
    if (m_pSystem != nullptr) {
        // The slot is looked up by pointer, so one that has been given to another measure in the
        // meantime is left alone.
        const int index = m_pSystem->IndexOfMeasure(this);
        if (index >= 0)
            m_pSystem->SetMeasure(index, nullptr);
    }
    if (m_pStaff != nullptr) {
        const int index = m_pStaff->GetMeasureIndex(this);
        if (index >= 0)
            m_pStaff->SetMeasure(index, nullptr);
    }
}

// ------------------------------------------------------------------ record

void CMeasure::PrepareLinkIds()
{
    // A measure being read has no rows yet: system, staff, chunks, key.
    if (m_linkIds.empty()) {
        m_linkIds.LayOut({1, 1, 0, 1});
        return;
    }
    // Ids already present are kept. The one-id rows are brought to length 1 so that index 0 is
    // valid, and a missing id becomes 0; the chunk row is left out because its length is free.
    m_linkIds.resize(4);
    for (int row : {MEASURE_ROW_SYSTEM, MEASURE_ROW_STAFF, MEASURE_ROW_KEY_SIGNATURE})
        m_linkIds[size_t(row)].resize(1, 0);
}

void CMeasure::AddChunkId(DWORD nId)
{
    // An id can be added to a measure that was not read from a stream, so the rows are laid out
    // first.
    PrepareLinkIds();
    m_linkIds[MEASURE_ROW_CHUNKS].push_back(int(nId));
}

void CMeasure::SetKeySignatureId(DWORD nId)
{
    PrepareLinkIds();
    m_linkIds[MEASURE_ROW_KEY_SIGNATURE][0] = int(nId);
}

void CMeasure::SetLinkIds(DWORD nKeySignatureId, DWORD nSystemId)
{
    PrepareLinkIds();
    // The system and key ids are replaced; the staff id and the chunk row stay as they are.
    m_linkIds[MEASURE_ROW_SYSTEM][0] = int(nSystemId);
    m_linkIds[MEASURE_ROW_KEY_SIGNATURE][0] = int(nKeySignatureId);
}

void CMeasure::Read(CRozReader* pReader)
{
    // Stays set until AfterLoad, and lets AddChunk skip column rebuilds that AfterLoad makes in
    // any case.
    m_bAwaitingAfterLoad = true;
    PrepareLinkIds();
    pReader->ReadRaw(&m_linkIds[MEASURE_ROW_SYSTEM][0], 4);
    pReader->ReadRaw(&m_linkIds[MEASURE_ROW_STAFF][0], 4);
    pReader->ReadRaw(&m_linkIds[MEASURE_ROW_KEY_SIGNATURE][0], 4);
    pReader->ReadRaw(&m_nSpaceAbove, 4);
    pReader->ReadRaw(&m_nSpaceBelow, 4);
    WORD staffSpace = 0;
    pReader->ReadRaw(&staffSpace, 2);
    // Widened from an unsigned word: a stored 40000 stays 40000 and does not turn negative.
    m_nStaffSpace = staffSpace;
    const WORD version = pReader->GetVersion();
    // For an older stream the gated members keep the values they had before the call. Write stores
    // all of them without a gate, so what it writes has to carry version 580 or later to be read
    // in step.
    if (version >= kFirstVersionWithLyricsPos)
        pReader->ReadRaw(&m_nLyricsPos, 4);
    if (version >= kFirstVersionWithLines) {
        pReader->ReadRaw(&m_nLowestLinePos, 4);
        pReader->ReadRaw(&m_nLineCount, 4);
    }
    if (version >= kFirstVersionWithHiddenLines)
        pReader->ReadRaw(&m_nHiddenLines, 4);
    short page = 0;
    pReader->ReadRaw(&page, 2);
    // Reading through a signed short keeps the mark -1, for which no rectangle follows in the
    // stream.
    m_nRecogPage = page;
    if (page != -1) {
        // Stored left, right, top, bottom.
        pReader->ReadRaw(&m_recogRect[0], 4);
        pReader->ReadRaw(&m_recogRect[2], 4);
        pReader->ReadRaw(&m_recogRect[1], 4);
        pReader->ReadRaw(&m_recogRect[3], 4);
    }
    BYTE flag = 0;
    pReader->ReadRaw(&flag, 1);
    m_bVisible = flag != 0;
    pReader->ReadRaw(&flag, 1);
    m_bRepeatLast = flag != 0;
    // The ids stay unresolved here; Link matches them against the objects it is given one by one.
    pReader->ReadIdVector(m_linkIds[MEASURE_ROW_CHUNKS]);
}

void CMeasure::Link(CScoreObject* pObject)
{
    const DWORD tag = pObject->GetTag();
    const DWORD id = pObject->GetId();
    // A measure that was neither read nor given ids has no rows, and indexing them below would go
    // out of bounds.
    if (m_linkIds.size() < 4)
        return;
    if (tag == MakeTag("syst") && DWORD(m_linkIds[MEASURE_ROW_SYSTEM][0]) == id) {
        // A system that took the measure already keeps it: with two systems
        // of one id in a damaged file, the measure must not name the other.
        if (m_pSystem == nullptr || m_pSystem->IndexOfMeasure(this) < 0)
            m_pSystem = dynamic_cast<CSystem*>(pObject);
    } else if (tag == MakeTag("staf") && DWORD(m_linkIds[MEASURE_ROW_STAFF][0]) == id) {
        m_pStaff = dynamic_cast<CStaff*>(pObject);
    } else if (tag == MakeTag("kysg") && DWORD(m_linkIds[MEASURE_ROW_KEY_SIGNATURE][0]) == id) {
        auto* pKey = dynamic_cast<CKeySignatureChunk*>(pObject);
        // The first key signature with the id is kept, so another object of the same id changes
        // nothing.
        if (pKey != nullptr && m_pKeySignature == nullptr) {
            m_pKeySignature = pKey;
            // The key signature sorts its list once everything is loaded.
            pKey->AddGovernedMeasure(this);
        }
    } else if (IsMeasureChunkTag(tag)) {
        CMeasureChunk* pChunk = pObject->AsMeasureChunk();
        if (pChunk == nullptr || !FindChunkLinkId(id))
            return;
        // An object already held as the key signature is not taken into the chunk list as well,
        // which would give it two places in the measure.
        if (m_pKeySignature != nullptr && m_pKeySignature->GetId() == id)
            return;
        // Only a chunk that names this measure is taken, and only by one
        // measure: a damaged file that lists it twice cannot make two owners.
        // A chunk is given its measure only here, so one that has a measure
        // already is held by this measure or another.
        if (pChunk->GetMeasure() != nullptr || pChunk->GetLinkedMeasureId() != m_nId)
            return;
        pChunk->SetMeasurePointer(this);
        // The row names every chunk the measure takes: room for them at once.
        if (m_chunks.empty())
            m_chunks.reserve(std::as_const(m_linkIds)[MEASURE_ROW_CHUNKS].size());
        // Appended in the order of linking, not by position; AfterLoad sorts the list.
        m_chunks.push_back(pChunk);
    }
}

bool CMeasure::FindChunkLinkId(DWORD nId)
{
    // Links come in the order of the row, so the id is nearly always found
    // right after the last one: searching the whole row for every chunk
    // made linking a measure quadratic in its chunks.
    const std::span<const int> row = std::as_const(m_linkIds)[MEASURE_ROW_CHUNKS];
    // The cursor is capped at the row's length, so a row shorter than the cursor gives an empty
    // first search instead of an invalid iterator.
    const auto from = row.begin() + std::ptrdiff_t(std::min(m_nChunkLinkCursor, row.size()));
    const auto found = std::find(from, row.end(), int(nId));
    if (found != row.end()) {
        m_nChunkLinkCursor = size_t(found - row.begin()) + 1;
        return true;
    }
    // With the row 7, 9, 12 and the cursor past 12, id 9 is missed by the first search and found
    // by this one over the front. The cursor stays where it is, so later searches still begin
    // behind the furthest match.
    return std::find(row.begin(), from, int(nId)) != from;
}

void CMeasure::AfterLoad()
{
    // A system or staff of a damaged file that names the measure without
    // holding it is not the measure's.
    if (m_pSystem != nullptr && m_pSystem->IndexOfMeasure(this) < 0)
        m_pSystem = nullptr;
    if (m_pStaff != nullptr && m_pStaff->GetMeasureIndex(this) < 0)
        m_pStaff = nullptr;
    // From here on AddChunk rebuilds the column for spanner pieces again.
    m_bAwaitingAfterLoad = false;
    // Linking left the chunks in the order they arrived, so they are sorted before anything is
    // rebuilt from them.
    SortChunks();
    RebuildVerticalEvents(0);
}

void CMeasure::CollectObjects(CScoreObjectList* pList)
{
    for (CMeasureChunk* pChunk : m_chunks)
        pChunk->CollectObjects(pList);
    // One key signature can govern several measures; collecting it from its owner alone puts it
    // into the list once.
    if (OwnsKeySignature())
        m_pKeySignature->CollectObjects(pList);
}

bool CMeasure::OwnsKeySignature() const
{
    return m_pKeySignature != nullptr && m_pKeySignature->GetOwner() == this;
}

void CMeasure::Write(CRozWriter* pWriter, bool bSelectionOnly)
{
    pWriter->BeginRecord(m_nTag, m_nId);
    const DWORD systemId = m_pSystem != nullptr ? m_pSystem->GetId() : 0;
    const DWORD staffId = m_pStaff != nullptr ? m_pStaff->GetId() : 0;
    // A measure governed by a key signature it does not own stores 0, so that the id goes with the
    // owner, which also writes the key's record below.
    const DWORD keyId = OwnsKeySignature() ? m_pKeySignature->GetId() : 0;
    pWriter->WriteRaw(&systemId, 4);
    pWriter->WriteRaw(&staffId, 4);
    pWriter->WriteRaw(&keyId, 4);
    pWriter->WriteRaw(&m_nSpaceAbove, 4);
    pWriter->WriteRaw(&m_nSpaceBelow, 4);
    // The field holds 16 bits: a larger space would come back as another
    // value, so it is stored as the largest one the field holds.
    if (m_nStaffSpace < 0 || m_nStaffSpace > kMaxStaffSpace)
        LOG(WARNING) << "Staff space " << m_nStaffSpace << " of measure " << m_nId << " stored as "
                     << std::clamp(m_nStaffSpace, 0, kMaxStaffSpace);
    const WORD staffSpace = WORD(std::clamp(m_nStaffSpace, 0, kMaxStaffSpace));
    pWriter->WriteRaw(&staffSpace, 2);
    pWriter->WriteRaw(&m_nLyricsPos, 4);
    pWriter->WriteRaw(&m_nLowestLinePos, 4);
    pWriter->WriteRaw(&m_nLineCount, 4);
    pWriter->WriteRaw(&m_nHiddenLines, 4);
    const short page = short(m_nRecogPage);
    pWriter->WriteRaw(&page, 2);
    if (m_nRecogPage != -1) {
        // The same order as in Read: left, right, top, bottom, while m_recogRect itself holds
        // left, top, right, bottom.
        pWriter->WriteRaw(&m_recogRect[0], 4);
        pWriter->WriteRaw(&m_recogRect[2], 4);
        pWriter->WriteRaw(&m_recogRect[1], 4);
        pWriter->WriteRaw(&m_recogRect[3], 4);
    }
    const BYTE visible = m_bVisible ? 1 : 0;
    const BYTE repeat = m_bRepeatLast ? 1 : 0;
    pWriter->WriteRaw(&visible, 1);
    pWriter->WriteRaw(&repeat, 1);

    // A selection carries the measure's own start clef, selected or not, and
    // never 'meta' chunks.
    CClefChunk* pOwnStartClef = nullptr;
    std::vector<CMeasureChunk*> written;
    if (bSelectionOnly) {
        if (m_pStartClef != nullptr && m_pStartClef->GetMeasure() == this)
            pOwnStartClef = m_pStartClef;
        if (pOwnStartClef != nullptr)
            written.push_back(pOwnStartClef);
        for (CMeasureChunk* pChunk : m_chunks) {
            // The measure's own start clef was put first above, so it is passed over here and not
            // written twice.
            if (pChunk->IsSelected() && pChunk != m_pStartClef && pChunk->GetTag() != MakeTag("meta"))
                written.push_back(pChunk);
        }
    } else {
        // A copy, because the filter below must not take anything out of the measure itself.
        written = m_chunks;
    }
    // Spanner pieces are rebuilt from their data, visiting events made on
    // demand and the copies of pedal steps and marks kept by their owners:
    // none is stored.
    std::erase_if(written, [](const CMeasureChunk* pChunk) {
        return pChunk->IsLongChunk() || pChunk->GetTag() == TAG_VISITING_EVENT
               || pChunk->GetTag() == TAG_PEDAL_STEP_VISITOR || pChunk->GetTag() == TAG_PEDAL_MARK_VISITOR;
    });
    // The count is a 16-bit field. Both loops below stop at it, so no chunk's record is written
    // without its id standing in the measure's record.
    const WORD count = WORD(std::min<size_t>(written.size(), 0xFFFF));
    pWriter->WriteRaw(&count, 2);
    for (size_t i = 0; i < count; ++i) {
        const DWORD id = written[i]->GetId();
        pWriter->WriteRaw(&id, 4);
    }
    pWriter->EndRecord();

    // The chunks follow as records of their own once the measure's record has ended; the measure
    // refers to them by id alone.
    for (size_t i = 0; i < count; ++i)
        written[i]->Write(pWriter, bSelectionOnly);
    if (OwnsKeySignature() && (!bSelectionOnly || m_pKeySignature->IsSelected()))
        m_pKeySignature->Write(pWriter, bSelectionOnly);
}

// ------------------------------------------------------- place in the part

int CMeasure::GetSystemIndex() const
{
    return m_pSystem != nullptr ? m_pSystem->GetIndex() : -1;
}

void CMeasure::SetSystemAndVisible(CSystem* pSystem, bool bVisible)
{
    // Sets the measure's side of the link only. The system's slot is not touched here, unlike in
    // AttachToStaff.
    m_pSystem = pSystem;
    m_bVisible = bVisible;
}

void CMeasure::AttachToStaff(CSystem* pSystem, CStaff* pStaff)
{
    // Both pointers are set first because GetPrevMeasureOfStaff below finds the neighbour through
    // them.
    m_pStaff = pStaff;
    m_pSystem = pSystem;
    if (pSystem != nullptr && pStaff != nullptr) {
        // The two tables are indexed crosswise: the system's by staff index, the staff's by system
        // index.
        pSystem->SetMeasure(pStaff->GetIndex(), this);
        pStaff->SetMeasure(pSystem->GetIndex(), this);
    }
    m_bVisible = false;
    if (CMeasure* pPrevious = GetPrevMeasureOfStaff()) {
        if (pPrevious->m_pKeySignature != nullptr)
            pPrevious->m_pKeySignature->AttachToMeasure(this);
        // The new measure goes on in the clef the previous one ends in (its
        // start clef, unless a clef inside it changed it).
        if (CClefChunk* pCarried = pPrevious->m_pEndClef != nullptr ? pPrevious->m_pEndClef : pPrevious->m_pStartClef) {
            // Start and end are the same clef, since no clef inside the new measure is considered
            // at this point.
            SetStartClef(pCarried);
            SetEndClef(pCarried);
        }
    }
    // The MIDI measure of a new measure is created by the MIDI model when
    // the staff and the system have their MIDI peers.
}

void CMeasure::Detach(CScoreObjectList* pRemoved)
{
    // Both links are needed to find the two slots. A slot is cleared only while it holds this
    // measure, so a replacement already put there stays.
    if (m_pSystem != nullptr && m_pStaff != nullptr) {
        if (m_pSystem->GetMeasure(m_pStaff->GetIndex()) == this)
            m_pSystem->SetMeasure(m_pStaff->GetIndex(), nullptr);
        if (m_pStaff->GetMeasure(m_pSystem->GetIndex()) == this)
            m_pStaff->SetMeasure(m_pSystem->GetIndex(), nullptr);
    }
    // This deletes the measure, so neither this method nor its caller may use it afterwards.
    Destroy(pRemoved);
}

void CMeasure::Destroy(CScoreObjectList* pRemoved)
{
    if (m_pSystem != nullptr) {
        const int index = m_pSystem->IndexOfMeasure(this);
        if (index >= 0)
            m_pSystem->SetMeasure(index, nullptr);
    }
    SetStartClef(nullptr);
    SetEndClef(nullptr);
    SetStartDynamics(nullptr);
    SetEndDynamics(nullptr);
    // The destructor detaches the key signature too, but without a list; doing it here first hands
    // the caller's list on to it.
    if (m_pKeySignature != nullptr)
        m_pKeySignature->DetachFromMeasure(this, true, pRemoved);
    // Recorded before the object goes. The entry tells which measure was removed, but after the
    // delete below it must not be followed.
    if (pRemoved != nullptr)
        pRemoved->push_back(this);
    delete this;
}

// ------------------------------------------------------------ chunk list

bool CMeasure::AddChunk(CMeasureChunk* pChunk)
{
    // When SetMeasure returns true nothing is left to do here. On false this method lists the
    // chunk and refreshes what depends on it.
    if (!pChunk->SetMeasure(this)) {
        // A chunk that is listed already may have changed its position, so the list is sorted
        // again and the chunk not entered twice.
        if (std::find(m_chunks.begin(), m_chunks.end(), pChunk) == m_chunks.end())
            InsertChunkInOrder(pChunk);
        else
            SortChunks();
        // A load adds every spanner's pieces before the measures' own
        // after-load steps rebuild them: a rebuild for each piece was a
        // fifth of opening a large score.
        if (!(m_bAwaitingAfterLoad && pChunk->IsLongChunk() && IsColumnLocked()))
            RebuildColumn();
        // A new mark changes what follows along the staff; a new event
        // plays under the mark in force at it.
        if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL && m_pStaff != nullptr)
            m_pStaff->UpdateDynamicsContexts();
        else if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            RefreshDynamics();
    }
    return true;
}

bool CMeasure::RemoveChunk(CMeasureChunk* pChunk, bool bDestroy, CScoreObjectList* pRemoved)
{
    if (!pChunk->RemoveFromMeasure(this, bDestroy, pRemoved)) {
        // The chunk leaves the list before the refreshes, so that they no longer meet it, and is
        // deleted last because its tag is still read in between.
        std::erase(m_chunks, pChunk);
        // While the measure is closing, the clef chain, the dynamics and the column are not
        // brought up to date.
        if (!m_bClosing) {
            if (pChunk->GetTag() == TAG_CLEF && m_pStaff != nullptr)
                m_pStaff->RefreshClefChain();
            if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL && m_pStaff != nullptr)
                m_pStaff->UpdateDynamicsContexts();
            RebuildColumn();
        }
        if (pRemoved != nullptr)
            pRemoved->push_back(pChunk);
        if (bDestroy)
            delete pChunk;
    }
    return true;
}

void CMeasure::InsertChunkInOrder(CMeasureChunk* pChunk)
{
    const auto byX = [](const CMeasureChunk* a, const CMeasureChunk* b) { return a->GetPosition() < b->GetPosition(); };
    // The binary search below needs a sorted list, and listed chunks can have changed position
    // since the last sort. In that case the new chunk is appended and the whole list sorted.
    if (!std::is_sorted(m_chunks.begin(), m_chunks.end(), byX)) {
        m_chunks.push_back(pChunk);
        SortChunks();
        return;
    }
    // After every chunk at its x, as the stable sort puts the last one.
    m_chunks.insert(std::upper_bound(m_chunks.begin(), m_chunks.end(), pChunk, byX), pChunk);
}

void CMeasure::SortChunks()
{
    // The stable sort keeps chunks of one x in their order. That order is the rank
    // GetRankAtPosition reports, and RefreshClefContext depends on it.
    std::stable_sort(m_chunks.begin(), m_chunks.end(),
                     [](const CMeasureChunk* a, const CMeasureChunk* b) { return a->GetPosition() < b->GetPosition(); });
}

int CMeasure::GetRankAtPosition(const CMeasureChunk* pChunk) const
{
    // The rank counts the chunks of the same x that stand before this one: in a list at x 0, 100,
    // 100 and 100 the last has rank 2. A chunk that is not listed gives -1.
    int rank = 0;
    for (const CMeasureChunk* pEach : m_chunks) {
        if (pEach == pChunk)
            return rank;
        if (pEach->GetPosition() == pChunk->GetPosition())
            ++rank;
    }
    return -1;
}

void CMeasure::SetRankAtPosition(CMeasureChunk* pChunk, int nRank)
{
    const auto found = std::find(m_chunks.begin(), m_chunks.end(), pChunk);
    if (found == m_chunks.end() || nRank < 0 || GetRankAtPosition(pChunk) == nRank)
        return;
    m_chunks.erase(found);
    const int x = pChunk->GetPosition();
    // Finds the first place at or after x, then steps over nRank chunks of that x. With two others
    // at x 100, rank 1 puts the chunk between them and rank 5 behind both.
    auto at = std::find_if(m_chunks.begin(), m_chunks.end(), [x](const CMeasureChunk* p) { return p->GetPosition() >= x; });
    for (; nRank > 0 && at != m_chunks.end() && (*at)->GetPosition() == x; --nRank)
        ++at;
    m_chunks.insert(at, pChunk);
    if (pChunk->GetTag() == TAG_CLEF && m_pStaff != nullptr)
        m_pStaff->RefreshClefChain();
    // The events read their clef, accidentals and loudness in the chunks'
    // order: undo moving an event back before a flat of its x left it flat.
    RefreshClefContext();
    if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL && m_pStaff != nullptr)
        m_pStaff->UpdateDynamicsContexts();
    else
        RefreshDynamics();
    RebuildColumn();
}

void CMeasure::TransferChunksTo(CMeasure* pTarget)
{
    // The list is emptied into a local first, so changes to m_chunks while the chunks move cannot
    // upset the loop.
    std::vector<CMeasureChunk*> chunks;
    chunks.swap(m_chunks);
    for (CMeasureChunk* pChunk : chunks) {
        pChunk->SetMeasurePointer(nullptr);
        pChunk->SetMeasure(pTarget);
    }
}

CMeasure::ChunkWalk CMeasure::TakeChunkWalk() const
{
    // The id tells a chunk from a new one that took the address of a
    // destroyed one (a rebuilt piece gets a new id).
    ChunkWalk walk;
    walk.reserve(m_chunks.size());
    for (CMeasureChunk* pChunk : m_chunks)
        walk.emplace_back(pChunk, pChunk->GetId());
    return walk;
}

void CMeasure::ForEachChunkStillListed(const std::function<void(CMeasureChunk*)>& fn, const CMeasure* pAlso)
{
    // The walk is a snapshot, so fn may add, remove or destroy chunks. Chunks added while it runs
    // are not visited.
    ForEachChunkStillListed(TakeChunkWalk(), fn, pAlso);
}

void CMeasure::ForEachChunkStillListed(const ChunkWalk& walk, const std::function<void(CMeasureChunk*)>& fn,
                                       const CMeasure* pAlso)
{
    const auto listed = [](const CMeasure* pMeasure, const CMeasureChunk* pChunk) {
        return pMeasure != nullptr && std::find(pMeasure->m_chunks.begin(), pMeasure->m_chunks.end(), pChunk)
                                          != pMeasure->m_chunks.end();
    };
    for (const auto& [pChunk, id] : walk) {
        // The search through the lists compares addresses and has to come first, since GetId may
        // be called only on a chunk that still exists. A chunk that has gone over to pAlso in the
        // meantime is still visited.
        if ((listed(this, pChunk) || listed(pAlso, pChunk)) && pChunk->GetId() == id)
            fn(pChunk);
    }
}

void CMeasure::CollectChunksAndSelf(CScoreObjectList* pList)
{
    // The chunks go in before the measure itself; the key signature is not added.
    pList->insert(pList->end(), m_chunks.begin(), m_chunks.end());
    pList->push_back(this);
}

bool CMeasure::IsColumnLocked() const
{
    // The lock flag alone is not enough: without a time signature there is nothing to hold the
    // column to.
    return m_pSystem != nullptr && m_pSystem->IsLockedToTimeSignature() && m_pSystem->GetTimeSignature() != nullptr;
}

void CMeasure::RebuildColumn()
{
    // The other measures of the column read this one only through the
    // column's content duration and rhythm marks, which count only when the
    // column is not held to its time signature: a column of a thousand
    // staves would otherwise be rebuilt whole for every chunk added to it.
    if (m_pSystem != nullptr && !IsColumnLocked() && m_pSystem->IndexOfMeasure(this) >= 0)
        m_pSystem->RebuildVerticalEvents();
    else
        RebuildVerticalEvents(0);
}

// ---------------------------------------------------------- finding chunks

CChunk* CMeasure::FindChunkById(DWORD nId) const
{
    // The key signature is kept outside the chunk list, so it is compared on its own.
    if (m_pKeySignature != nullptr && m_pKeySignature->GetId() == nId)
        return m_pKeySignature;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetId() == nId)
            return pChunk;
    }
    return nullptr;
}

CMeasureChunk* CMeasure::FindFirstChunk(DWORD nTag) const
{
    // A null start means the beginning of the measure to FindNextChunk and the end of it to
    // FindPrevChunk.
    return FindNextChunk(nullptr, nTag);
}

CMeasureChunk* CMeasure::FindLastChunk(DWORD nTag) const
{
    return FindPrevChunk(nullptr, nTag);
}

CMeasureChunk* CMeasure::FindNextChunk(const CChunk* pAfter, DWORD nTag) const
{
    auto it = m_chunks.begin();
    if (pAfter != nullptr) {
        // A start chunk that is not in this measure gives null, not a search from the beginning.
        it = std::find(m_chunks.begin(), m_chunks.end(), pAfter);
        if (it == m_chunks.end())
            return nullptr;
        ++it;
    }
    for (; it != m_chunks.end(); ++it) {
        if (TagMatches(*it, nTag))
            return *it;
    }
    return nullptr;
}

CMeasureChunk* CMeasure::FindPrevChunk(const CChunk* pBefore, DWORD nTag) const
{
    // The mirror of FindNextChunk: incrementing a reverse iterator moves toward the beginning of
    // the measure.
    auto it = m_chunks.rbegin();
    if (pBefore != nullptr) {
        it = std::find(m_chunks.rbegin(), m_chunks.rend(), pBefore);
        if (it == m_chunks.rend())
            return nullptr;
        ++it;
    }
    for (; it != m_chunks.rend(); ++it) {
        if (TagMatches(*it, nTag))
            return *it;
    }
    return nullptr;
}

CMeasureChunk* CMeasure::FindFirstNonClef(DWORD nTag) const
{
    for (CMeasureChunk* pChunk : m_chunks) {
        // With nTag 0 this gives the first chunk that is not a clef; asked for TAG_CLEF it finds
        // nothing.
        if (TagMatches(pChunk, nTag) && pChunk->GetTag() != TAG_CLEF)
            return pChunk;
    }
    return nullptr;
}

CMeasureChunk* CMeasure::FindFirstPending(DWORD nTag) const
{
    for (CMeasureChunk* pChunk : m_chunks) {
        if (TagMatches(pChunk, nTag) && pChunk->IsPendingSelected())
            return pChunk;
    }
    return nullptr;
}

bool CMeasure::HasChunkOfTag(DWORD nTag) const
{
    return FindFirstChunk(nTag) != nullptr;
}

CClefChunk* CMeasure::FindClefAtStart() const
{
    for (CMeasureChunk* pChunk : m_chunks) {
        // A clef further inside does not count, as it does not hold from the beginning of the
        // measure.
        if (pChunk->GetTag() == TAG_CLEF && pChunk->GetPosition() == 0)
            return static_cast<CClefChunk*>(pChunk);
    }
    return nullptr;
}

CClefChunk* CMeasure::GetClefAt(int x) const
{
    CClefChunk* pClef = m_pStartClef;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_CLEF)
            pClef = static_cast<CClefChunk*>(pChunk);
        if (pChunk->GetPosition() > x)
            break;
    }
    return pClef;
}

bool CMeasure::IsEmpty() const
{
    return std::all_of(m_chunks.begin(), m_chunks.end(), [](const CMeasureChunk* pChunk) {
        // None of these kinds makes the measure count as filled. The key signature is not asked
        // about, being outside the list.
        return pChunk->GetTag() == TAG_CLEF || pChunk->GetTag() == MakeTag("meta") || pChunk->IsLongChunkEnd()
               || pChunk->IsLongChunk() || pChunk->GetTag() == TAG_VISITING_EVENT;
    });
}

int CMeasure::GetMinPitchPos(DWORD nTag, bool bSelectedOnly) const
{
    // Stays at this value when nothing matches, so a caller has to test for it before using the
    // result. A tag of 0 does not stand for any kind here.
    int lowest = 0x7FFFFFFF;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == nTag && (!bSelectedOnly || pChunk->IsPendingSelected()))
            lowest = std::min(lowest, pChunk->GetPitchPos());
    }
    return lowest;
}

bool CMeasure::HasSelection(DWORD nTag) const
{
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->IsPendingSelected() && TagMatches(pChunk, nTag))
            return true;
        // The event is asked even when its own tag does not match, since the tag can be that of
        // something inside it.
        if (CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk); pEvent != nullptr && pEvent->IsPendingSelectedDeep(nTag))
            return true;
    }
    return m_pKeySignature != nullptr && m_pKeySignature->IsPendingSelected();
}

// ------------------------------------------------- vertical events, voices

CVerticalEventChunk* CMeasure::FindNextMainEvent(const CChunk* pAfter) const
{
    for (CMeasureChunk* pChunk = FindNextChunk(pAfter, TAG_VERTICAL_EVENT); pChunk != nullptr;
         pChunk = FindNextChunk(pChunk, TAG_VERTICAL_EVENT)) {
        // Events of another grace kind are stepped over, and the search goes on from them.
        if (AsMeasureEvent(pChunk)->GetGraceKind() == 0)
            return AsMeasureEvent(pChunk);
    }
    return nullptr;
}

CVerticalEventChunk* CMeasure::FindPrevMainEvent(const CChunk* pBefore) const
{
    for (CMeasureChunk* pChunk = FindPrevChunk(pBefore, TAG_VERTICAL_EVENT); pChunk != nullptr;
         pChunk = FindPrevChunk(pChunk, TAG_VERTICAL_EVENT)) {
        if (AsMeasureEvent(pChunk)->GetGraceKind() == 0)
            return AsMeasureEvent(pChunk);
    }
    return nullptr;
}

CVerticalEventChunk* CMeasure::FindNextEvent(const CChunk* pAfter) const
{
    return AsMeasureEvent(FindNextChunk(pAfter, TAG_VERTICAL_EVENT));
}

CVerticalEventChunk* CMeasure::FindPrevEvent(const CChunk* pBefore) const
{
    return AsMeasureEvent(FindPrevChunk(pBefore, TAG_VERTICAL_EVENT));
}

CVerticalEventChunk* CMeasure::FindEventNearX(int x, int nDirection) const
{
    CVerticalEventChunk* pBest = nullptr;
    long long bestDistance = 0x7FFFFFFF;
    for (CMeasureChunk* pChunk : m_chunks) {
        CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk);
        if (pEvent == nullptr)
            continue;
        const int eventX = pEvent->GetPosition();
        // A negative direction admits events at or left of x, a positive one events at or right of
        // it, and 0 both.
        if ((nDirection < 0 && eventX > x) || (nDirection > 0 && eventX < x))
            continue;
        // Taken in long long, since the difference of two ints can exceed an int.
        const long long distance = std::llabs((long long)eventX - x);
        if (distance < bestDistance) {
            pBest = pEvent;
            bestDistance = distance;
        } else if (distance > bestDistance) {
            // In x order the distance first falls and then grows, so the first increase ends the
            // search. With events at 0, 100 and 300 and x 190 the distances are 190, 90 and 110,
            // and the event at 100 is returned. Of two equally near events the earlier one stays.
            break;
        }
    }
    return pBest;
}

CVerticalEventChunk* CMeasure::FindEventAtX(int x, bool bMainOnly, bool bFromEnd) const
{
    CVerticalEventChunk* pFound = nullptr;
    for (CMeasureChunk* pChunk : m_chunks) {
        CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk);
        if (pEvent == nullptr || pEvent->GetPosition() != x || (bMainOnly && pEvent->GetGraceKind() != 0))
            continue;
        pFound = pEvent;
        // From the end, the loop runs on and keeps the last match, which matters when several
        // events share the x.
        if (!bFromEnd)
            break;
    }
    return pFound;
}

CVerticalEventChunk* CMeasure::FindEventAtTime(int nTime, bool bFromEnd) const
{
    CVerticalEventChunk* pFound = nullptr;
    for (CMeasureChunk* pChunk : m_chunks) {
        CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk);
        // The time has to match exactly; an event one tick away is not found.
        if (pEvent == nullptr || pEvent->GetEventTime() != nTime)
            continue;
        pFound = pEvent;
        if (!bFromEnd)
            break;
    }
    return pFound;
}

CVerticalEventChunk* CMeasure::FindEventAtFraction(double fFraction, bool bFromEnd) const
{
    // Rounded up to a whole tick: a length of 1000 and a fraction of 0.3333 look for an event at
    // tick 334.
    const double time = std::ceil(double(GetMeasureLength()) * fFraction);
    // Written as a negated range test so that NaN is turned away too. Casting a double that does
    // not fit into an int would be undefined.
    if (!(time >= double(INT_MIN) && time <= double(INT_MAX)))
        return nullptr;
    return FindEventAtTime(int(time), bFromEnd);
}

int CMeasure::CountEvents() const
{
    return int(std::count_if(m_chunks.begin(), m_chunks.end(),
                             [](const CMeasureChunk* pChunk) { return pChunk->GetTag() == TAG_VERTICAL_EVENT; }));
}

int CMeasure::CountPendingEvents() const
{
    int count = 0;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk); pEvent != nullptr && pEvent->IsPendingSelectedDeep(0))
            ++count;
    }
    return count;
}

int CMeasure::CountUsedVoices() const
{
    int count = 0;
    // A slot counts once, however many events use it.
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot)
        count += HasVoice(slot) ? 1 : 0;
    return count;
}

bool CMeasure::HasVoice(int nSlot) const
{
    for (CMeasureChunk* pChunk : m_chunks) {
        if (CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk); pEvent != nullptr && pEvent->GetVoiceChunk(nSlot) != nullptr)
            return true;
    }
    return false;
}

CRestChunk* CMeasure::GetWholeMeasureRest() const
{
    if (CountEvents() != 1)
        return nullptr;
    const CVerticalEventChunk* pEvent = FindNextEvent(nullptr);
    if (pEvent->CountVoiceChunks() != 1)
        return nullptr;
    // The count of one above guarantees a chunk here, so it is used without a null test.
    CDurationChunk* pChunk = pEvent->FindNextVoiceChunk(nullptr);
    if (pChunk->GetTag() != TAG_REST || pChunk->GetDurationCode() != 2)
        return nullptr;
    return static_cast<CRestChunk*>(pChunk);
}

CDurationChunk* CMeasure::FindNextDurationChunk(const CDurationChunk* pChunk) const
{
    const CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    // A chunk without an event would otherwise pass for a null start and bring back the first
    // chunk of the measure.
    if (pChunk != nullptr && pEvent == nullptr)
        return nullptr;
    if (pEvent != nullptr) {
        // The remaining voices of the same event come first; the next event is looked at when none
        // is left.
        if (CDurationChunk* pNext = pEvent->FindNextVoiceChunk(pChunk))
            return pNext;
    }
    const CVerticalEventChunk* pNextEvent = FindNextEvent(pEvent);
    return pNextEvent != nullptr ? pNextEvent->FindNextVoiceChunk(nullptr) : nullptr;
}

CDurationChunk* CMeasure::FindNextInVoice(const CDurationChunk* pChunk, int nSlot) const
{
    if (nSlot < 0 || nSlot >= CVerticalEventChunk::kVoiceSlots)
        return nullptr;
    const CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    if (pChunk != nullptr && pEvent == nullptr)
        return nullptr;
    // The search begins behind the chunk's own event and skips events in which this voice has
    // nothing, so the result can lie several events on.
    for (CVerticalEventChunk* pNext = FindNextEvent(pEvent); pNext != nullptr; pNext = FindNextEvent(pNext)) {
        if (CDurationChunk* pFound = pNext->GetVoiceChunk(nSlot))
            return pFound;
    }
    return nullptr;
}

CDurationChunk* CMeasure::FindPrevInVoice(const CDurationChunk* pChunk, int nSlot) const
{
    if (nSlot < 0 || nSlot >= CVerticalEventChunk::kVoiceSlots)
        return nullptr;
    const CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    if (pChunk != nullptr && pEvent == nullptr)
        return nullptr;
    // The same search toward the beginning; a null chunk starts it at the last event of the
    // measure.
    for (CVerticalEventChunk* pPrev = FindPrevEvent(pEvent); pPrev != nullptr; pPrev = FindPrevEvent(pPrev)) {
        if (CDurationChunk* pFound = pPrev->GetVoiceChunk(nSlot))
            return pFound;
    }
    return nullptr;
}

void CMeasure::FindVoiceNeighbours(const CDurationChunk* pChunk, int nSlot, CDurationChunk** ppPrevious,
                                   CDurationChunk** ppNext) const
{
    *ppPrevious = nullptr;
    *ppNext = nullptr;
    // Both results are null by now, so an event that is missing or not in this measure can simply
    // return.
    const CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    if (pEvent == nullptr || std::find(m_chunks.begin(), m_chunks.end(), pEvent) == m_chunks.end())
        return;
    *ppPrevious = FindPrevInVoice(pChunk, nSlot);
    *ppNext = FindNextInVoice(pChunk, nSlot);
}

// ------------------------------------------------------------- neighbours

namespace {

// The measure's row in the part: its staff's index, or its index in the system.
int StaffRow(const CMeasure* pMeasure)
{
    // AttachToStaff enters a measure in its system under the staff's index, so the place in the
    // system serves as the row when no staff is set.
    if (pMeasure->GetStaff() != nullptr)
        return pMeasure->GetStaff()->GetIndex();
    return pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->IndexOfMeasure(pMeasure) : -1;
}

} // namespace

CMeasure* CMeasure::GetNextMeasureOfStaff() const
{
    const int row = StaffRow(this);
    // The neighbour is reached through the next system at the same row, so without a system or a
    // row there is none.
    CSystem* pNext = m_pSystem != nullptr ? m_pSystem->GetNext() : nullptr;
    return row >= 0 && pNext != nullptr ? pNext->GetMeasure(row) : nullptr;
}

CMeasure* CMeasure::GetPrevMeasureOfStaff() const
{
    const int row = StaffRow(this);
    CSystem* pPrev = m_pSystem != nullptr ? m_pSystem->GetPrev() : nullptr;
    return row >= 0 && pPrev != nullptr ? pPrev->GetMeasure(row) : nullptr;
}

int CMeasure::GetIndexInStaff() const
{
    if (m_pStaff != nullptr)
        return m_pStaff->GetMeasureIndex(this);
    return m_pSystem != nullptr ? m_pSystem->IndexOfMeasure(this) : -1;
}

CMeasure* CMeasure::GetMeasureBelow(bool bShownOnly) const
{
    return m_pSystem != nullptr ? m_pSystem->GetNextMeasureBelow(this, bShownOnly) : nullptr;
}

CMeasure* CMeasure::GetMeasureAbove(bool bShownOnly) const
{
    return m_pSystem != nullptr ? m_pSystem->GetPrevMeasureAbove(this, bShownOnly) : nullptr;
}

bool CMeasure::IsOnSpecialStaff() const
{
    return m_pStaff != nullptr && m_pStaff->IsOssiaStaff();
}

bool CMeasure::IsOnPercussionStaff() const
{
    return m_pStaff != nullptr && m_pStaff->IsPercussion();
}

bool CMeasure::IsOnTablatureStaff() const
{
    return m_pStaff != nullptr && m_pStaff->IsTablature();
}

int CMeasure::CountOssiaAbove() const
{
    return m_pStaff != nullptr ? m_pStaff->CountOssiaAbove() : 0;
}

int CMeasure::CountOssiaBelow() const
{
    return m_pStaff != nullptr ? m_pStaff->CountOssiaBelow() : 0;
}

CScore* CMeasure::GetScore() const
{
    return m_pSystem != nullptr ? m_pSystem->GetScore() : nullptr;
}

CSystemManager* CMeasure::GetSystemManager() const
{
    return m_pSystem != nullptr ? m_pSystem->GetSystemManager() : nullptr;
}

CTimeSignatureChunk* CMeasure::GetTimeSignature() const
{
    return m_pSystem != nullptr ? m_pSystem->GetTimeSignature() : nullptr;
}

// --------------------------------------------------------------- geometry

int CMeasure::GetLeft() const
{
    return m_pSystem != nullptr ? m_pSystem->GetLeftX() : 0;
}

int CMeasure::GetRight() const
{
    return m_pSystem != nullptr ? m_pSystem->GetRightX() : 0;
}

int CMeasure::GetWidth() const
{
    // The width inside the right inset. Outside a system it is 0, which FractionOfWidth answers
    // with a fraction of 0.
    return m_pSystem != nullptr ? m_pSystem->GetRightX() - m_pSystem->GetRightInset() - m_pSystem->GetLeftX() : 0;
}

int CMeasure::GetColumnWidth() const
{
    // Outside a system this falls back to a default width, where GetWidth gives 0.
    return m_pSystem != nullptr ? m_pSystem->GetWidth() : CSystem::kDefaultWidth;
}

namespace {

// value / width x 32768 in double, truncated; 0 for a width of 0.
int FractionOfWidth(int nValue, int nWidth)
{
    if (nWidth == 0)
        return 0;
    const double fraction = double(nValue) / double(nWidth) * 32768.0;
    // The bounds are tested before the cast, which would be undefined for a value outside the int
    // range. A value of 250 in a width of 1000 gives 8192.
    return fraction >= double(INT_MAX) ? INT_MAX : fraction <= double(INT_MIN) ? INT_MIN : int(fraction);
}

} // namespace

int CMeasure::GetSpacingUnit() const
{
    // Nine eighths of the line's staff space over the inner width: a space of 80 gives 90, and 90
    // in a width of 900 gives 3276. The product is formed in long long before the division.
    return FractionOfWidth(int((long long)m_nLineStaffSpace * 9 / 8), GetWidth());
}

int CMeasure::PositionFromX(int nOffset) const
{
    const int nLeft = m_pSystem != nullptr ? m_pSystem->GetLeftX() : 0;
    // With the left edge at 1000 and a width of 800, the offset 1200 lies 200 inside and gives
    // 8192. The result is not held within the measure: an offset left of it comes out negative.
    return FractionOfWidth(int(std::clamp<long long>((long long)nOffset - nLeft, INT_MIN, INT_MAX)), GetWidth());
}

int CMeasure::GetStaffSpaceFraction() const
{
    // Takes m_nStaffSpace and the whole column's width, where GetSpacingUnit takes
    // m_nLineStaffSpace and the inner width, so the two results are not interchangeable.
    return FractionOfWidth(int((long long)m_nStaffSpace * 9 / 8), GetColumnWidth());
}

int CMeasure::GetVisibleLineCount() const
{
    if (m_nLineCount <= 0)
        return m_nLineCount;
    // Shifting a 32-bit value by 32 is undefined, hence the full mask from 32 lines on. Bits
    // beyond the line count are masked off so that they do not lower the result: with 5 lines and
    // hidden bits 0x25, the mask 0x1F leaves 0x05, two bits, and 3 lines are visible.
    const DWORD mask = m_nLineCount >= 32 ? 0xFFFFFFFFu : (DWORD(1) << m_nLineCount) - 1;
    return m_nLineCount - std::popcount(m_nHiddenLines & mask);
}

int CMeasure::GetLinePitchPos(int nLine, int nBase) const
{
    // A tablature clef supplies the pitch of each string itself; otherwise a default is chosen by
    // the number of lines.
    if (m_pStartClef != nullptr && m_pStartClef->GetType() == CClefChunk::TYPE_TABLATURE)
        return nBase + m_pStartClef->GetTabStringPitch(nLine);
    return nBase + DefaultTabStringPitch(m_nLineCount, nLine);
}

int CMeasure::GetStartClefWidth(int nStaffSpace) const
{
    if (m_pStartClef == nullptr)
        return 0;
    const CScore* pScore = GetScore();
    IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    // With the property at 1, a clef carried over from an earlier measure takes up no width. It is
    // told from an own clef by the measure it belongs to.
    if (pProperties != nullptr && pProperties->GetLocalInt(PROP_SHOW_OWN_CLEFS_ONLY) == 1
        && m_pStartClef->GetMeasure() != this)
        return 0;
    return m_pStartClef->GetWidth(nStaffSpace, false);
}

// ----------------------------------------------------------- musical time

int CMeasure::GetMeasureLength() const
{
    const CTimeSignatureChunk* pTime = GetTimeSignature();
    // Without a time signature the measure lasts a whole note, so the conversions below still have
    // a length to work with.
    return pTime != nullptr ? pTime->GetMeasureLength() : TICKS_PER_WHOLE;
}

int CMeasure::TicksToX(int nTicks) const
{
    const int length = GetMeasureLength();
    // A length of 0 would make the division below fail.
    if (length <= 0)
        return 0;
    // In a measure of 1920 ticks, tick 480 lies at x 8192. This conversion and XToTicks both
    // truncate, so the way there and back can lose a tick: tick 100 becomes x 1706, which becomes
    // tick 99.
    const long long x = (long long)nTicks * 32768 / length;
    return x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN : int(x);
}

int CMeasure::XToTicks(int x) const
{
    const long long ticks = (long long)x * GetMeasureLength() / 32768;
    return ticks > INT_MAX ? INT_MAX : ticks < INT_MIN ? INT_MIN : int(ticks);
}

int CMeasure::GetDivisionsLcm() const
{
    long long lcm = 1;
    for (CMeasureChunk* pChunk : m_chunks) {
        CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk);
        if (pEvent == nullptr)
            continue;
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot)) {
                // At least 1, because an lcm with 0 is 0 and would wipe out what the other voices
                // need.
                const long long divisions = std::max<long long>(pVoice->GetDivisionsNeeded(), 1);
                // Voices needing 4 and 6 divisions give 12. Capping at each step keeps the running
                // value within int; a result of INT_MAX can therefore mean that the true multiple
                // was larger.
                lcm = std::min<long long>(std::lcm(lcm, divisions), INT_MAX);
            }
        }
    }
    return int(lcm);
}

// ------------------------------------------------------------ clef context

void CMeasure::SetStartClef(CClefChunk* pClef)
{
    if (m_pStartClef == pClef)
        return;
    // The clef keeps its own record of the measures it starts. The old clef is told before the new
    // one is entered, because a destroyed clef clears the pointers of the measures it knows of,
    // and one left out would keep a dangling pointer.
    if (m_pStartClef != nullptr)
        m_pStartClef->RemoveStartMeasure(this);
    m_pStartClef = pClef;
    if (pClef != nullptr)
        pClef->AddStartMeasure(this);
}

void CMeasure::SetEndClef(CClefChunk* pClef)
{
    // End clefs are registered apart from start clefs, so one clef can be both for the same
    // measure.
    if (m_pEndClef == pClef)
        return;
    if (m_pEndClef != nullptr)
        m_pEndClef->RemoveEndMeasure(this);
    m_pEndClef = pClef;
    if (pClef != nullptr)
        pClef->AddEndMeasure(this);
}

CClefChunk* CMeasure::SetStartClefAndRefresh(CClefChunk* pClef)
{
    SetStartClef(pClef);
    CClefChunk* pLast = pClef;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() != TAG_CLEF)
            continue;
        auto* pOwn = static_cast<CClefChunk*>(pChunk);
        // An own clef at the very beginning takes the place of the one carried in.
        if (pOwn->GetPosition() == 0)
            SetStartClef(pOwn);
        pLast = pOwn;
    }
    // With clef A carried in and own clefs B at 0 and C at 16384, the start clef becomes B and the
    // end clef C. Without own clefs A is both. The end clef is returned, being the one that holds
    // after this measure.
    SetEndClef(pLast);
    RefreshClefContext();
    return m_pEndClef;
}

void CMeasure::RefreshClefContext()
{
    // The key sets the accidentals in force at the start; each event in x
    // order takes its clef, records them and adds its own. An event reads
    // only its own clef, so one walk does both: opening a large score pays a
    // cache miss an event for every walk.
    AccidentalContext running{};
    if (m_pKeySignature != nullptr)
        m_pKeySignature->FillAccidentalContext(&running);
    CClefChunk* pCurrent = m_pStartClef;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_CLEF) {
            // A clef reaches the events behind it in the list, so among chunks of one x the rank
            // decides which clef an event is read in.
            pCurrent = static_cast<CClefChunk*>(pChunk);
        } else if (CVeBaseChunk* pEvent = AsEventOrVisitor(pChunk)) {
            // Null stands for the measure's start clef, also when that clef is itself one of the
            // chunks here.
            pEvent->SetClef(pCurrent == m_pStartClef ? nullptr : pCurrent);
            // Visiting events stand in for the notes a neighbouring staff's
            // chords write on this staff.
            pEvent->SetAccidentalContext(&running);
        }
    }
}

// -------------------------------------------------------------- parameters

int CMeasure::GetParam(int nParam) const
{
    switch (nParam) {
    case PARAM_SPACE_ABOVE:
        return m_nSpaceAbove;
    case PARAM_SPACE_BELOW:
        return m_nSpaceBelow;
    case PARAM_STAFF_SPACE:
        return m_nStaffSpace;
    case PARAM_LYRICS_POS:
        return m_nLyricsPos;
    case PARAM_LINE_COUNT:
        return m_nLineCount;
    case PARAM_LOWEST_LINE_POS:
        return m_nLowestLinePos;
    case PARAM_HIDDEN_LINES:
        // The bit mask passes through int, and SetParam turns it back into a DWORD with the same
        // bits.
        return int(m_nHiddenLines);
    default:
        return 0;
    }
}

void CMeasure::SetParam(int nParam, int nValue)
{
    // Sets the bare value, with no undo record and no rebuild; an unknown parameter is ignored.
    // Changes that have to be undoable go through SetParamUndoable.
    switch (nParam) {
    case PARAM_SPACE_ABOVE:
        m_nSpaceAbove = nValue;
        break;
    case PARAM_SPACE_BELOW:
        m_nSpaceBelow = nValue;
        break;
    case PARAM_STAFF_SPACE:
        m_nStaffSpace = nValue;
        break;
    case PARAM_LYRICS_POS:
        m_nLyricsPos = nValue;
        break;
    case PARAM_LINE_COUNT:
        m_nLineCount = nValue;
        break;
    case PARAM_LOWEST_LINE_POS:
        m_nLowestLinePos = nValue;
        break;
    case PARAM_HIDDEN_LINES:
        m_nHiddenLines = DWORD(nValue);
        break;
    default:
        break;
    }
}

void CMeasure::SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue)
{
    // Without a history to record into, the value is applied directly and no operation object is
    // made.
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpMeasureParam(this, nParam, nValue));
    else
        COpMeasureParam::ApplyTo(this, nParam, nValue);
}

void CMeasure::SetRecogRect(int nPage, int nLeft, int nTop, int nRight, int nBottom)
{
    // A page of -1 stands for no rectangle: Write then leaves the four values out of the record.
    m_nRecogPage = nPage;
    m_recogRect[0] = nLeft;
    m_recogRect[1] = nTop;
    m_recogRect[2] = nRight;
    m_recogRect[3] = nBottom;
}

// ------------------------------------------------------------ lyric lines

void CMeasure::UpdateLyricLineCount()
{
    // The count is kept as a stored result, so this has to run again after an event's lyrics
    // change. The event with the most lines decides: 1, 3 and 2 lines give 3.
    int count = 0;
    for (const CMeasureChunk* pChunk : m_chunks) {
        if (const CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk))
            count = std::max(count, int(pEvent->GetLyrics().size()));
    }
    m_nLyricLineCount = count;
}

bool CMeasure::IsLyricLineEmpty(int nLine) const
{
    // A line is empty when no event has text in it, which includes a measure without events.
    return std::none_of(m_chunks.begin(), m_chunks.end(), [nLine](const CMeasureChunk* pChunk) {
        const CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk);
        return pEvent != nullptr && !pEvent->GetLyricLine(nLine).IsEmpty;
    });
}

// ----------------------------------------------------------------- clean-up

void CMeasure::DeleteInvalidChunksUndoable(CTransaction* pTransaction)
{
    // Compares addresses alone, so it can be asked about a chunk that may have been destroyed.
    const auto present = [this](const CMeasureChunk* pChunk) {
        return std::find(m_chunks.begin(), m_chunks.end(), pChunk) != m_chunks.end();
    };
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        if (CVerticalEventChunk* pEvent = AsMeasureEvent(pChunk)) {
            // Invalid voices go first. Deleting them can take the event itself out of the measure,
            // so its presence is tested before IsValid is called on it.
            pEvent->DeleteInvalidVoicesUndoable(pTransaction);
            if (!present(pChunk))
                return;
        }
        if (!pChunk->IsValid())
            pChunk->DeleteUndoable(pTransaction);
    });
}

} // namespace qv
