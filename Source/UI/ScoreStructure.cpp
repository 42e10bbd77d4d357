/*
 * Turns the structure of the open scores into an editable table, and the edited table into new
 * scores. The index walks each document down to its parts, visible staves and used voices, notes
 * which object stands behind every item key and keeps a copy of the untouched table. Conversion
 * follows the edited parent links for the new layout, and the copy's links to find where the music
 * comes from. Applying the records opens one new document per record. A static pointer makes the
 * structure being applied reachable meanwhile, and its build step pastes the source staves one
 * after another in time.
 */
#include "UI/ScoreStructure.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "MIDI/MidiInstrument.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Clef.h"
#include "Score/InstrumentNames.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/InstrumentTemplates.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/Transaction.h"
#include "Score/PasteOptions.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "UI/ProgressDlg.h"

#include <algorithm>

namespace qv {

namespace {

// Application property of the first voice's drawing colour (voices 1..4).
constexpr int kScrStrucVoiceColourProperty = 1554;
constexpr unsigned kScrStrucScoreTemplateMask = 1;
// Bits 0 to 3 of a staff's usage mask are tested against this count, so voice numbers here run
// from 0 to 3.
constexpr int kScrStrucVoices = 4;

// Parent key and line are narrowed to short, so both must stay within 32767. The source keys are
// left empty because the item has no key of its own yet; AppendScrStrucSource fills them in.
CScrStrucItem MakeScrStrucItem(int nParentKey, int nLine, const CString& name)
{
    CScrStrucItem item;
    item.m_nParentKey = short(nParentKey);
    item.m_nLine = short(nLine);
    item.m_names = {name};
    return item;
}

// Appends the item and makes it its own source.
int AppendScrStrucSource(CScrStrucTable* pTable, int nColumn, const CScrStrucItem& item)
{
    // The item is passed in as const, so its key is read from the stored copy in the column, and
    // the source list is written there too. The reference is used before anything else is appended
    // to the column, which could move its items.
    const int nIndex = pTable->AppendItem(nColumn, item);
    CScrStrucItem& added = pTable->Items(nColumn)[size_t(nIndex)];
    added.m_sourceKeys = {added.m_nKey};
    return added.m_nKey;
}

// A voice is labelled with the General MIDI name of its program; a voice without an instrument is
// named as program 0.
CString ScrStrucVoiceName(CStaff* pStaff, int nVoice)
{
    CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(nVoice);
    return GetInstrumentName(pInstrument != nullptr ? pInstrument->GetProgram() : 0, BANK_GENERAL_MIDI);
}

// The four colour properties follow each other, so voice 0 reads 1554 and voice 3 reads 1557.
// Without an application or its properties the colour is 0.
DWORD ScrStrucVoiceColour(int nVoice)
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    return pProperties != nullptr ? pProperties->GetLocalDword(PropertyId(kScrStrucVoiceColourProperty + nVoice)) : 0;
}

} // namespace

