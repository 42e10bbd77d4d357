/*
 * Takes a block of staves and systems through loading, saving, copying and undoable deletion,
 * leaving most grid work to m_systemManager. A load depends on its order: Read fills the two id
 * rows in m_linkIds, AttachForLoad sizes the grid from them, Link puts each staff and system into
 * the slot its id has in its row, and AfterLoad repairs the result. ReadCopy takes the same path
 * from a stream that Write has just filled, and Clone renumbers what comes out. Layout has the
 * manager rebuild m_pages, which the page look-ups search.
 */
#include "Score/Part.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Score/Barline.h"
#include "Score/KindOrder.h"
#include "Score/Measure.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>
#include <unordered_set>

namespace qv {

namespace {

// Indexes of the rows in m_linkIds. An id's position in its row is also the slot its object takes
// in the grid.
enum { PART_ROW_STAVES = 0, PART_ROW_SYSTEMS = 1, PART_ROW_COUNT = 2 };

} // namespace

CPart::CPart(DWORD nId)
    : CScoreObject(MakeTag("part"), nId)
{
    m_systemManager.SetOwner(this);
}

CPart::~CPart() = default;

// ---------------------------------------------------------------------- pages

void CPart::Layout(bool bSingleLine, bool bKeepUnchanged)
{
    m_systemManager.BuildPageLayouts(&m_pages, &m_pageTemplates, bSingleLine, bKeepUnchanged);
}

void CPart::RespaceSystems(CTransaction* pTransaction)
{
    for (int i = 0; i < m_systemManager.GetSystemCount(); ++i) {
        if (CSystem* pSystem = m_systemManager.GetSystem(i))
            pSystem->RespaceUndoable(pTransaction);
    }
}

CScorePage* CPart::GetPage(int nIndex) const
{
    // The index is tested for the negative case before the cast to size_t, which would turn -1
    // into a huge position.
    return nIndex >= 0 && nIndex < GetPageCount() ? m_pages[size_t(nIndex)].get() : nullptr;
}

void CPart::HideStaffFromUndoable(CTransaction* pTransaction, const CStaff* pStaff, int nFirstSystemIndex)
{
    for (const auto& pPage : m_pages)
        pPage->DeleteStaffLines(pTransaction, pStaff, nFirstSystemIndex);
}

CSystemLayout* CPart::FindLayoutOfSystem(const CSystem* pSystem) const
{
    // Pages are asked in order and the first hit is returned. The answer reflects the last Layout,
    // since the lines live in m_pages and not in the systems.
    for (const auto& pPage : m_pages) {
        if (CSystemLayout* pLayout = pPage->FindLayoutOfSystem(pSystem))
            return pLayout;
    }
    return nullptr;
}

CSystemLayout* CPart::FindSystemLayoutOfMeasure(int nMeasureNumber) const
{
    for (const auto& pPage : m_pages) {
        if (CSystemLayout* pLayout = pPage->FindLayoutByMeasureNumber(nMeasureNumber))
            return pLayout;
    }
    return nullptr;
}

void CPart::CopyLayoutParameters(CTransaction* pTransaction)
{
    for (const auto& pPage : m_pages)
        pPage->CopyLayoutParameters(pTransaction);
}

// ------------------------------------------------------------------ attaching

void CPart::BindToScore(CScore* pScore)
{
    // Shared first step of the four Attach methods. The manager needs the score's id counter
    // before it is initialised, because it may have to draw ids; without a score it gets no
    // counter.
    m_pScore = pScore;
    m_systemManager.SetOwner(this);
    m_systemManager.SetIdCounter(pScore != nullptr ? pScore->GetIdCounter() : nullptr);
}

void CPart::AttachForLoad(CScore* pScore)
{
    BindToScore(pScore);
    // Makes sure both rows exist before their sizes are taken below. Rows that Read has filled
    // keep their ids, as resizing to the same count changes nothing.
    PrepareLinkIds();
    // Only an empty grid is sized, so attaching again does not reset staves and systems already in
    // place. Rows of 2 staff ids and 30 system ids give a grid of 2 by 30 slots for Link to fill.
    if (m_systemManager.GetStaffCount() == 0 && m_systemManager.GetSystemCount() == 0)
        m_systemManager.Init(this, int(m_linkIds[PART_ROW_STAVES].size()), int(m_linkIds[PART_ROW_SYSTEMS].size()));
}

void CPart::AttachEmpty(CScore* pScore)
{
    BindToScore(pScore);
    m_systemManager.Init(this, 0, 0);
}

void CPart::AttachForRecognition(CScore* pScore)
{
    BindToScore(pScore);
    m_systemManager.InitDefault(this);
}

void CPart::AttachWithIds(CScore* pScore, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId, DWORD nLeftBarlineId,
                          DWORD nRightBarlineId)
{
    BindToScore(pScore);
    // DeleteUndoable records the same five ids in the same order for COpPartDel.
    m_systemManager.InitWithIds(this, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
}

// ------------------------------------------------------- name and parameters

int CPart::GetParam(int nParam) const
{
    switch (nParam) {
    case PARAM_SHOW_TITLE:
        return m_bShowTitle ? 1 : 0;
    case PARAM_SHOW_COMPOSER:
        return m_bShowComposer ? 1 : 0;
    case PARAM_TITLE_OFFSET:
        return m_nTitleOffset;
    case PARAM_COMPOSER_OFFSET:
        return m_nComposerOffset;
    default:
        return 0;
    }
}

void CPart::SetParam(int nParam, int nValue)
{
    switch (nParam) {
    case PARAM_SHOW_TITLE:
        // Any value other than 0 sets the flag, so storing 5 reads back as 1 through GetParam.
        m_bShowTitle = nValue != 0;
        break;
    case PARAM_SHOW_COMPOSER:
        m_bShowComposer = nValue != 0;
        break;
    case PARAM_TITLE_OFFSET:
        m_nTitleOffset = nValue;
        break;
    case PARAM_COMPOSER_OFFSET:
        m_nComposerOffset = nValue;
        break;
    default:
        break;
    }
}

CLongChunkData* CPart::FindLongChunkData(DWORD nId) const
{
    for (int i = 0; i < m_systemManager.GetStaffCount(); ++i) {
        const CStaff* pStaff = m_systemManager.GetStaff(i);
        // A staff slot can be null, as in a grid still being linked, and is passed over.
        if (CLongChunkData* pData = pStaff != nullptr ? pStaff->FindLongChunkData(nId) : nullptr)
            return pData;
    }
    return nullptr;
}

CBarlineChunk* CPart::FindBarlineById(DWORD nId) const
{
    for (const CSystem* pSystem : m_systemManager.GetSystems()) {
        if (pSystem->GetLeftBarline() != nullptr && pSystem->GetLeftBarline()->GetId() == nId)
            return pSystem->GetLeftBarline();
        if (pSystem->GetRightBarline() != nullptr && pSystem->GetRightBarline()->GetId() == nId)
            return pSystem->GetRightBarline();
    }
    return nullptr;
}

int CPart::GetDivisions() const
{
    // 1 is the neutral start for a least common multiple and the result for a part without staves.
    // Staves with 4 and 6 divisions give 12.
    int divisions = 1;
    for (const CStaff* pStaff : m_systemManager.GetStaves())
        divisions = CombineDivisions(divisions, pStaff->GetDivisions());
    return divisions;
}

// ----------------------------------------------------------------- structure

CStaff* CPart::InsertStaff(int nIndex, DWORD nId, int nKind)
{
    return m_systemManager.CreateStaff(nId, nKind, nIndex);
}

CStaff* CPart::InsertStaffUndoable(CTransaction* pTransaction, int nKind, int nIndex)
{
    if (pTransaction == nullptr)
        return nullptr;
    // Begin and End enclose the manager's own steps, so that they form one nested step under this
    // name. End is reached even when no staff comes back.
    pTransaction->Begin(IDS_UNDO_CREATE_STAFF);
    CStaff* pStaff = m_systemManager.InsertStaffUndoable(pTransaction, nKind, nIndex);
    pTransaction->End();
    return pStaff;
}

CPart* CPart::ReadCopy(CScore* pTargetScore, bool bSelectionOnly, CScoreObjectList* pObjects)
{
    // The copy is made by writing the part and reading the bytes back, so whatever Write leaves
    // out is absent from the copy too.
    CRozWriter writer;
    Write(&writer, bSelectionOnly);
    CRozReader reader(writer, nullptr);

    CScoreObjectList& objects = *pObjects;
    CreateScoreObjects(&objects, &reader);
    SortByKindOrder(&objects);
    CPart* pCopy = nullptr;
    for (CScoreObject* pObject : objects) {
        // The first part in the sorted list becomes the copy. It has to be attached before the
        // links are resolved, because Link needs a grid with slots to fill.
        if (auto* pPart = dynamic_cast<CPart*>(pObject); pPart != nullptr && pCopy == nullptr) {
            pCopy = pPart;
            pPart->AttachForLoad(pTargetScore);
            // The score pointer is null while the links are resolved and is set again before
            // AfterLoad runs. The manager keeps the target's id counter, which AttachForLoad has
            // already given it.
            pPart->m_pScore = nullptr;
        }
    }
    if (pCopy == nullptr) {
        // Without a part nothing would own the objects read, so they are deleted here instead of
        // being left to the caller.
        DeleteScoreObjects(&objects);
        return nullptr;
    }
    CScoreObjectIdMap idMap;
    BuildIdMap(objects, &idMap);
    ResolveAllLinks(objects, idMap);
    pCopy->m_pScore = pTargetScore;
    // AfterLoad runs in a pass of its own, once every object has its links, since it may look at
    // neighbours that the same pass would not have linked yet.
    for (CScoreObject* pObject : objects)
        pObject->AfterLoad();
    return pCopy;
}

CPart* CPart::Clone(CScore* pTargetScore)
{
    CScoreObjectList objects;
    CPart* pCopy = ReadCopy(pTargetScore, false, &objects);
    if (pCopy == nullptr)
        return nullptr;
    // ReadCopy leaves the copy pointing at the target score, but it is not in that score's list
    // yet, so the pointer is cleared until the caller appends it.
    pCopy->m_pScore = nullptr;
    DWORD* pCounter = pTargetScore != nullptr ? pTargetScore->GetIdCounter() : nullptr;
    // Without a target counter the ids are drawn from this local one. They are then distinct
    // within the copy only, and could equal ids used elsewhere.
    DWORD ownCounter = 0;
    RenumberIds(pCounter != nullptr ? pCounter : &ownCounter, objects);
    return pCopy;
}

// -------------------------------------------------------------------- record

void CPart::SetSelected(bool bSelected)
{
    CScoreObject::SetSelected(bSelected);
    m_systemManager.SetSelectedAll(bSelected);
}

bool CPart::CommitSelection()
{
    // The part's own flag is worked out afresh from its contents: it ends up set only when the
    // manager reports a selection.
    m_bSelected = 0;
    if (m_systemManager.CommitSelectionAll())
        m_bSelected = 1;
    return IsSelected();
}

void CPart::PrepareLinkIds()
{
    m_linkIds.resize(PART_ROW_COUNT);
}

namespace {

void KeepFirstNamings(const CLinkIdRow& row)
{
    // The lambda holds this set by reference, so copies of the predicate made inside remove_if
    // still share it. Order is kept: 5, 7, 5, 9, 7 becomes 5, 7, 9, and 9 moves from slot 3 to
    // slot 2.
    std::unordered_set<int> seen;
    const auto kept = std::remove_if(row.begin(), row.end(), [&seen](int id) { return !seen.insert(id).second; });
    row.resize(size_t(kept - row.begin()));
}

} // namespace

void CPart::Read(CRozReader* pReader)
{
    // The fields carry no names in the record, so they must be read in exactly the order and sizes
    // in which Write puts them out.
    PrepareLinkIds();
    pReader->ReadCString(&m_strName, STREAM_ENCODING_UTF8);
    BYTE flag = 0;
    pReader->ReadRaw(&flag, 1);
    m_bShowTitle = flag != 0;
    pReader->ReadRaw(&flag, 1);
    m_bShowComposer = flag != 0;
    // For older files the reads are skipped and both offsets keep their initial 0. Reading them
    // anyway would take eight bytes of the page templates and shift everything after them.
    if (pReader->GetVersion() >= kFirstOffsetVersion) {
        pReader->ReadRaw(&m_nTitleOffset, 4);
        pReader->ReadRaw(&m_nComposerOffset, 4);
    }
    m_pageTemplates.Read(pReader);
    pReader->ReadIdVector(m_linkIds[PART_ROW_STAVES]);
    pReader->ReadIdVector(m_linkIds[PART_ROW_SYSTEMS]);
    // Only the first naming of an id places its object; a damaged record
    // that names one id tens of thousands of times would otherwise make
    // linking search the whole row for each naming.
    KeepFirstNamings(m_linkIds[PART_ROW_STAVES]);
    // The rows must be shortened before AttachForLoad runs, since it takes the grid's size from
    // their lengths.
    KeepFirstNamings(m_linkIds[PART_ROW_SYSTEMS]);
    m_pageImages.Read(pReader);
}

void CPart::Link(CScoreObject* pObject)
{
    // Without both rows there is nothing to look an id up in. Objects that are neither staves nor
    // systems fall through the tag tests below and are ignored.
    if (m_linkIds.size() < PART_ROW_COUNT)
        return;
    const DWORD id = pObject->GetId();
    if (pObject->GetTag() == MakeTag("staf")) {
        auto* pStaff = dynamic_cast<CStaff*>(pObject);
        // A staff that already stands in this grid is left alone, so linking it twice does no
        // harm.
        if (pStaff == nullptr || m_systemManager.IndexOfStaff(pStaff) >= 0)
            return;
        // A staff that names another part would be placed in a part it does
        // not belong to; it is left out (and dropped after the load).
        if (pStaff->GetPartLinkId() != m_nId || pStaff->GetSystemManager() != nullptr) {
            LOG(ERROR) << "Part " << m_nId << " lists staff " << id << ", which names part "
                       << pStaff->GetPartLinkId();
            // The staff's slot stays null here; AfterLoad later has the manager repair the grid.
            return;
        }
        const auto& row = m_linkIds[PART_ROW_STAVES];
        const auto found = std::find(row.begin(), row.end(), int(id));
        if (found == row.end())
            return;
        const int slot = int(found - row.begin());
        // An occupied slot is not overwritten: of two staves with the same id, the first one
        // linked stays.
        if (m_systemManager.GetStaff(slot) == nullptr)
            m_systemManager.SetStaffAt(slot, pStaff);
    } else if (pObject->GetTag() == MakeTag("syst")) {
        auto* pSystem = dynamic_cast<CSystem*>(pObject);
        if (pSystem == nullptr)
            return;
        // Only linking fills the slots of a part being loaded, each with the
        // system its id names: a system placed already stands in its own
        // slot, which stays as it is.
        const int slot = m_systemSlots.FirstSlot(m_linkIds[PART_ROW_SYSTEMS], id);
        if (slot < 0)
            return;
        // A system is refused only if another manager really holds it in its grid. One that merely
        // points to another manager, without a place there, can still be taken in.
        if (pSystem->GetSystemManager() != nullptr && pSystem->GetSystemManager() != &m_systemManager
            && pSystem->GetSystemManager()->IndexOfSystem(pSystem) >= 0)
            return;
        if (m_systemManager.GetSystem(slot) == nullptr)
            m_systemManager.SetSystemAt(slot, pSystem);
    }
}

void CPart::AfterLoad()
{
    // The slot index serves linking alone and describes the rows as they were then, so it is
    // dropped before the repair can change the grid.
    m_systemSlots.Clear();
    m_systemManager.SetOwner(this);
    m_systemManager.RepairAfterLoad();
    // Relinking comes after the repair, so that the chain of time signatures runs over the systems
    // that remain.
    m_systemManager.RelinkTimeSignatures();
}

void CPart::CollectObjects(CScoreObjectList* pList)
{
    // Everything below the part goes into the list before the part itself.
    m_systemManager.CollectObjects(pList);
    pList->push_back(this);
}

void CPart::Write(CRozWriter* pWriter, bool bSelectionOnly)
{
    // The part's own record holds just the ids of its staves and systems; the objects follow as
    // records of their own after EndRecord. With bSelectionOnly this header is still written
    // whole, and only the staves and systems are told to limit their content.
    pWriter->BeginRecord(m_nTag, m_nId);
    pWriter->WriteCString(m_strName, STREAM_ENCODING_UTF8);
    const BYTE flags[] = {BYTE(m_bShowTitle ? 1 : 0), BYTE(m_bShowComposer ? 1 : 0)};
    pWriter->WriteBytes(flags, 2);
    pWriter->WriteRaw(&m_nTitleOffset, 4);
    pWriter->WriteRaw(&m_nComposerOffset, 4);
    m_pageTemplates.Write(pWriter);
    m_systemManager.WriteStaffIds(pWriter);
    m_systemManager.WriteSystemIds(pWriter);
    m_pageImages.Write(pWriter);
    pWriter->EndRecord();
    m_systemManager.WriteStaves(pWriter, bSelectionOnly);
    m_systemManager.WriteSystems(pWriter, bSelectionOnly);
}

int CPart::LeastRecognizedRecordBytes(const std::vector<CString>& imagePaths)
{
    // The page blocks written as Write writes them, into a stream that stays
    // in memory.
    CPageTemplates templates;
    // Default templates stand for the real ones, one per image, since only their stored size
    // counts.
    for (size_t i = 0; i < imagePaths.size(); ++i)
        templates.AddRecognizedPage(CPageTemplate());
    CRozWriter writer;
    templates.Write(&writer);
    for (const CString& strPath : imagePaths) {
        writer.WriteCString(strPath, STREAM_ENCODING_UTF8);
        // Each image entry is its path followed by a two-byte number. The name, flags, offsets and
        // id rows are not counted, which keeps the result a lower bound.
        const WORD page = 0;
        writer.WriteRaw(&page, 2);
    }
    return writer.GetLength();
}

} // namespace qv

namespace qv {

void CPart::DeleteUndoable(CTransaction* pTransaction)
{
    // Without a history the deletion could not be undone, and without a score the part has no
    // index to record, so nothing is changed in either case.
    if (pTransaction == nullptr || !pTransaction->HasHistory() || m_pScore == nullptr)
        return;
    // The contents go first, while the part is still in its score and the undo atoms can find
    // their targets through it.
    m_systemManager.ClearUndoable(pTransaction);
    pTransaction->Execute(new COpPartPageTemplates(this, CPageTemplates()));
    pTransaction->Execute(new COpPartName(this, CString()));
    // All four header parameters, the offsets too, so that undo restores them.
    for (int param = PARAM_COMPOSER_OFFSET; param >= PARAM_SHOW_TITLE; --param)
        pTransaction->Execute(new COpPartParam(this, param, 0));
    // These are looked up after the clearing, so they are whatever the manager still holds. Each
    // may be null.
    const CStaff* pStaff = m_systemManager.GetStaff(0);
    const CSystem* pSystem = m_systemManager.GetFirstSystem();
    CMeasure* pMeasure = pSystem != nullptr ? pSystem->GetMeasure(0) : nullptr;
    // Undoing the deletion makes the first measure afresh, at the default
    // spaces and lines: recorded here, its own come back after it (an
    // imported staff's spaces differ from the defaults).
    if (pMeasure != nullptr) {
        for (int param = CMeasure::PARAM_SPACE_ABOVE; param <= CMeasure::PARAM_HIDDEN_LINES; ++param)
            pMeasure->SetParamUndoable(pTransaction, param, pMeasure->GetParam(param));
    }
    // Id 0 is recorded for an object that does not exist.
    auto idOf = [](const CScoreObject* pObject) { return pObject != nullptr ? pObject->GetId() : DWORD(0); };
    // This must be the last step. Undo runs backwards, so the part is made again first, under its
    // old index and ids, and the earlier steps then find it and its first staff, system, measure
    // and barlines by those ids.
    pTransaction->Execute(new COpPartDel(m_pScore->IndexOfPart(this), m_nId, idOf(pStaff), idOf(pSystem),
                                         idOf(pMeasure), idOf(pSystem != nullptr ? pSystem->GetLeftBarline() : nullptr),
                                         idOf(pSystem != nullptr ? pSystem->GetRightBarline() : nullptr)));
}

} // namespace qv
