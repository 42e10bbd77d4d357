// A whole score as a ROZ file: the header, the 'scor' record with the
// score-wide settings, and the parts' records behind it; opening links the
// records into the score's tree.

#include "Score/Score.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/OldRozLoader.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/ScoreDocument.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// Versions at which fields joined the 'scor' body.
constexpr int kFirstCurrentVersion = 512;
constexpr int kFirstDrumPartVersion = 513;
constexpr int kFirstRecognisedLayoutVersion = 516;
// Subtitle, lyricist and rights.
constexpr int kFurnitureTexts = 3;
constexpr int kFirstDrumMixVersion = 525;
constexpr int kFirstOutputLevelVersion = 528;
constexpr int kFirstOptionalBlockVersion = 581;

// The load's steps on the progress bar: the records read, the parts placed,
// the records linked, what no part owns dropped.
constexpr int kScoreLoadSteps = 4;

constexpr int kPanController = 10;
constexpr int kVolumeController = 7;

// The value of the first event of the controller in the drum part's drum
// track, else the fallback (no model, drum part, track or such event).
DWORD DrumTrackController(const CMidi* pMidi, const CPart* pDrumPart, int nController, DWORD nFallback)
{
    const CMidiPart* pPart = pMidi != nullptr && pDrumPart != nullptr ? pMidi->FindPartById(int(pDrumPart->GetId()))
                                                                       : nullptr;
    const CMidiTrack* pTrack = pPart != nullptr ? pPart->GetDrumTrack() : nullptr;
    for (const CMidiMeasure* pMeasure = pTrack != nullptr ? pTrack->GetFirstMeasure() : nullptr; pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent);
            if (pControl != nullptr && pControl->GetController() == nController)
                return DWORD(pControl->GetCoarseValue());
        }
    }
    return nFallback;
}

} // namespace

bool CScore::Write(CRozWriter* pWriter, bool bSelectedOnly)
{
    std::vector<CPart*> parts;
    for (CPart* pPart : m_parts) {
        if (!bSelectedOnly || pPart->IsSelected())
            parts.push_back(pPart);
    }
    pWriter->WriteHeader();
    pWriter->BeginRecord(MakeTag("scor"), 0);
    WriteScalar(pWriter, WORD(parts.size()));
    for (const CPart* pPart : parts)
        WriteScalar(pWriter, DWORD(pPart->GetId()));
    WriteBody(pWriter);
    pWriter->EndRecord();
    for (CPart* pPart : parts)
        pPart->Write(pWriter, bSelectedOnly);
    return !pWriter->HasFailed();
}

