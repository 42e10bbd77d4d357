#include "Score/Clef.h"

#include "Score/Measure.h"
#include "Score/Operations/OpClef.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

constexpr WORD kFirstVersionWithTuning = 585;
// The most strings a tablature staff can have: the stored count is one byte.
constexpr int kMaxStrings = 255;

// Inserts the measure in the list ordered by system index, before the first
// entry of a greater index, once. (A measure is kept even when another of
// its index is there: every measure that points to the clef must be told
// when the clef goes.)
void InsertBySystemIndex(std::vector<CMeasure*>* pList, CMeasure* pMeasure)
{
    const int index = pMeasure->GetSystemIndex();
    if (std::find(pList->begin(), pList->end(), pMeasure) != pList->end())
        return;
    const auto place = std::find_if(pList->begin(), pList->end(),
                                    [index](const CMeasure* pOther) { return pOther->GetSystemIndex() > index; });
    pList->insert(place, pMeasure);
}

} // namespace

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
    // Each call takes the entry out of the list: the lists are walked from copies.
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_startMeasures)) {
        if (pMeasure->GetStartClef() == this)
            pMeasure->SetStartClef(nullptr);
    }
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_endMeasures)) {
        if (pMeasure->GetEndClef() == this)
            pMeasure->SetEndClef(nullptr);
    }
    for (CVeBaseChunk* pEvent : std::vector<CVeBaseChunk*>(m_clefEvents)) {
        if (pEvent->GetClefPointer() == this)
            pEvent->SetClef(nullptr);
    }
    m_startMeasures.clear();
    m_endMeasures.clear();
    m_clefEvents.clear();
}

void CClefChunk::Read(CRozReader* pReader)
{
    CMeasureChunk::Read(pReader);
    BYTE type = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&type, 1);
    pReader->ReadRaw(&hidden, 1);
    m_nType = type;
    m_bHidden = hidden != 0;
    m_tabStringPitches.clear();
    if (pReader->GetVersion() >= kFirstVersionWithTuning) {
        BYTE count = 0;
        pReader->ReadRaw(&count, 1);
        m_tabStringPitches.resize(count);
        for (int& pitch : m_tabStringPitches) {
            BYTE value = 0;
            pReader->ReadRaw(&value, 1);
            pitch = value;
        }
    }
}

void CClefChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureChunk::WriteBody(pWriter, bSelectionOnly);
    const BYTE type = BYTE(m_nType);
    const BYTE hidden = m_bHidden ? 1 : 0;
    const BYTE count = BYTE(std::min<size_t>(m_tabStringPitches.size(), kMaxStrings));
    pWriter->WriteRaw(&type, 1);
    pWriter->WriteRaw(&hidden, 1);
    pWriter->WriteRaw(&count, 1);
    for (size_t i = 0; i < count; ++i) {
        const BYTE pitch = BYTE(m_tabStringPitches[i]);
        pWriter->WriteRaw(&pitch, 1);
    }
}

void CClefChunk::Draw(CDrawContext*, ChunkGraphicEntry*, int, int)
{
    // Clef glyphs are drawn by the measure drawing of the layout.
}

int CClefChunk::GetToolId(CDrawnItem*)
{
    static constexpr int kTools[] = {16447, 16448, 16449, 16450, 16451, 16452,
                                     16453, 16454, 16455, 16553, 16447, 16578};
    return m_nType >= 1 && m_nType <= 12 ? kTools[m_nType - 1] : 16447;
}

bool CClefChunk::SetMeasure(CMeasure* pMeasure)
{
    ReleaseUsers();
    return CMeasureChunk::SetMeasure(pMeasure);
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
    const int width = (nFlags & kSystemStartCopy) != 0 ? nStaffSpace * 7 / 2 : nStaffSpace * 7 / 4;
    ChunkGraphicEntry& entry = (*pPool)[index];
    entry.Set(this, x, 0x87fff00, x + width, 0x8800900, x);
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

void CClefChunk::SetTypeUndoable(CTransaction* pTransaction, int nType)
{
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpClefChg(this, nType));
    else
        COpClefChg::ApplyTo(this, nType);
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

int CClefChunk::GetMiddleCPosition() const
{
    // Types 1 to 12; any other type reads as a treble clef.
    static constexpr int kMiddleC[] = {32766, 32778, 32770, 32772, 32774, 32759, 32773, 32771, 32785, 0, 0, 32768};
    if (m_nType < 1 || m_nType > int(std::size(kMiddleC)))
        return kMiddleC[0];
    return kMiddleC[m_nType - 1];
}

int CClefChunk::DiatonicFromStaffPosition(int nPosition) const
{
    return nPosition - GetMiddleCPosition() + 35;
}

} // namespace qv
