/*
 * Turns a stream of records into linked score objects, and tells which objects stand at the top of
 * a tree when they are written or deleted. CreateScoreObjects makes the objects through the
 * factory's table of tags; LinkLoadedObjects then maps ids to objects, resolves the links, lets
 * the objects rebuild derived state and drops those that cannot stand. Dropped objects leave null
 * entries in the list. New ids may be given only after linking, because the links are stored as
 * the old ids.
 */
#include "Score/ScoreObjectFactory.h"

#include "Base/Logging.h"
#include "Score/Accelerando.h"
#include "Score/Arpeggio.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Breath.h"
#include "Score/Clef.h"
#include "Score/Crescendo.h"
#include "Score/ControlChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbol.h"
#include "Score/Glissando.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Ossia.h"
#include "Score/Ottava.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/Slur.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/Text.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"
#include "Score/Tie.h"
#include "Score/Tremolo.h"
#include "Score/Trill.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

// Built on the first call, and only once even if several threads make that call together.
CScoreObjectFactory& CScoreObjectFactory::Instance()
{
    static CScoreObjectFactory factory;
    return factory;
}

CScoreObjectFactory::CScoreObjectFactory()
{
    // Every kind of score object that is stored as a record joins here, with
    // the line of its tag; the classes of parts, staves, systems, measures,
    // notation objects and spanner pieces add theirs as they are built.
    Register(MakeTag("part"), [](DWORD, DWORD nId) -> CScoreObject* { return new CPart(nId); }, "CPart");
    Register(MakeTag("staf"), [](DWORD, DWORD nId) -> CScoreObject* { return new CStaff(nId); }, "CStaff");
    Register(MakeTag("syst"), [](DWORD, DWORD nId) -> CScoreObject* { return new CSystem(nId); }, "CSystem");
    Register(TAG_BARLINE, [](DWORD, DWORD nId) -> CScoreObject* { return new CBarlineChunk(nId); }, "CBarlineChunk");
    Register(MakeTag("meas"), [](DWORD, DWORD nId) -> CScoreObject* { return new CMeasure(nId); }, "CMeasure");
    Register(TAG_VERTICAL_EVENT, [](DWORD, DWORD nId) -> CScoreObject* { return new CVerticalEventChunk(nId); },
             "CVerticalEventChunk");
    Register(TAG_BREATH, [](DWORD, DWORD nId) -> CScoreObject* { return new CBreathChunk(nId); }, "CBreathChunk");
    Register(TAG_CLEF, [](DWORD, DWORD nId) -> CScoreObject* { return new CClefChunk(nId); }, "CClefChunk");
    Register(TAG_GUITAR_CHORD, [](DWORD, DWORD nId) -> CScoreObject* { return new CGuitarChordChunk(nId); },
             "CGuitarChordChunk");
    Register(TAG_JUMP, [](DWORD, DWORD nId) -> CScoreObject* { return new CJumpChunk(nId, 0); }, "CJumpChunk");
    Register(TAG_KEY_SIGNATURE, [](DWORD, DWORD nId) -> CScoreObject* { return new CKeySignatureChunk(nId); },
             "CKeySignatureChunk");
    Register(TAG_TIME_SIGNATURE, [](DWORD, DWORD nId) -> CScoreObject* { return new CTimeSignatureChunk(nId); },
             "CTimeSignatureChunk");
    Register(TAG_REST, [](DWORD, DWORD nId) -> CScoreObject* { return new CRestChunk(nId, 4, 0); }, "CRestChunk");
    Register(TAG_CHORD, [](DWORD, DWORD nId) -> CScoreObject* { return new CStemChunk(nId, 4, 0); }, "CStemChunk");
    Register(TAG_NOTE, [](DWORD, DWORD nId) -> CScoreObject* { return new CNoteChunk(nId, 0, ACCIDENTAL_NONE); },
             "CNoteChunk");
    Register(TAG_TAB_CHORD, [](DWORD, DWORD nId) -> CScoreObject* { return new CTabulatureStemChunk(nId, 4, 0); },
             "CTabulatureStemChunk");
    Register(TAG_TAB_NOTE, [](DWORD, DWORD nId) -> CScoreObject* { return new CTabulatureNoteChunk(nId); },
             "CTabulatureNoteChunk");
    Register(TAG_TEMPO_MARK, [](DWORD, DWORD nId) -> CScoreObject* { return new CTempoMarkChunk(nId); },
             "CTempoMarkChunk");
    Register(TAG_TEXT, [](DWORD, DWORD nId) -> CScoreObject* { return new CTextChunk(nId); }, "CTextChunk");
    Register(TAG_REHEARSAL_MARK, [](DWORD, DWORD nId) -> CScoreObject* { return new CRehearsalChunk(nId); },
             "CRehearsalChunk");
    Register(TAG_META_EVENT, [](DWORD, DWORD nId) -> CScoreObject* { return new CMetaEvChunk(nId, 0); },
             "CMetaEvChunk");
    Register(TAG_SYSEX_EVENT, [](DWORD, DWORD nId) -> CScoreObject* { return new CSysExEvChunk(nId, 0); },
             "CSysExEvChunk");
    Register(TAG_PITCH_BEND, [](DWORD, DWORD nId) -> CScoreObject* { return new CPitchBendChunk(nId); },
             "CPitchBendChunk");
    Register(TAG_PROGRAM_CHANGE, [](DWORD, DWORD nId) -> CScoreObject* { return new CProgramChangeChunk(nId); },
             "CProgramChangeChunk");
    Register(TAG_CHANNEL_PRESSURE, [](DWORD, DWORD nId) -> CScoreObject* { return new CChanPressureChunk(nId); },
             "CChanPressureChunk");
    Register(TAG_KEY_PRESSURE, [](DWORD, DWORD nId) -> CScoreObject* { return new CKeyPressureChunk(nId); },
             "CKeyPressureChunk");
    Register(TAG_CONTROL_EVENT, [](DWORD, DWORD nId) -> CScoreObject* { return new CControlEvChunk(nId); },
             "CControlEvChunk");
    Register(MakeTag("tup-"), [](DWORD, DWORD nId) -> CScoreObject* { return new CTupletChunkData(nId); },
             "CTupletChunkData");
    Register(MakeTag("tie-"), [](DWORD, DWORD nId) -> CScoreObject* { return new CTieChunkData(nId); },
             "CTieChunkData");
    Register(MakeTag("bea-"), [](DWORD, DWORD nId) -> CScoreObject* { return new CBeamChunkData(nId); },
             "CBeamChunkData");
    Register(MakeTag("slu-"), [](DWORD, DWORD nId) -> CScoreObject* { return new CSlurChunkData(nId); },
             "CSlurChunkData");
    Register(TAG_DYNAMICS_SYMBOL, [](DWORD, DWORD nId) -> CScoreObject* { return new CDynaSymbolChunk(nId, 0); },
             "CDynaSymbolChunk");
    Register(TAG_EXPRESSION, [](DWORD, DWORD nId) -> CScoreObject* { return new CExpressionChunk(nId); },
             "CExpressionChunk");
    Register(TAG_TEMPO_WORD, [](DWORD, DWORD nId) -> CScoreObject* { return new CTempoSymbolChunk(nId, 0); },
             "CTempoSymbolChunk");
    Register(TAG_TEMPO_RUBATO, [](DWORD, DWORD nId) -> CScoreObject* { return new CTempoRubatoChunk(nId); },
             "CTempoRubatoChunk");
    Register(TAG_ACCELERANDO, [](DWORD, DWORD nId) -> CScoreObject* { return new CAccelerandoChunkData(nId, 0); },
             "CAccelerandoChunkData");
    Register(TAG_CRESCENDO, [](DWORD, DWORD nId) -> CScoreObject* { return new CCrescendoChunkData(nId, 0); },
             "CCrescendoChunkData");
    Register(TAG_HAIRPIN, [](DWORD, DWORD nId) -> CScoreObject* { return new CHairpinChunkData(nId, 0); },
             "CHairpinChunkData");
    Register(TAG_OTTAVA, [](DWORD, DWORD nId) -> CScoreObject* { return new CAll8ChunkData(nId, OTTAVA_ALTA); },
             "CAll8ChunkData");
    Register(TAG_TRILL, [](DWORD, DWORD nId) -> CScoreObject* { return new CTrillChunkData(nId); },
             "CTrillChunkData");
    Register(TAG_LONG_PEDAL, [](DWORD, DWORD nId) -> CScoreObject* { return new CLongPedalChunkData(nId, 8); },
             "CLongPedalChunkData");
    Register(TAG_PEDAL_STEP, [](DWORD, DWORD nId) -> CScoreObject* { return new CLongPedalStepChunk(nId); },
             "CLongPedalStepChunk");
    Register(TAG_PEDAL_MARK, [](DWORD, DWORD nId) -> CScoreObject* { return new CPedalChunk(nId, 0); },
             "CPedalChunk");
    Register(TAG_LONG_TREMOLO, [](DWORD, DWORD nId) -> CScoreObject* { return new CLongTremoloChunkData(nId); },
             "CLongTremoloChunkData");
    Register(TAG_GLISSANDO, [](DWORD, DWORD nId) -> CScoreObject* { return new CGlissChunkData(nId); },
             "CGlissChunkData");
    Register(TAG_ARPEGGIO, [](DWORD, DWORD nId) -> CScoreObject* { return new CArpeggioChunk(nId, ARPEGGIO_PLAIN); },
             "CArpeggioChunk");
    Register(TAG_OSSIA, [](DWORD, DWORD nId) -> CScoreObject* { return new COssiaChunkData(nId); },
             "COssiaChunkData");
    // End markers of the spanner kinds bounded by markers.
    for (const DWORD tag : {MakeTag("tup["), MakeTag("tup]"), MakeTag("slu["), MakeTag("slu]"), MakeTag("cre["),
                            MakeTag("cre]"), MakeTag("dyn["), MakeTag("dyn]"), MakeTag("al8["), MakeTag("al8]"),
                            MakeTag("tri["), MakeTag("tri]"), MakeTag("acc["), MakeTag("acc]"),
                            MakeTag("oss["), MakeTag("oss]")}) {
        // One class serves all sixteen markers, so each object must be given its tag to tell the
        // kind of spanner and a start from an end.
        Register(tag, [](DWORD nTag, DWORD nId) -> CScoreObject* { return new CLongChunkEnd(nTag, nId); },
                 "CLongChunkEnd");
    }
}