// Each level passes the key it got from the append down as the parent key of the next level, which
// is what links the four columns. Null documents, documents without a score, null parts and
// missing staves are skipped without using up a line.
CScrStrucSourceIndex::CScrStrucSourceIndex(CScrStrucTable* pInitial, const std::vector<CScoreWindowDoc*>& documents)
{
    *pInitial = CScrStrucTable();
    int d = 0;
    for (CScoreWindowDoc* pDocument : documents) {
        CScore* pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr;
        if (pScore == nullptr)
            continue;
        const int nDocumentKey = AppendScrStrucSource(
            pInitial, CScrStrucTable::COLUMN_DOCUMENTS, MakeScrStrucItem(-1, d, pDocument->GetTitle()));
        m_documents[nDocumentKey] = pDocument;
        for (int j = 0; j < pScore->GetPartCount(); ++j) {
            CPart* pPart = pScore->GetPart(j);
            if (pPart == nullptr)
                continue;
            const int nScorePartKey = AppendScrStrucSource(pInitial, CScrStrucTable::COLUMN_SCORE_PARTS,
                                                           MakeScrStrucItem(nDocumentKey, d, pPart->GetName()));
            // The index counts null parts as well, since it is handed back to GetPart later when
            // the source is looked up.
            m_scoreParts[nScorePartKey] = j;
            const CSystemManager* pManager = pPart->GetSystemManager();
            // At least one entry, so that data() points to real storage even when the part has no
            // staves.
            std::vector<WORD> masks(size_t(std::max(1, pManager->GetStaffCount())), 0);
            pManager->GetVoiceUsage(masks.data());
            const int nStaves = pManager->CountVisibleStaves();
            for (int s = 0; s < nStaves; ++s) {
                CStaff* pStaff = pManager->FindVisibleStaff(s);
                if (pStaff == nullptr)
                    continue;
                const int nPartKey = AppendScrStrucSource(pInitial, CScrStrucTable::COLUMN_PARTS,
                                                          MakeScrStrucItem(nScorePartKey, d, pStaff->GetName()));
                // The position among the visible staves is stored, not the staff's index in the
                // part. ScrStrucSourceStaff goes back through FindVisibleStaff with the same
                // number, so the two must keep counting alike.
                m_parts[nPartKey] = s;
                const WORD nMask = s < int(masks.size()) ? masks[size_t(s)] : 0;
                for (int v = 0; v < kScrStrucVoices; ++v) {
                    // Voices without a bit in the mask get no item: a mask of 5 (binary 0101)
                    // yields voices 0 and 2.
                    if ((nMask & (1 << v)) == 0)
                        continue;
                    CScrStrucItem voice = MakeScrStrucItem(nPartKey, 0, ScrStrucVoiceName(pStaff, v));
                    voice.m_nColour = ScrStrucVoiceColour(v);
                    voice.m_nLine = short(pInitial->GetKeyCounter(CScrStrucTable::COLUMN_VOICES));
                    m_voices[AppendScrStrucSource(pInitial, CScrStrucTable::COLUMN_VOICES, voice)] = v;
                }
                // Four lines are reserved per staff, matching the number of voices a staff can
                // list.
                d += 4;
            }
        }
    }
    // Taken once the table is complete. The editor may later move or join items, and the original
    // parent of a key can then be found only in this copy.
    m_snapshot = *pInitial;
}

// Gives an empty list when there is no application or no matching template. GetNextDoc moves the
// position on, and documents of another class are left out by the cast.
std::vector<CScoreWindowDoc*> CScrStrucSourceIndex::OpenScoreDocuments()
{
    std::vector<CScoreWindowDoc*> documents;
    IWindowsApp* pApp = GetWindowsApp();
    CDocTemplate* pTemplate = pApp != nullptr ? pApp->GetDocTemplateByMask(kScrStrucScoreTemplateMask) : nullptr;
    if (pTemplate == nullptr)
        return documents;
    POSITION pos = pTemplate->GetFirstDocPosition();
    while (pos != nullptr) {
        if (auto* pDocument = dynamic_cast<CScoreWindowDoc*>(pTemplate->GetNextDoc(pos)))
            documents.push_back(pDocument);
    }
    return documents;
}

int CScrStrucSourceIndex::Lookup(const std::map<int, int>& map, int nKey)
{
    const auto it = map.find(nKey);
    return it != map.end() ? it->second : -1;
}

// Looks in the snapshot and not in the edited table, so it tells where an item came from even
// after it was moved under another parent. Document items have -1 as their parent.
int CScrStrucSourceIndex::SnapshotParent(int nColumn, int nKey) const
{
    const CScrStrucItem* pItem = m_snapshot.GetItem(m_snapshot.FindByKey(nColumn, nKey));
    return pItem != nullptr ? pItem->m_nParentKey : -1;
}

// Climbs one column per step: a voice key becomes a part key, then a score part key, then a
// document key. This needs the column constants to be consecutive with documents lowest. A broken
// chain ends the climb with -1, for which no document is found.
CScoreWindowDoc* CScrStrucSourceIndex::ResolveDocument(int nColumn, int nKey) const
{
    for (int c = nColumn; c > CScrStrucTable::COLUMN_DOCUMENTS && nKey >= 0; --c)
        nKey = SnapshotParent(c, nKey);
    const auto it = m_documents.find(nKey);
    return it != m_documents.end() ? it->second : nullptr;
}