void CScore::WriteBody(CRozWriter* pWriter) const
{
    pWriter->WriteCString(m_strTitle, STREAM_ENCODING_UTF8);
    pWriter->WriteCString(m_strComposer, STREAM_ENCODING_UTF8);
    WriteScalar(pWriter, WORD(m_nTempoUnit));
    WriteScalar(pWriter, BYTE(m_nTempoDots));
    WriteScalar(pWriter, WORD(m_nTempoRate));
    m_instrumentTemplates.WriteRoz(pWriter);
    m_textStyles.WriteRoz(pWriter);
    // The block is always there, so that a score saved without a document
    // opens again: then it holds the empty property sets.
    if (const IPropertiesOwner* pProperties = GetDocumentProperties())
        pProperties->WriteRoz(*pWriter);
    else
        IPropertiesOwner().WriteRoz(*pWriter);
    WriteScalar(pWriter, BYTE(0)); // no optional block
    m_drumPatterns.Write(pWriter);
    WriteScalar(pWriter, DWORD(m_pDrumPart != nullptr ? m_pDrumPart->GetId() : 0));
    // The levels the user set on the model's ports (the console's master
    // volume) are the ones saved; a score without a model keeps what it read.
    // A model its document has still to build would hold the levels read
    // and no changes: it is built for the drum track's controllers alone.
    const CMidi* pMidi = m_pDrumPart != nullptr ? GetMidi() : dynamic_cast<const CMidi*>(GetMidiPartner());
    for (int slot = 0; slot < kOutputSlots; ++slot) {
        WriteScalar(pWriter, WORD(pMidi != nullptr ? DWORD(pMidi->GetPortVolumeLeft(slot))
                                                   : m_firstOutputLevels[size_t(slot)]));
        WriteScalar(pWriter, WORD(pMidi != nullptr ? DWORD(pMidi->GetPortVolumeRight(slot))
                                                   : m_secondOutputLevels[size_t(slot)]));
    }
    // Pan and volume of the drum track, 64 and 100 without one.
    WriteScalar(pWriter, DrumTrackController(pMidi, m_pDrumPart, kPanController, 64));
    WriteScalar(pWriter, DrumTrackController(pMidi, m_pDrumPart, kVolumeController, 100));
    WriteScalar(pWriter, BYTE(m_bRecognisedLayout ? 1 : 0));
    // The first page's further texts end the body only when the score has
    // one, so that every other score writes the bytes it always did.
    if (!m_strSubtitle.IsEmpty() || !m_strLyricist.IsEmpty() || !m_strRights.IsEmpty()) {
        WriteScalar(pWriter, BYTE(kFurnitureTexts));
        for (const CString* pText : {&m_strSubtitle, &m_strLyricist, &m_strRights})
            pWriter->WriteCString(*pText, STREAM_ENCODING_UTF8);
    }
}

bool CScore::ReadBody(CRozReader* pReader, DWORD* pDrumPartId)
{
    const int version = pReader->GetVersion();
    pReader->ReadCString(&m_strTitle, STREAM_ENCODING_UTF8);
    pReader->ReadCString(&m_strComposer, STREAM_ENCODING_UTF8);
    m_nTempoUnit = ReadScalar<WORD>(pReader);
    m_nTempoDots = ReadScalar<BYTE>(pReader);
    m_nTempoRate = ReadScalar<WORD>(pReader);
    m_instrumentTemplates.ReadRoz(pReader);
    m_textStyles.ReadRoz(pReader);
    IPropertiesOwner* pProperties = GetDocumentProperties();
    IPropertiesOwner noDocument;
    if (!(pProperties != nullptr ? pProperties : &noDocument)->ReadRoz(*pReader))
        return false;
    if (version >= kFirstOptionalBlockVersion)
        pReader->SkipOptionalBlock();
    m_drumPatterns.Read(pReader);
    *pDrumPartId = version >= kFirstDrumPartVersion ? ReadScalar<DWORD>(pReader) : 0;
    // Older files keep the drum row of every percussion staff here, for the
    // staves read after the body.
    if (version < CDrumSetMap::kFirstFullVersion)
        pReader->GetDrumSetMap().Read(pReader);
    if (version >= kFirstOutputLevelVersion) {
        for (int slot = 0; slot < kOutputSlots; ++slot) {
            m_firstOutputLevels[size_t(slot)] = ReadScalar<WORD>(pReader);
            m_secondOutputLevels[size_t(slot)] = ReadScalar<WORD>(pReader);
        }
    }
    if (version >= kFirstDrumMixVersion) {
        // For the model's percussion instrument once a model is attached.
        m_nDrumPan = std::clamp(int(ReadScalar<DWORD>(pReader)), 0, 127);
        m_nDrumVolume = std::clamp(int(ReadScalar<DWORD>(pReader)), 0, 127);
    }
    if (version >= kFirstRecognisedLayoutVersion)
        m_bRecognisedLayout = ReadScalar<BYTE>(pReader) != 0;
    // The further texts, their count first (a later version's texts beyond
    // the three are skipped).
    if (version >= kFirstRecognisedLayoutVersion && pReader->InRecord()) {
        const int nTexts = ReadScalar<BYTE>(pReader);
        CString* const texts[] = {&m_strSubtitle, &m_strLyricist, &m_strRights};
        for (int i = 0; i < nTexts && pReader->InRecord(); ++i) {
            CString text;
            pReader->ReadCString(&text, STREAM_ENCODING_UTF8);
            if (i < kFurnitureTexts)
                *texts[i] = text;
        }
    }
    return true;
}