// A tag registered again replaces the earlier kind. The class name is kept as a pointer and must
// outlive its entry in the table, as a string literal does.
void CScoreObjectFactory::Register(DWORD nTag, Creator create, const char* pszClassName)
{
    // The score itself is not made from a record, and a null creator would be called by Create.
    // Either is logged and leaves the table as it was.
    if (nTag == MakeTag("scor") || create == nullptr) {
        LOG(ERROR) << "Not a record kind: " << TagToString(nTag);
        return;
    }
    m_kinds[nTag] = Kind{create, pszClassName};
}

// After this Create answers null for the tag, and a load passes over such records.
void CScoreObjectFactory::Unregister(DWORD nTag)
{
    m_kinds.erase(nTag);
}

const char* CScoreObjectFactory::GetClassName(DWORD nTag) const
{
    const auto found = m_kinds.find(nTag);
    return found == m_kinds.end() ? nullptr : found->second.pszClassName;
}

// The caller owns the new object, whose record body has not been read yet. An unknown tag gives
// null and not an error, so that a load can skip the record.
CScoreObject* CScoreObjectFactory::Create(DWORD nTag, DWORD nId) const
{
    const auto found = m_kinds.find(nTag);
    return found == m_kinds.end() ? nullptr : found->second.create(nTag, nId);
}