// Each level scans its whole column and takes the items whose parent key matches, so children need
// not lie next to each other and keep their column order. Membership comes from the edited table
// and origin from the snapshot: a staff dragged from score A into a new score still resolves to A.
// Records are appended to the list without clearing it.
int CScrStrucSourceIndex::Convert(const CScrStrucTable& edited, std::vector<CScrStrucDoc>* pDocuments) const
{
    using T = CScrStrucTable;
    const std::vector<CScrStrucItem>& documents = edited.Items(T::COLUMN_DOCUMENTS);
    for (size_t nDoc = 0; nDoc < documents.size(); ++nDoc) {
        CScrStrucDoc record;
        record.nIndex = int(nDoc);
        for (const CScrStrucItem& scorePart : edited.Items(T::COLUMN_SCORE_PARTS)) {
            if (scorePart.m_nParentKey != documents[nDoc].m_nKey)
                continue;
            CScrStrucScorePart scorePartRecord;
            // The number of siblings already stored, so indices restart at 0 under each parent.
            scorePartRecord.nIndex = int(record.scoreParts.size());
            scorePartRecord.name = scorePart.GetJoinedName();
            // A negative key marks a placeholder. It still adds an entry to both lists, so that
            // entry i of one always belongs with entry i of the other.
            for (short nKey : scorePart.m_sourceKeys) {
                scorePartRecord.sourcePartIndices.push_back(nKey < 0 ? -1 : Lookup(m_scoreParts, nKey));
                scorePartRecord.sourceDocuments.push_back(nKey < 0 ? nullptr
                                                                   : ResolveDocument(T::COLUMN_SCORE_PARTS, nKey));
            }
            for (const CScrStrucItem& part : edited.Items(T::COLUMN_PARTS)) {
                if (part.m_nParentKey != scorePart.m_nKey)
                    continue;
                CScrStrucPart partRecord;
                partRecord.nIndex = int(scorePartRecord.parts.size());
                partRecord.name = part.GetJoinedName();
                for (short nKey : part.m_sourceKeys) {
                    // All three lists grow together here and below; BuildStaffGroup reads them in
                    // parallel, one entry for each segment in time.
                    if (nKey < 0) {
                        partRecord.sourceStaves.push_back(-1);
                        partRecord.sourcePartIndices.push_back(-1);
                        partRecord.sourceDocuments.push_back(nullptr);
                        continue;
                    }
                    partRecord.sourceStaves.push_back(Lookup(m_parts, nKey));
                    // A staff key holds only the staff's position, so the part it belongs to is
                    // looked up through its parent in the snapshot.
                    partRecord.sourcePartIndices.push_back(
                        Lookup(m_scoreParts, SnapshotParent(T::COLUMN_PARTS, nKey)));
                    partRecord.sourceDocuments.push_back(ResolveDocument(T::COLUMN_PARTS, nKey));
                }
                for (const CScrStrucItem& voice : edited.Items(T::COLUMN_VOICES)) {
                    if (voice.m_nParentKey != part.m_nKey)
                        continue;
                    CScrStrucVoice voiceRecord;
                    voiceRecord.nIndex = int(partRecord.voices.size());
                    // Only the first source counts for a voice, even if several were joined. With
                    // no source or a placeholder the record keeps its defaults: voice 0, staff -1
                    // and no document.
                    const int nKey = voice.m_sourceKeys.empty() ? -1 : voice.m_sourceKeys.front();
                    if (nKey >= 0) {
                        // An unknown key would give -1, which is no usable voice number for the
                        // copy, so it falls back to voice 0.
                        voiceRecord.nVoice = std::max(0, Lookup(m_voices, nKey));
                        const int nStaffKey = SnapshotParent(T::COLUMN_VOICES, nKey);
                        voiceRecord.nStaff = Lookup(m_parts, nStaffKey);
                        voiceRecord.nPartIndex = Lookup(m_scoreParts, SnapshotParent(T::COLUMN_PARTS, nStaffKey));
                        voiceRecord.pDocument = ResolveDocument(T::COLUMN_VOICES, nKey);
                    }
                    partRecord.voices.push_back(voiceRecord);
                }
                scorePartRecord.parts.push_back(partRecord);
            }
            record.scoreParts.push_back(scorePartRecord);
        }
        // A document item without score parts still gives a record, so record positions match the
        // lines of the document column.
        pDocuments->push_back(record);
    }
    return 1;
}