bool CScore::OpenRoz(IScoreDocument* pDocument, CRozReader* pReader)
{
    m_pDocument = pDocument;
    pReader->ReadHeader();
    if (pReader->GetFormatTag() != ROZ_FORMAT_TAG && pReader->GetFormatTag() != ROZ_OLD_FORMAT_TAG)
        return false;
    if (pReader->GetVersion() > ROZ_CURRENT_VERSION) {
        AfxMessageBox(IDS_INCORRECT_FILE_VERSION, MB_ICONERROR);
        return false;
    }
    // The load runs behind the progress dialog, which shows itself only
    // when the load takes longer than its first tick.
    const CString& strPath = pReader->GetFileName();
    CString strStatus;
    strStatus.Format(IDS_LOADING_FILE, strPath.Mid(strPath.ReverseFind('/') + 1).GetString());
    const bool bLoaded = RunWithProgress([this, pReader, strStatus](IProgress* pProgress) {
        pProgress->SetStatusText(strStatus);
        return LoadFromRoz(pReader, pProgress);
    });
    if (!bLoaded) {
        AfxMessageBox(IDS_FILE_CORRUPTED, MB_ICONERROR);
        return false;
    }
    // The trills and tuplets settle on the chords and beams they span.
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->RecalcTrillsAndTuplets();
    RelayoutParts();
    return true;
}