// Appends to both lists and answers false at a frame of length zero; the objects made until then
// stay in the list for the caller to delete. The ids match the objects index by index only if both
// lists start out equally long.
bool CreateScoreObjects(CScoreObjectList* pObjects, CRozReader* pReader, std::vector<DWORD>* pIds)
{
    const CScoreObjectFactory& factory = CScoreObjectFactory::Instance();
    const int size = pReader->GetSize();
    while (pReader->GetPosition() < size) {
        const RozRecordFrame frame = pReader->ReadRecordFrame();
        if (frame.length == 0)
            return false;
        // A record shorter than its own frame holds no body: reading one
        // would take the next record's bytes for it.
        if (frame.length >= ROZ_RECORD_HEADER_SIZE) {
            // An unknown tag makes no object and adds no id; its body is skipped below, so the
            // records after it still load.
            if (CScoreObject* pObject = factory.Create(frame.tag, frame.id)) {
                pObject->Read(pReader);
                pObjects->push_back(pObject);
                if (pIds != nullptr)
                    pIds->push_back(frame.id);
            }
        }
        // Read need not stop at the record's end, so the next position comes from the frame. A
        // length that reaches beyond the data is cut to its end: with 100 bytes and a frame ending
        // at 140 the reader goes to 100, the loop ends and the answer is true.
        if (pReader->GetPosition() != frame.End())
            pReader->SetPosition(std::min(frame.End(), size));
    }
    return true;
}