// ------------------------------------------------------------ building scores

namespace {

// Set by the constructor and cleared by the destructor; it does not own the object.
CScoreStructure4* s_pCurrentScoreStructure = nullptr;

// The part of a source, null when the document, its score or the part is gone.
CPart* ScrStrucSourcePart(CScoreWindowDoc* pDocument, int nPartIndex)
{
    CScore* pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetPart(nPartIndex) : nullptr;
}

// Null for a placeholder's staff -1 as well as for a source that has disappeared, and
// BuildStaffGroup handles both in one branch.
CStaff* ScrStrucSourceStaff(CScoreWindowDoc* pDocument, int nPartIndex, int nStaff)
{
    CPart* pPart = ScrStrucSourcePart(pDocument, nPartIndex);
    return pPart != nullptr && nStaff >= 0 ? pPart->GetSystemManager()->FindVisibleStaff(nStaff) : nullptr;
}

// Columns are added at the end of the part until it has that many.
void ScrStrucGrowSystems(CSystemManager* pManager, CTransaction* pTransaction, int nCount)
{
    // Does nothing when the part is long enough already. The count is read again on each round,
    // and a failed creation leaves the loop, which would otherwise never end.
    while (pManager->GetSystemCount() < nCount) {
        CSystem* pSystem = pManager->CreateSystem(pTransaction->NewObjectId(), pTransaction->NewObjectId(),
                                                  pManager->GetSystemCount(), false);
        if (pSystem == nullptr)
            return;
        pSystem->CreateMissingMeasures();
    }
}

// The target's bar at the column starts in the clef and key the source's
// first bar starts in: the copy brings only what the source's bars hold
// themselves, and a source's first bar may carry its clef and key in from
// nowhere. A clef or key that differs from what is in force there becomes
// the bar's own; the next source's bars get theirs after their own copy.
void ScrStrucStartClefAndKey(const CStaff* pSource, CStaff* pTarget, int nColumn, CTransaction* pTransaction)
{
    // Only the source's first bar is looked at; later changes are part of the copied bars. The
    // target bar must exist by now, so the columns have to be added first.
    const CMeasure* pFrom = pSource->GetMeasure(0);
    CMeasure* pTo = pTarget->GetMeasure(nColumn);
    if (pFrom == nullptr || pTo == nullptr)
        return;
    const CClefChunk* pClef = pFrom->GetClefAt(0);
    const CClefChunk* pInForce = pTo->GetClefAt(0);
    if (pClef != nullptr && (pInForce == nullptr || pInForce->GetType() != pClef->GetType())) {
        // Inserted, not retyped: a clef carried in belongs to the bars before.
        if (CClefChunk* pNew = pTransaction->InsertClef(pTo, 0, pTransaction->NewObjectId()))
            pNew->SetTypeUndoable(pTransaction, pClef->GetType());
    }
    const CKeySignatureChunk* pKey = pFrom->GetKeySignature();
    const CKeySignatureChunk* pKeyInForce = pTo->GetKeySignature();
    // Having no signature and having one with zero accidentals both count as 0 with no kind, so
    // they compare equal. If the source has none while two accidentals are in force in the target,
    // 0 differs from 2 and an empty signature is written to cancel them.
    const int nCount = pKey != nullptr ? pKey->GetAccidentalCount() : 0;
    const int nCountInForce = pKeyInForce != nullptr ? pKeyInForce->GetAccidentalCount() : 0;
    const int nKind = nCount > 0 ? pKey->GetAccidentalKind() : CKeySignatureChunk::KIND_NONE;
    const int nKindInForce = nCountInForce > 0 ? pKeyInForce->GetAccidentalKind() : CKeySignatureChunk::KIND_NONE;
    // The bars that follow take the new key on, as they did in the source.
    if (nCount != nCountInForce || nKind != nKindInForce)
        pTo->SetKeySignatureUndoable(pTransaction, nCount, nKind, false);
}

// Compares the written meter, not the bar length, so 3/4 and 6/8 differ. A missing signature never
// matches, which makes the caller insert one.
bool ScrStrucSameMeter(const CTimeSignatureChunk* pA, const CTimeSignatureChunk* pB)
{
    return pA != nullptr && pB != nullptr && pA->GetNumerator() == pB->GetNumerator() &&
           pA->GetDenominator() == pB->GetDenominator();
}

// The target's columns from nSystem on count in the source part's meters:
// its first column starts in the meter the source starts in (where that
// differs from the one in force there), and each column where the source
// changes meter changes it too. A column's meter belongs to the part, so
// only the part's first staff group sets them.
void ScrStrucCarryTimeSignatures(const CSystemManager* pSource, CSystemManager* pTarget, int nSystem,
                                 CTransaction* pTransaction)
{
    for (int j = 0; j < pSource->GetSystemCount(); ++j) {
        const CSystem* pFrom = pSource->GetSystem(j);
        CSystem* pTo = pTarget->GetSystem(nSystem + j);
        CTimeSignatureChunk* pTime = pFrom != nullptr ? pFrom->GetTimeSignature() : nullptr;
        if (pTo == nullptr || pTime == nullptr)
            continue;
        // In the first column the meter counts even when the source merely carries it, but it is
        // skipped when the target already has the same. In later columns only a change made in
        // that very column is copied, or each bar would get a signature of its own.
        if (j == 0 ? ScrStrucSameMeter(pTime, pTo->GetTimeSignature()) : !pFrom->OwnsTimeSignature())
            continue;
        // The copy is fetched from the target column after the insertion, because the hidden state
        // has to be set on it and not on the source.
        if (pTime->InsertCopyUndoable(pTo, pTransaction, nullptr) && pTime->IsHidden())
            pTo->GetTimeSignature()->SetHiddenUndoable(pTransaction, true);
    }
}

// Copies the listed voices of the source staff and pastes them into the
// target from the system on; the target's bars there are shown as the
// source's are (columns the paste adds come hidden). The source keeps no
// selection afterwards.
void ScrStrucCopyStaff(CStaff* pSource, const std::vector<int>& voices, CStaff* pTarget, int nSystem,
                       CTransaction* pTransaction, const PasteOptions& options)
{
    CPart* pSourcePart = pSource->GetPart();
    if (pSourcePart == nullptr)
        return;
    // With no voices listed nothing is pasted, yet the columns, bar visibility, clef and key are
    // still set below.
    if (!voices.empty()) {
        // Any earlier selection is dropped first, so that the clipboard picks up just the listed
        // voices. The user's selection in the source part is therefore lost.
        pSourcePart->SetSelected(false);
        pSource->SelectVoices(voices.data(), int(voices.size()), false);
        CScoreClipboard clipboard;
        clipboard.CopyStaff(pSourcePart, false, pSource->GetIndex());
        pSourcePart->SetSelected(false);
        clipboard.PasteStaff(pTarget, pTransaction, options, 1, nSystem);
    }
    CSystemManager* pManager = pTarget->GetSystemManager();
    // The paste may have added fewer columns than the source has bars; without the missing ones
    // their visibility could not be set.
    ScrStrucGrowSystems(pManager, pTransaction, nSystem + pSource->GetMeasureCount());
    for (int j = 0; j < pSource->GetMeasureCount(); ++j) {
        const CMeasure* pFrom = pSource->GetMeasure(j);
        // A bar missing from the source becomes hidden in the target.
        if (CMeasure* pTo = pTarget->GetMeasure(nSystem + j))
            pTo->SetVisible(pFrom != nullptr && pFrom->IsVisible());
    }
    // Comes last, since it compares with the clef and key in force after the paste.
    ScrStrucStartClefAndKey(pSource, pTarget, nSystem, pTransaction);
}

} // namespace