bool CScore::LoadFromRoz(CRozReader* pReader, IProgress* pProgress)
{
    const auto step = [pProgress] {
        if (pProgress != nullptr)
            pProgress->Step(1);
    };
    if (pProgress != nullptr)
        pProgress->BeginRange(kScoreLoadSteps);
    // Files older than the current layout describe their parts page by
    // page; their own loader builds the parts.
    if (pReader->GetVersion() < kFirstCurrentVersion) {
        std::vector<CPart*> parts;
        COldRozLoader loader(pReader, this);
        if (!loader.Load(&parts))
            return false;
        m_pDrumPart = nullptr;
        m_pages.clear();
        for (CPart* pPart : m_parts)
            delete pPart;
        m_parts = std::move(parts);
        for (int i = 0; i < int(m_parts.size()); ++i)
            m_parts[size_t(i)]->SetIndex(i);
        return true;
    }
    pReader->ReadRecordFrame();
    const int storedCount = pReader->FitCount(ReadScalar<WORD>(pReader), 4);
    std::vector<DWORD> partIds;
    for (int i = 0; i < storedCount; ++i)
        partIds.push_back(ReadScalar<DWORD>(pReader));
    DWORD drumPartId = 0;
    if (!ReadBody(pReader, &drumPartId))
        return false;

    CScoreObjectList objects;
    std::vector<DWORD> recordIds;
    if (!CreateScoreObjects(&objects, pReader, &recordIds)) {
        DeleteScoreObjects(&objects);
        return false;
    }
    step();

    // Every listed id must name exactly one part record, and no id may be
    // listed twice: a part in two placed or an empty slot cannot be edited,
    // drawn or saved.
    m_pDrumPart = nullptr;
    std::vector<CPart*> placed(partIds.size(), nullptr);
    bool bSound = std::all_of(partIds.begin(), partIds.end(), [&partIds](DWORD id) {
        return std::count(partIds.begin(), partIds.end(), id) == 1;
    });
    for (CScoreObject* pObject : objects) {
        auto* pPart = pObject->GetTag() == MakeTag("part") ? dynamic_cast<CPart*>(pObject) : nullptr;
        if (pPart == nullptr)
            continue;
        const auto found = std::find(partIds.begin(), partIds.end(), pPart->GetId());
        if (found == partIds.end())
            continue;
        CPart*& slot = placed[size_t(found - partIds.begin())];
        bSound = bSound && slot == nullptr;
        slot = pPart;
    }
    bSound = bSound && std::find(placed.begin(), placed.end(), nullptr) == placed.end();
    if (!bSound) {
        DeleteScoreObjects(&objects);
        return false;
    }
    for (CPart* pPart : placed) {
        pPart->AttachForLoad(this);
        if (drumPartId != 0 && pPart->GetId() == drumPartId)
            m_pDrumPart = pPart;
    }

    step();
    LinkLoadedObjects(&objects, &recordIds);
    // The objects take new ids that follow the document's last one, in the
    // order of the file; a score opened without a document gets its stored
    // ids back below. Ids in that order tell an object's place in the load
    // without a search. The same pass looks for roots: in a large load each
    // pass over the objects costs a cache miss an object.
    DWORD placeCounter = 0;
    DWORD* pIdCounter = GetIdCounter();
    const bool bKeepStoredIds = pIdCounter == nullptr;
    if (bKeepStoredIds)
        pIdCounter = &placeCounter;
    const DWORD firstId = *pIdCounter + 1;
    CScoreObjectList loaded;
    loaded.reserve(objects.size());
    std::vector<DWORD> storedIds;
    if (bKeepStoredIds)
        storedIds.reserve(objects.size());
    CPossibleRootFinder rootFinder;
    for (size_t i = 0; i < objects.size(); ++i) {
        PrefetchAhead(objects, i);
        CScoreObject* pObject = objects[i];
        if (pObject == nullptr)
            continue;
        if (bKeepStoredIds)
            storedIds.push_back(pObject->GetId());
        rootFinder.Add(pObject, loaded.size());
        pObject->SetId(++*pIdCounter);
        loaded.push_back(pObject);
    }
    CScoreObject::IdsRenumbered();
    step();
    // What no listed part owns (a part record the score does not list, a
    // staff or system of no part) is not kept. Only a root can be such a
    // stray, and in a sound file the listed parts are the only roots: then
    // the parts' trees need no walk. (What the trees made while linking is
    // not in the load and has no place in it.)
    CScoreObjectList strays;
    const std::vector<size_t> possibleRoots = rootFinder.Finish();
    if (possibleRoots.size() != placed.size()) {
        CScoreObjectList kept;
        kept.reserve(objects.size());
        for (CPart* pPart : placed)
            pPart->CollectObjects(&kept);
        std::vector<char> owned(loaded.size(), 0);
        for (const CScoreObject* pObject : kept) {
            const DWORD place = pObject->GetId() - firstId;
            if (place < loaded.size() && loaded[place] == pObject)
                owned[place] = 1;
        }
        for (const size_t place : possibleRoots) {
            if (owned[place] == 0 && IsRecordTreeRoot(loaded[place]))
                strays.push_back(loaded[place]);
        }
    }
    for (size_t i = 0; i < storedIds.size(); ++i)
        loaded[i]->SetId(storedIds[i]);
    CScoreObject::IdsRenumbered();
    const bool bStraysDeleted = !strays.empty();
    DeleteRecordTrees(&strays);
    // A kept object can lose what it joins with the strays (a beam over a
    // chord of no measure): it drops now, as it would on the next load, so
    // that what is saved opens to the same score.
    if (bStraysDeleted) {
        CScoreObjectList remaining;
        for (CPart* pPart : placed)
            pPart->CollectObjects(&remaining);
        DropIncompleteObjects(&remaining);
    }

    step();

    m_pages.clear();
    for (CPart* pPart : m_parts)
        delete pPart;
    m_parts = std::move(placed);
    for (int i = 0; i < int(m_parts.size()); ++i)
        m_parts[size_t(i)]->SetIndex(i);
    return true;
}

} // namespace qv