void BuildIdMap(const CScoreObjectList& objects, CScoreObjectIdMap* pIdMap)
{
    pIdMap->Build(objects);
}

void ResolveAllLinks(const CScoreObjectList& objects, const CScoreObjectIdMap& idMap)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        PrefetchAhead(objects, i);
        if (objects[i] != nullptr)
            objects[i]->ResolveLinks(idMap);
    }
}

// Counts up before each use: a counter at 10 gives three objects 11, 12 and 13 and is left at 13.
// Null entries take no number. The increment is a plain one, unlike that of TakeNextObjectId, so
// nobody else may draw from the counter meanwhile.
void RenumberIds(DWORD* pIdCounter, const CScoreObjectList& objects)
{
    for (CScoreObject* pObject : objects) {
        if (pObject != nullptr)
            pObject->SetId(++*pIdCounter);
    }
    // Comes after the last SetId: a list by id rebuilt earlier would hold a mix of old and new
    // ids.
    CScoreObject::IdsRenumbered();
}

// Deletes each entry whatever owns it, so it is for objects that do not own one another yet, as
// after a read that failed before linking. For linked objects DeleteRecordTrees leaves the owned
// ones to their owners.
void DeleteScoreObjects(CScoreObjectList* pObjects)
{
    for (CScoreObject* pObject : *pObjects)
        delete pObject;
    pObjects->clear();
}

// The ids are used only if there is one for each object; otherwise they are read from the objects.
// Just the lengths are compared, so neither list may be reordered on its own after
// CreateScoreObjects.
void LinkLoadedObjects(CScoreObjectList* pObjects, const std::vector<DWORD>* pIds)
{
    CScoreObjectIdMap idMap;
    if (pIds != nullptr && pIds->size() == pObjects->size())
        idMap.Build(*pObjects, *pIds);
    else
        BuildIdMap(*pObjects, &idMap);
    ResolveAllLinks(*pObjects, idMap);
    for (size_t i = 0; i < pObjects->size(); ++i) {
        PrefetchAhead(*pObjects, i);
        if (CScoreObject* pObject = (*pObjects)[i])
            pObject->AfterLoad();
    }
    // Puts null in place of each object that went, so the list keeps its length and the indexes of
    // the others do not change.
    DropIncompleteObjects(pObjects);
}

namespace {

// What goes with the object when it is destroyed: what it owns and, for a
// staff, the steps of its long pedals that stand in measures, which a pedal
// destroys with it although the measures hold them.
void CollectDestroyedWith(CScoreObject* pObject, CScoreObjectList* pList)
{
    pObject->CollectObjects(pList);
    // The tag first: a failed cast for each of a load's notes costs more
    // than the collecting.
    const auto* pStaff = pObject->GetTag() == MakeTag("staf") ? dynamic_cast<const CStaff*>(pObject) : nullptr;
    if (pStaff == nullptr)
        return;
    for (CLongChunkData* pData : pStaff->GetLongChunks()) {
        if (const auto* pPedal = dynamic_cast<const CLongPedalChunkData*>(pData)) {
            for (CLongPedalStepChunk* pStep : pPedal->GetSteps()) {
                if (pStep->GetMeasure() != nullptr)
                    pList->push_back(pStep);
            }
        }
    }
}

} // namespace

void DropIncompleteObjects(CScoreObjectList* pObjects)
{
    // An object that drops itself may destroy what it owns: the list is
    // walked by ownership, roots first, so that no entry outlives its object.
    CScoreObjectList owned; // one buffer for every object: loads are large
    const CTieChainWalks tieWalks;
    for (size_t i = 0; i < pObjects->size(); ++i) {
        PrefetchAhead(*pObjects, i);
        CScoreObject*& pObject = (*pObjects)[i];
        if (pObject == nullptr || !pObject->MayDropIfIncomplete())
            continue;
        owned.clear();
        // Must come before DropIfIncomplete: once that has answered true the object is destroyed
        // and cannot be asked what it owned.
        CollectDestroyedWith(pObject, &owned);
        if (pObject->DropIfIncomplete(nullptr)) {
            // Compares pointer values without following them, since the objects behind them may be
            // gone. If an event at 4 drops with its notes at 5 and 6, all three entries become
            // null and the outer loop skips 5 and 6.
            for (CScoreObject*& pOther : *pObjects) {
                if (std::find(owned.begin(), owned.end(), pOther) != owned.end())
                    pOther = nullptr;
            }
            pObject = nullptr;
        }
    }
}