CScoreStructure4::CScoreStructure4()
{
    s_pCurrentScoreStructure = this;
}

CScoreStructure4::~CScoreStructure4()
{
    // The test keeps an older instance from clearing the pointer of one created after it.
    if (s_pCurrentScoreStructure == this)
        s_pCurrentScoreStructure = nullptr;
}

CScoreStructure4* CScoreStructure4::GetCurrent()
{
    return s_pCurrentScoreStructure;
}

int CScoreStructure4::FillDocument(CScoreWindowDoc* pDocument)
{
    if (pDocument == nullptr || pDocument->GetScore() == nullptr)
        return 0;
    // Must be set before the dialog runs, as BuildScore and BuildStaffGroup take the document from
    // this member.
    m_pDocument = pDocument;
    CProgressDlg dialog([this](CProgressDlg* pDialog) { return BuildScore(pDialog) == 1; });
    return dialog.Run() ? 1 : 0;
}

// Works in two nested progress ranges: one step per score part, and within it one per staff group.
// Each range is closed before the outer one steps on, and a range is at least 1 long even when
// there is nothing to do.
int CScoreStructure4::BuildScore(CProgressDlg* pProgress)
{
    CScore* pScore = m_pDocument->GetScore();
    // The new score starts as built: its undo history holds nothing that
    // would take it back to an empty score.
    CTransaction transaction(m_pDocument, nullptr, m_pDocument->GetIdCounter());
    transaction.SetScoreOverride(pScore);
    // BuildStaffGroup opens and closes its own level inside this one, so each Begin needs its End
    // on all ways out.
    transaction.Begin(0);
    if (pProgress != nullptr)
        pProgress->BeginRange(std::max<int>(1, int(m_scoreParts.size())));
    for (const CScrStrucScorePart& scorePart : m_scoreParts) {
        // The first ID goes to the part itself and the other five to the objects that are set up
        // when it is attached to the score.
        DWORD ids[6];
        for (DWORD& id : ids)
            id = transaction.NewObjectId();
        auto* pPart = new CPart(ids[0]);
        pPart->AttachWithIds(pScore, ids[1], ids[2], ids[3], ids[4], ids[5]);
        // From here on the part draws object IDs from the document's counter, the same one the
        // transaction was given, so the two cannot hand out the same ID.
        pPart->GetSystemManager()->SetIdCounter(m_pDocument->GetIdCounter());
        pScore->AddPart(pPart);
        if (pProgress != nullptr)
            pProgress->BeginRange(std::max<int>(1, int(scorePart.parts.size())));
        // A new part already has one staff. The first group uses it as its main staff, and later
        // groups add theirs.
        bool bFirstGroup = true;
        for (const CScrStrucPart& record : scorePart.parts) {
            BuildStaffGroup(pPart, record, bFirstGroup, &transaction, pProgress);
            bFirstGroup = false;
            if (pProgress != nullptr)
                pProgress->Step(1);
        }
        pPart->SetName(scorePart.name);
        if (pProgress != nullptr) {
            pProgress->EndRange();
            pProgress->Step(1);
        }
    }
    transaction.End();
    if (pProgress != nullptr)
        pProgress->EndRange();
    return 1;
}

