#include "UI/ScoreStructure.h"

#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "MIDI/MidiInstrument.h"
#include "Quavermill4.h"
#include "Quavermill4Doc.h"
#include "Score/InstrumentNames.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

namespace qv {

namespace {

// Application property of the first voice's drawing colour (voices 1..4).
constexpr int kScrStrucVoiceColourProperty = 1554;
constexpr unsigned kScrStrucScoreTemplateMask = 1;
constexpr int kScrStrucVoices = 4;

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
    const int nIndex = pTable->AppendItem(nColumn, item);
    CScrStrucItem& added = pTable->Items(nColumn)[size_t(nIndex)];
    added.m_sourceKeys = {added.m_nKey};
    return added.m_nKey;
}

CString ScrStrucVoiceName(CStaff* pStaff, int nVoice)
{
    CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(nVoice);
    return GetInstrumentName(pInstrument != nullptr ? pInstrument->GetProgram() : 0, BANK_GENERAL_MIDI);
}

DWORD ScrStrucVoiceColour(int nVoice)
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    return pProperties != nullptr ? pProperties->GetLocalDword(PropertyId(kScrStrucVoiceColourProperty + nVoice)) : 0;
}

} // namespace

CScrStrucSourceIndex::CScrStrucSourceIndex(CScrStrucTable* pInitial, const std::vector<CQuavermill4Doc*>& documents)
{
    *pInitial = CScrStrucTable();
    int d = 0;
    for (CQuavermill4Doc* pDocument : documents) {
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
            m_scoreParts[nScorePartKey] = j;
            const CSystemManager* pManager = pPart->GetSystemManager();
            std::vector<WORD> masks(size_t(std::max(1, pManager->GetStaffCount())), 0);
            pManager->GetVoiceUsage(masks.data());
            const int nStaves = pManager->CountVisibleStaves();
            for (int s = 0; s < nStaves; ++s) {
                CStaff* pStaff = pManager->FindVisibleStaff(s);
                if (pStaff == nullptr)
                    continue;
                const int nPartKey = AppendScrStrucSource(pInitial, CScrStrucTable::COLUMN_PARTS,
                                                          MakeScrStrucItem(nScorePartKey, d, pStaff->GetName()));
                m_parts[nPartKey] = s;
                const WORD nMask = s < int(masks.size()) ? masks[size_t(s)] : 0;
                for (int v = 0; v < kScrStrucVoices; ++v) {
                    if ((nMask & (1 << v)) == 0)
                        continue;
                    CScrStrucItem voice = MakeScrStrucItem(nPartKey, 0, ScrStrucVoiceName(pStaff, v));
                    voice.m_nColour = ScrStrucVoiceColour(v);
                    voice.m_nLine = short(pInitial->GetKeyCounter(CScrStrucTable::COLUMN_VOICES));
                    m_voices[AppendScrStrucSource(pInitial, CScrStrucTable::COLUMN_VOICES, voice)] = v;
                }
                d += 4;
            }
        }
    }
    m_snapshot = *pInitial;
}

std::vector<CQuavermill4Doc*> CScrStrucSourceIndex::OpenScoreDocuments()
{
    std::vector<CQuavermill4Doc*> documents;
    CQuavermill4App* pApp = GetApp();
    CDocTemplate* pTemplate = pApp != nullptr ? pApp->GetDocTemplateByMask(kScrStrucScoreTemplateMask) : nullptr;
    if (pTemplate == nullptr)
        return documents;
    POSITION pos = pTemplate->GetFirstDocPosition();
    while (pos != nullptr) {
        if (auto* pDocument = dynamic_cast<CQuavermill4Doc*>(pTemplate->GetNextDoc(pos)))
            documents.push_back(pDocument);
    }
    return documents;
}

int CScrStrucSourceIndex::Lookup(const std::map<int, int>& map, int nKey)
{
    const auto it = map.find(nKey);
    return it != map.end() ? it->second : -1;
}

int CScrStrucSourceIndex::SnapshotParent(int nColumn, int nKey) const
{
    const CScrStrucItem* pItem = m_snapshot.GetItem(m_snapshot.FindByKey(nColumn, nKey));
    return pItem != nullptr ? pItem->m_nParentKey : -1;
}

CQuavermill4Doc* CScrStrucSourceIndex::ResolveDocument(int nColumn, int nKey) const
{
    for (int c = nColumn; c > CScrStrucTable::COLUMN_DOCUMENTS && nKey >= 0; --c)
        nKey = SnapshotParent(c, nKey);
    const auto it = m_documents.find(nKey);
    return it != m_documents.end() ? it->second : nullptr;
}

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
            scorePartRecord.nIndex = int(record.scoreParts.size());
            scorePartRecord.name = scorePart.GetJoinedName();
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
                    if (nKey < 0) {
                        partRecord.sourceStaves.push_back(-1);
                        partRecord.sourcePartIndices.push_back(-1);
                        partRecord.sourceDocuments.push_back(nullptr);
                        continue;
                    }
                    partRecord.sourceStaves.push_back(Lookup(m_parts, nKey));
                    partRecord.sourcePartIndices.push_back(
                        Lookup(m_scoreParts, SnapshotParent(T::COLUMN_PARTS, nKey)));
                    partRecord.sourceDocuments.push_back(ResolveDocument(T::COLUMN_PARTS, nKey));
                }
                for (const CScrStrucItem& voice : edited.Items(T::COLUMN_VOICES)) {
                    if (voice.m_nParentKey != part.m_nKey)
                        continue;
                    CScrStrucVoice voiceRecord;
                    voiceRecord.nIndex = int(partRecord.voices.size());
                    const int nKey = voice.m_sourceKeys.empty() ? -1 : voice.m_sourceKeys.front();
                    if (nKey >= 0) {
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
        pDocuments->push_back(record);
    }
    return 1;
}

} // namespace qv