// A root is an object that no owner holds. For measures, systems, staves and spanner data a
// pointer to the owner is not enough: the owner must list the object too, as it could not reach it
// otherwise when writing or deleting. For the other kinds the pointer alone decides. pObject must
// not be null.
bool IsRecordTreeRoot(const CScoreObject* pObject)
{
    // The records a score has most of are told by their tag, which one class
    // alone is made with: a load asks this of every object it kept, and a
    // row of failed casts for each note cost more than the rest together.
    switch (pObject->GetTag()) {
    case TAG_NOTE:
        // The static_casts in this switch rest on the tag: an object of another class made with
        // one of these tags would be read as the wrong type.
        return static_cast<const CNoteChunk*>(pObject)->GetStem() == nullptr;
    case TAG_CHORD:
    case TAG_REST:
        return static_cast<const CDurationChunk*>(pObject)->GetVerticalEvent() == nullptr;
    case TAG_VERTICAL_EVENT:
        return static_cast<const CVerticalEventChunk*>(pObject)->GetMeasure() == nullptr;
    case MakeTag("meas"): {
        const auto* pMeasure = static_cast<const CMeasure*>(pObject);
        // A negative index means that the system the measure points at does not list it, so the
        // measure counts as a root.
        return pMeasure->GetSystem() == nullptr || pMeasure->GetSystem()->IndexOfMeasure(pMeasure) < 0;
    }
    case MakeTag("syst"): {
        const auto* pSystem = static_cast<const CSystem*>(pObject);
        return pSystem->GetSystemManager() == nullptr || pSystem->GetSystemManager()->IndexOfSystem(pSystem) < 0;
    }
    case TAG_BARLINE: {
        const auto* pBarline = static_cast<const CBarlineChunk*>(pObject);
        // A barline can stand between two systems, and one of them is enough to own it.
        return pBarline->GetLeftSystem() == nullptr && pBarline->GetRightSystem() == nullptr;
    }
    default:
        break;
    }
    // The kinds below are apart (no class is two of them), so the order
    // only saves casts: the chunks a measure holds are most of the rest.
    if (const CMeasureChunk* pChunk = pObject->AsMeasureChunk())
        return pChunk->GetMeasure() == nullptr;
    // Parts own their staves and systems, systems their measures and
    // barlines, barlines their jumps, staves their spanner data.
    if (const auto* pStaff = dynamic_cast<const CStaff*>(pObject))
        return pStaff->GetSystemManager() == nullptr || pStaff->GetSystemManager()->IndexOfStaff(pStaff) < 0;
    if (const auto* pSystem = dynamic_cast<const CSystem*>(pObject))
        return pSystem->GetSystemManager() == nullptr || pSystem->GetSystemManager()->IndexOfSystem(pSystem) < 0;
    if (const auto* pBarline = dynamic_cast<const CBarlineChunk*>(pObject))
        return pBarline->GetLeftSystem() == nullptr && pBarline->GetRightSystem() == nullptr;
    if (const auto* pData = dynamic_cast<const CLongChunkData*>(pObject)) {
        const CStaff* pStaff = pData->GetStaff();
        return pStaff == nullptr
               || std::find(pStaff->GetLongChunks().begin(), pStaff->GetLongChunks().end(), pData)
                      == pStaff->GetLongChunks().end();
    }
    if (const CDurationChunk* pDuration = pObject->AsDurationChunk())
        return pDuration->GetVerticalEvent() == nullptr;
    if (const auto* pNote = dynamic_cast<const CNoteBaseChunk*>(pObject))
        return pNote->GetStem() == nullptr;
    if (const auto* pKey = dynamic_cast<const CKeySignatureChunk*>(pObject))
        return pKey->GetOwner() == nullptr;
    if (const auto* pJump = dynamic_cast<const CJumpChunk*>(pObject))
        return pJump->GetOwnerBarline() == nullptr;
    if (const auto* pTime = dynamic_cast<const CTimeSignatureChunk*>(pObject))
        return pTime->GetOwner() == nullptr;
    if (const auto* pArpeggio = dynamic_cast<const CArpeggioChunk*>(pObject))
        return pArpeggio->GetVerticalEvent() == nullptr;
    // What matches no kind above, a part among them, has no owner to look for.
    return true;
}