// First the staves are made, with room for the largest number of ossia staves any source has; then
// the sources are pasted one behind the other. The column where the next source starts is carried
// along in f.
void CScoreStructure4::BuildStaffGroup(CPart* pPart, const CScrStrucPart& record, bool bFirstGroup,
                                       CTransaction* pTransaction, CProgressDlg* pProgress)
{
    CTransaction& transaction = *pTransaction;
    transaction.Begin(0);
    CSystemManager* pManager = pPart->GetSystemManager();
    // The shortest list decides, so no index can run past the end of the other two.
    const size_t nSegments = std::min({record.sourceStaves.size(), record.sourcePartIndices.size(),
                                       record.sourceDocuments.size()});
    // Each side takes its maximum separately. One source with 1 ossia above and another with 2
    // below give a group of four: one above, the main staff, two below.
    int nAbove = 0;
    int nBelow = 0;
    for (size_t i = 0; i < nSegments; ++i) {
        if (CStaff* pSource = ScrStrucSourceStaff(record.sourceDocuments[i], record.sourcePartIndices[i],
                                                  record.sourceStaves[i])) {
            nAbove = std::max(nAbove, pSource->CountOssiaAbove());
            nBelow = std::max(nBelow, pSource->CountOssiaBelow());
        }
    }

    // Ossia staves above, the main staff, ossia staves below.
    const int nFirst = bFirstGroup ? 0 : pManager->GetStaffCount();
    std::vector<CStaff*> group;
    for (int k = 0; k < nAbove + 1 + nBelow; ++k) {
        CStaff* pStaff = nullptr;
        const int nKind = k < nAbove ? CStaff::KIND_OSSIA_ABOVE
                                     : (k == nAbove ? CStaff::KIND_NORMAL : CStaff::KIND_OSSIA_BELOW);
        // Ossia staves inserted above push the part's existing staff down. With one above, k = 0
        // inserts at index 0, the old staff moves to 1, and k = 1 picks it up there.
        if (bFirstGroup && k == nAbove) {
            pStaff = pManager->GetStaff(nFirst + k);
        } else {
            pStaff = pPart->InsertStaff(nFirst + k, transaction.NewObjectId(), nKind);
            // The part may already have columns from an earlier group, and a staff added now needs
            // bars in them.
            if (pStaff != nullptr)
                pManager->CreateMissingStaffMeasures(pStaff->GetIndex(), &transaction);
        }
        if (pStaff == nullptr)
            break;
        pStaff->ShowAllMeasuresUndoable(&transaction);
        group.push_back(pStaff);
    }
    // Happens when a staff could not be made. The group then stays unfilled, but the transaction
    // level is closed so that the caller's stays balanced.
    if (int(group.size()) != nAbove + 1 + nBelow) {
        transaction.End();
        return;
    }
    CStaff* pMain = group[size_t(nAbove)];

    // One voice list serves all segments: the same voice numbers are copied from each source and
    // from its ossia staves.
    std::vector<int> voices;
    for (const CScrStrucVoice& voice : record.voices)
        voices.push_back(voice.nVoice);

    int f = 0;
    bool bFirstSegment = true;
    CString strName;
    CString strAbbreviation;
    int nTemplate = -1;
    for (size_t i = 0; i < nSegments; ++i) {
        CPart* pSourcePart = ScrStrucSourcePart(record.sourceDocuments[i], record.sourcePartIndices[i]);
        CStaff* pSource = ScrStrucSourceStaff(record.sourceDocuments[i], record.sourcePartIndices[i],
                                              record.sourceStaves[i]);
        if (pSource == nullptr) {
            // A source that is gone keeps its length as hidden bars; a
            // placeholder adds nothing, one column when it comes first.
            const int nEnd = pSourcePart != nullptr ? f + pSourcePart->GetSystemManager()->GetSystemCount()
                                                    : (f > 0 ? f : 1);
            // If f is 8 and the lost staff's part has 12 columns, bars 8 to 19 are added and
            // hidden. A placeholder at 8 ends at 8 and adds nothing; at 0 it ends at 1.
            ScrStrucGrowSystems(pManager, &transaction, nEnd);
            for (int j = f; j < nEnd; ++j) {
                if (CMeasure* pMeasure = pMain->GetMeasure(j))
                    pMeasure->SetVisible(false);
            }
            f = nEnd;
            continue;
        }
        if (pProgress != nullptr)
            pProgress->BeginRange(2);
        // The source's instrument templates join the new score's; the
        // pasted staves take the merged ones.
        PasteOptions options;
        CScore* pSourceScore = pSourcePart->GetScore();
        const CInstrumentTemplateSet& sourceTemplates = pSourceScore->GetInstrumentTemplates();
        // Never empty, which gives the merge a valid pointer and keeps the upper limit of the
        // clamp further down at 0 or more.
        std::vector<int> map(size_t(std::max(1, sourceTemplates.GetCount())), 0);
        m_pDocument->GetScore()->GetInstrumentTemplates().MergeTemplates(sourceTemplates, map.data());
        for (int t = 0; t < sourceTemplates.GetCount() && t < PasteOptions::kTemplates; ++t)
            options.templateMap[t] = map[size_t(t)];

        ScrStrucCopyStaff(pSource, voices, pMain, f, &transaction, options);
        // Follows the copy, which has added the columns the meters go into.
        if (bFirstGroup)
            ScrStrucCarryTimeSignatures(pSourcePart->GetSystemManager(), pManager, f, &transaction);
        if (pProgress != nullptr)
            pProgress->Step(1);
        const int nSourceAbove = pSource->CountOssiaAbove();
        for (int k = 0; k < nSourceAbove && k < nAbove; ++k) {
            // The ossia staves lie directly above their main staff. With the main staff at index 5
            // and two above, indices 3 and 4 are copied into group entries 0 and 1.
            if (CStaff* pOssia = pSourcePart->GetSystemManager()->GetStaff(pSource->GetIndex() - nSourceAbove + k))
                ScrStrucCopyStaff(pOssia, voices, group[size_t(k)], f, &transaction, options);
        }
        const int nSourceBelow = pSource->CountOssiaBelow();
        for (int k = 0; k < nSourceBelow && k < nBelow; ++k) {
            // Those below start right after the main staff, both in the source and in the group,
            // where the main staff sits at nAbove.
            if (CStaff* pOssia = pSourcePart->GetSystemManager()->GetStaff(pSource->GetIndex() + 1 + k))
                ScrStrucCopyStaff(pOssia, voices, group[size_t(nAbove + 1 + k)], f, &transaction, options);
        }
        // The group keeps the template and names of its first source.
        if (bFirstSegment) {
            // The source's template index is limited to the map, then translated into the index it
            // has in the merged set. The first source actually found is used, which need not be
            // entry 0.
            nTemplate = map[size_t(std::clamp(pSource->GetTemplate(), 0, int(map.size()) - 1))];
            strName = pSource->GetName();
            strAbbreviation = pSource->GetAbbreviation();
            bFirstSegment = false;
        }
        // Repeated after each source with the first one's values, so the main staff ends up with
        // them whatever a later copy brought.
        pMain->SetTemplateUndoable(&transaction, nTemplate);
        pMain->SetNamesUndoable(&transaction, strName, strAbbreviation);
        // Advances by the length of the source part, not of the staff, so groups built from the
        // same sources stay aligned in time.
        f += pSourcePart->GetSystemManager()->GetSystemCount();
        // A copy that left out empty columns still takes its whole length.
        ScrStrucGrowSystems(pManager, &transaction, f);
        if (pProgress != nullptr) {
            pProgress->Step(1);
            pProgress->EndRange();
        }
    }
    transaction.End();
}