// Spanner data that names a staff waits for Finish, a staff adds the spanners it lists and is then
// judged itself, and the rest is judged at once. Data without a staff falls through to
// IsRecordTreeRoot, which calls it a root. nIndex is the caller's own position for the object and
// comes back from Finish.
void CPossibleRootFinder::Add(const CScoreObject* pObject, size_t nIndex)
{
    // A spanner's data is a root unless its staff lists it. Searching each
    // staff's list for each data was quadratic in the spanners of a staff,
    // so the data the listed staves hold are looked up in one sorted table
    // once every object was seen.
    const DWORD tag = pObject->GetTag();
    if (IsLongChunkDataTag(tag)) {
        const auto* pData = dynamic_cast<const CLongChunkData*>(pObject);
        if (pData != nullptr && pData->GetStaff() != nullptr) {
            m_heldSpanners.emplace_back(nIndex, pData);
            return;
        }
    } else if (tag == MakeTag("staf")) {
        if (const auto* pStaff = dynamic_cast<const CStaff*>(pObject)) {
            for (const CLongChunkData* pData : pStaff->GetLongChunks()) {
                // Keeps the answer in step with IsRecordTreeRoot, which searches only the staff
                // the data itself names: data listed by staff A but pointing at staff B stays a
                // possible root unless B lists it.
                if (pData->GetStaff() == pStaff)
                    m_listedSpanners.push_back(pData);
            }
        }
    }
    if (IsRecordTreeRoot(pObject))
        m_possible.push_back(nIndex);
}

// To be called once, after the last Add: the result is moved out of the member, and a staff added
// later could no longer change it.
std::vector<size_t> CPossibleRootFinder::Finish()
{
    std::sort(m_listedSpanners.begin(), m_listedSpanners.end());
    // A data whose staff was not added is taken for a possible root.
    for (const auto& [index, pData] : m_heldSpanners) {
        if (!std::binary_search(m_listedSpanners.begin(), m_listedSpanners.end(), pData))
            m_possible.push_back(index);
    }
    // The held data were appended after the rest. If objects 0 and 2 were judged at once and 1 was
    // held, the list reads 0, 2, 1 here and is put back in the order of the indexes.
    std::sort(m_possible.begin(), m_possible.end());
    return std::move(m_possible);
}

// The selection flag is not passed on to spanner data, so the caller has to decide whether such
// data is wanted. A null, or an object of a kind not named here, matches no branch and writes
// nothing.
void WriteRecordTree(CScoreObject* pObject, CRozWriter* pWriter, bool bSelectionOnly)
{
    if (auto* pPart = dynamic_cast<CPart*>(pObject))
        pPart->Write(pWriter, bSelectionOnly);
    else if (auto* pStaff = dynamic_cast<CStaff*>(pObject))
        pStaff->Write(pWriter, bSelectionOnly);
    else if (auto* pSystem = dynamic_cast<CSystem*>(pObject))
        pSystem->Write(pWriter, bSelectionOnly);
    else if (auto* pMeasure = dynamic_cast<CMeasure*>(pObject))
        pMeasure->Write(pWriter, bSelectionOnly);
    else if (auto* pChunk = dynamic_cast<CChunk*>(pObject))
        pChunk->Write(pWriter, bSelectionOnly);
    else if (auto* pData = dynamic_cast<CLongChunkData*>(pObject))
        pData->Write(pWriter);
}

// All roots are found before anything is deleted, because the test follows pointers to owners and
// searches their lists. If a measure and its event both stand in the list, only the measure is
// deleted here, and the event is left to it.
void DeleteRecordTrees(CScoreObjectList* pObjects)
{
    CScoreObjectList roots;
    for (CScoreObject* pObject : *pObjects) {
        if (pObject != nullptr && IsRecordTreeRoot(pObject))
            roots.push_back(pObject);
    }
    // Emptied before the deletes, so that the caller's list never holds a pointer to a destroyed
    // object.
    pObjects->clear();
    for (CScoreObject* pObject : roots)
        delete pObject;
}

} // namespace qv