int ApplyScoreStructure(CScoreStructure4* pStructure, const std::vector<CScrStrucDoc>& documents)
{
    if (pStructure == nullptr)
        return 1;
    // The application's new score document; where the program runs without
    // its templates, the template of the first source document.
    IWindowsApp* pApp = GetWindowsApp();
    CDocTemplate* pTemplate =
        pApp != nullptr ? pApp->GetDocTemplateByMask(1u << kTemplateScore) : nullptr;
    // The search changes nothing once a template is known, so the first source document that has
    // one decides.
    for (const CScrStrucDoc& document : documents) {
        for (const CScrStrucScorePart& scorePart : document.scoreParts) {
            for (CScoreWindowDoc* pSource : scorePart.sourceDocuments) {
                if (pTemplate == nullptr && pSource != nullptr)
                    pTemplate = pSource->GetDocTemplate();
            }
        }
    }
    if (pTemplate == nullptr)
        return 1;
    for (const CScrStrucDoc& document : documents) {
        // Parts and request flag must both be in place before the document is opened, because the
        // document builds its score while it is being created.
        pStructure->SetScoreParts(document.scoreParts);
        if (pApp != nullptr)
            pApp->RequestFlags() |= kAppFlagScoreStructure;
        // A null path makes the template create a new document instead of loading one.
        pTemplate->OpenDocumentFile(nullptr, TRUE);
        // A request the new document did not take is not left for the next one.
        if (pApp != nullptr)
            pApp->RequestFlags() &= ~unsigned(kAppFlagScoreStructure);
    }
    return 1;
}

} // namespace qv
