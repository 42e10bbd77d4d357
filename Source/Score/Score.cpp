/*
 * Holds a score's parts and the data they share: text styles, instrument templates, drum patterns,
 * default tempo and view mode. The score owns its parts through plain pointers, while its flat
 * page list only borrows pages from them and has to be rebuilt when they change. Many edits come
 * in two forms: a direct one that changes the members at once, and an undoable one that hands an
 * operation to a transaction and falls back to the direct change when there is none. Layout passes
 * and page collection both move the change counter.
 */
#include "Score/Score.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Operations/OpScore.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/ScoreDocument.h"

#include <algorithm>

namespace qv {

namespace {

// Gives 0 when there is no application object or it has no properties, so a score can be
// constructed without a running application.
int ApplicationViewMode()
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    return pProperties != nullptr ? pProperties->GetLocalInt(PROP_SCORE_VIEW_MODE) : 0;
}

} // namespace

// Code 4 is a quarter of 0x4000 units; each code above it halves the duration and each code below
// doubles it, with 0 read as 4. Code 3 with one dot gives 32768 + 16384 = 49152.
int DurationOfNoteValue(int nCode, int nDots)
{
    constexpr int kQuarter = 0x4000;
    if (nCode == 0)
        nCode = 4;
    // Codes outside the shift range of a quarter have no duration of their own.
    nCode = std::clamp(nCode, 4 - 14, 4 + 14);
    // The clamp keeps both shifts within 14 places: code 18 still gives 1 and code -10 gives 2^28,
    // which leaves room in an int for the dots.
    int duration = nCode <= 4 ? kQuarter << (4 - nCode) : kQuarter >> (nCode - 4);
    // Each dot adds half of what the one before it added: code 5 with two dots is 8192 + 4096 +
    // 2048 = 14336. The loop also ends once the addition reaches 0, so a huge dot count costs
    // nothing.
    for (int addition = duration / 2; nDots > 0 && addition > 0; --nDots, addition /= 2)
        duration += addition;
    return duration;
}

CScore::CScore()
    : CScoreObject(MakeTag("scor"), 0)
    , m_nViewMode(ApplicationViewMode())
    , m_pRecordPools(std::make_unique<CRecordPools>())
{
    m_firstOutputLevels.fill(0xFFFF);
    m_secondOutputLevels.fill(0xFFFF);
    LoadDefaultInstrumentTemplates(&m_instrumentTemplates);
}

CScore::~CScore()
{
    // The drum part and the page list only point at things the parts hold, so they are dropped
    // before the parts are deleted.
    m_pDrumPart = nullptr;
    m_pages.clear();
    for (CPart* pPart : m_parts)
        delete pPart;
    m_parts.clear();
}

IPropertiesOwner* CScore::GetDocumentProperties() const
{
    return m_pDocument != nullptr ? m_pDocument->GetDocumentProperties() : nullptr;
}

CMidi* CScore::GetMidi() const
{
    // A linked model wins. The document is asked only when this is its own score; any other score
    // attached to the same document would otherwise get a model that belongs to a different score.
    if (auto* pMidi = dynamic_cast<CMidi*>(GetMidiPartner()))
        return pMidi;
    // The document's own score asks its document, which builds the model of
    // a score opened from a file only when it is first asked for.
    return m_pDocument != nullptr && m_pDocument->GetScore() == this ? m_pDocument->GetMidi() : nullptr;
}

void CScore::SetMidi(CMidi* pMidi, bool bLink)
{
    // Linking the model that is already the partner is a no-op. A null model with bLink set still
    // reaches LinkMidiGroup, but there is then nothing to attach back.
    if (pMidi != nullptr && GetMidiPartner() == pMidi)
        return;
    if (!bLink)
        return;
    LinkMidiGroup(pMidi);
    if (pMidi != nullptr)
        pMidi->AttachScore(this);
}

void CScore::ApplyOutputLevels(CMidi* pMidi) const
{
    for (int i = 0; i < kOutputSlots; ++i) {
        pMidi->SetPortVolumeLeft(i, int(m_firstOutputLevels[size_t(i)]));
        pMidi->SetPortVolumeRight(i, int(m_secondOutputLevels[size_t(i)]));
    }
    if (CMidiInstrument* pPercussion = pMidi->GetPercussionInstrument()) {
        pPercussion->SetPan(m_nDrumPan);
        pPercussion->SetVolume(m_nDrumVolume);
    }
}

DWORD* CScore::GetIdCounter() const
{
    return m_pDocument != nullptr ? m_pDocument->GetIdCounter() : nullptr;
}

// Copies the patterns, or clears them for null, and keeps the part as a borrowed pointer. The MIDI
// model is told last, when both members already hold their new values.
void CScore::SetDrumTrack(const CDrumPatternList* pTrack, CPart* pDrumPart)
{
    if (pTrack != nullptr)
        m_drumPatterns = *pTrack;
    else
        m_drumPatterns.Clear();
    m_pDrumPart = pDrumPart;
    if (CMidi* pMidi = GetMidi())
        pMidi->UpdateScoreDrumTrack();
}

void CScore::SetDrumTrackUndoable(CTransaction* pTransaction, const CDrumPatternList& track, CPart* pDrumPart)
{
    // A transaction without history is treated like none: the change is made directly and no
    // operation is created.
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        SetDrumTrack(&track, pDrumPart);
        return;
    }
    pTransaction->Begin(IDS_UNDO_CHANGE_DRUM_TRACK);
    pTransaction->Execute(new COpScoreDrumTrack(this, track, pDrumPart));
    pTransaction->End();
}

CPart* CScore::GetPart(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPartCount() ? m_parts[size_t(nIndex)] : nullptr;
}

// Takes ownership: the destructor deletes the part. The pointer must not be null.
void CScore::AddPart(CPart* pPart)
{
    m_parts.push_back(pPart);
    for (int i = 0; i < GetPartCount(); ++i)
        m_parts[size_t(i)]->SetIndex(i);
    pPart->SetScore(this);
}

// Passes ownership to the caller, or returns null for an index out of range. The remaining parts
// are renumbered, so indexes held from before the call may be stale.
CPart* CScore::DetachPart(int nIndex)
{
    CPart* pPart = GetPart(nIndex);
    if (pPart == nullptr)
        return nullptr;
    // Once detached, the part may be deleted by the caller, so the borrowed pointer must not
    // outlive its membership.
    if (m_pDrumPart == pPart)
        m_pDrumPart = nullptr;
    m_parts.erase(m_parts.begin() + nIndex);
    for (int i = 0; i < GetPartCount(); ++i)
        m_parts[size_t(i)]->SetIndex(i);
    // The list must not keep the part's pages.
    CollectPages();
    return pPart;
}

void CScore::RemovePart(int nIndex)
{
    // An index out of range yields null here, and deleting null does nothing.
    delete DetachPart(nIndex);
}

CPart* CScore::InsertNewPart(int nPosition, DWORD nPartId, DWORD nStaffId, DWORD nSystemId, DWORD nMeasureId,
                             DWORD nLeftBarlineId, DWORD nRightBarlineId)
{
    // A position equal to the part count is valid and appends.
    if (nPosition < 0 || nPosition > GetPartCount())
        return nullptr;
    auto* pPart = new CPart(nPartId);
    pPart->AttachWithIds(this, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId);
    m_parts.insert(m_parts.begin() + nPosition, pPart);
    for (int i = 0; i < GetPartCount(); ++i)
        m_parts[size_t(i)]->SetIndex(i);
    // The part's MIDI counterpart joins here once the MIDI model exists.
    RelayoutParts();
    return pPart;
}

CPart* CScore::InsertPartUndoable(CTransaction* pTransaction, int nPosition)
{
    if (pTransaction == nullptr)
        return nullptr;
    // The order is fixed by InsertNewPart: part, staff, system, measure, left barline, right
    // barline. The ids are drawn before the history check, so both paths use them the same way.
    DWORD ids[6];
    for (DWORD& id : ids)
        id = pTransaction->NewObjectId();
    if (!pTransaction->HasHistory())
        return InsertNewPart(nPosition, ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);
    pTransaction->Begin(IDS_UNDO_INSERT_PART);
    pTransaction->Execute(new COpPartIns(nPosition, ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]));
    pTransaction->End();
    // The new part is looked up by its id, since Execute is not used to return it; the result is
    // null if no such part is in the list.
    return FindPartById(ids[0]);
}

void CScore::DeletePartUndoable(CPart* pPart, CTransaction* pTransaction)
{
    // Without history the part is deleted outright, so the caller's pointer is dead afterwards. A
    // part that is not in this score is left alone.
    const int index = IndexOfPart(pPart);
    if (index < 0)
        return;
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        RemovePart(index);
    } else {
        pTransaction->Begin(IDS_UNDO_DELETE_PART);
        pPart->DeleteUndoable(pTransaction);
        pTransaction->End();
    }
    RelayoutParts();
}

CPart* CScore::FindPartById(DWORD nId) const
{
    const auto found = std::find_if(m_parts.begin(), m_parts.end(), [nId](CPart* p) { return p->GetId() == nId; });
    return found != m_parts.end() ? *found : nullptr;
}

// Compares addresses only and never looks inside the part, so null or another score's part simply
// gives -1.
int CScore::IndexOfPart(const CPart* pPart) const
{
    const auto found = std::find(m_parts.begin(), m_parts.end(), pPart);
    return found != m_parts.end() ? int(found - m_parts.begin()) : -1;
}

CPart* CScore::FirstSelectedPart() const
{
    const auto found = std::find_if(m_parts.begin(), m_parts.end(), [](CPart* p) { return p->IsSelected(); });
    return found != m_parts.end() ? *found : nullptr;
}

int CScore::CommitPartSelection()
{
    int selected = 0;
    for (CPart* pPart : m_parts)
        selected += pPart->CommitSelection() ? 1 : 0;
    return selected;
}

void CScore::MoveChangeCounter()
{
    // Computed unsigned: after -1 comes 1, never 0, and no signed overflow.
    m_nChangeCounter = int(unsigned(m_nChangeCounter) + 1u);
    if (m_nChangeCounter == 0)
        m_nChangeCounter = 1;
}

// Null lays out every part. The counter moves even when the given part is not in the list.
void CScore::RelayoutParts(CPart* pPart)
{
    const bool bSingleLine = m_nViewMode == kLongViewMode;
    for (CPart* pEach : m_parts) {
        if (pPart == nullptr || pEach == pPart)
            pEach->Layout(bSingleLine);
    }
    MoveChangeCounter();
}

// Differs from RelayoutParts only in the second argument it passes to Layout.
void CScore::RelayoutEdited(CPart* pPart)
{
    const bool bSingleLine = m_nViewMode == kLongViewMode;
    for (CPart* pEach : m_parts) {
        if (pPart == nullptr || pEach == pPart)
            pEach->Layout(bSingleLine, true);
    }
    MoveChangeCounter();
}

// Numbers pages through the whole score in part order: with parts of 2 and 3 pages, the second
// part's first page gets index 2. The pointers are borrowed, so this has to run again whenever a
// part's pages are replaced or go away.
void CScore::CollectPages()
{
    m_pages.clear();
    for (CPart* pPart : m_parts) {
        for (int i = 0; i < pPart->GetPageCount(); ++i) {
            CScorePage* pPage = pPart->GetPage(i);
            pPage->m_nScorePageIndex = int(m_pages.size());
            m_pages.push_back(pPage);
        }
    }
    MoveChangeCounter();
}

CScorePage* CScore::GetScorePage(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPageCount() ? m_pages[size_t(nIndex)] : nullptr;
}

void CScore::SetViewMode(int nMode)
{
    // Stored first, because RelayoutParts reads the mode to choose the layout.
    m_nViewMode = nMode;
    RelayoutParts();
}

void CScore::GetDefaultTempo(int* pUnit, int* pDots, int* pRate) const
{
    *pUnit = m_nTempoUnit;
    *pDots = m_nTempoDots;
    *pRate = m_nTempoRate;
}

// Converts the rate to quarters: 80 dotted quarters give 80 * 24576 / 16384 = 120. The product is
// formed in 64 bits, where it cannot overflow, and the quotient is clamped to the range of int.
int CScore::GetDefaultTempoValue() const
{
    const long long value = static_cast<long long>(m_nTempoRate) * DurationOfNoteValue(m_nTempoUnit, m_nTempoDots)
                            / DurationOfNoteValue(4, 0);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void CScore::SetDefaultTempo(int nUnit, int nDots, int nRate)
{
    m_nTempoUnit = nUnit;
    m_nTempoDots = nDots;
    m_nTempoRate = nRate;
    // The MIDI model's default tempo event follows here once scores have one.
}

void CScore::SetDefaultTempoUndoable(CTransaction* pTransaction, int nUnit, int nDots, int nRate)
{
    // Only a missing transaction takes the direct path; one without history still executes the
    // operation, unlike the drum track and part edits.
    if (pTransaction == nullptr) {
        SetDefaultTempo(nUnit, nDots, nRate);
        return;
    }
    pTransaction->Begin(IDS_UNDO_SET_DEFAULT_TEMPO);
    pTransaction->Execute(new COpScoreDefaultTempo(this, nUnit, nDots, nRate));
    pTransaction->End();
}

int CScore::GetParam(int nParam) const
{
    return nParam == PARAM_RECOGNISED_LAYOUT ? (m_bRecognisedLayout ? 1 : 0) : 0;
}

void CScore::SetParam(int nParam, int nValue)
{
    if (nParam == PARAM_RECOGNISED_LAYOUT)
        m_bRecognisedLayout = nValue != 0;
}

void CScore::SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue)
{
    if (pTransaction == nullptr) {
        SetParam(nParam, nValue);
        return;
    }
    // Opens no undo step of its own, so grouping is left to the caller.
    pTransaction->Execute(new COpScoreParam(this, nParam, nValue));
}

void CScore::ScaleTextStylesUndoable(CTransaction* pTransaction, int nPercent)
{
    // Works on a copy, so the live table stays unchanged until the operation or the assignment
    // replaces it as a whole. The standard styles at the front keep their size.
    CETextStyleMgr scaled(m_textStyles);
    for (int i = TEXT_STYLE_STANDARD_COUNT; i < scaled.GetSize(); ++i) {
        LONG& height = scaled.ElementAt(i).font.lfHeight;
        // The sign of the height survives and the division truncates toward zero: -13 at 90
        // percent becomes -11.
        height = LONG(static_cast<long long>(height) * nPercent / 100);
    }
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpScoreTextStylesChange(this, scaled));
    else
        m_textStyles = scaled;
    // The parts scale their own text objects here once they hold texts.
}

void CScore::ChangeTextStylesUndoable(const CScore& donor, CTransaction* pTransaction, std::map<int, int>* pMap)
{
    CETextStyleMgr merged(m_textStyles);
    // The map goes to the merge before the early return below, so it is handed over even when the
    // table does not grow.
    merged.MergeStyles(donor.m_textStyles, pMap);
    // Merging only appends what is missing. A step that changes the table
    // lays every part out again: a paste of what the score's own styles
    // already hold changes nothing and records nothing.
    if (merged.GetSize() == m_textStyles.GetSize())
        return;
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpScoreTextStylesChange(this, merged));
    else
        m_textStyles = merged;
}

void CScore::ChangeInstrumentTemplatesUndoable(const CScore& donor, CTransaction* pTransaction,
                                               std::vector<int>* pMap)
{
    CInstrumentTemplateSet merged(m_instrumentTemplates);
    // One entry per donor template, -1 until the merge sets it. The vector must have its full size
    // before data() is passed on, and pMap must not be null.
    pMap->assign(size_t(donor.m_instrumentTemplates.GetCount()), -1);
    merged.MergeTemplates(donor.m_instrumentTemplates, pMap->data());
    // Only appends, as the styles' merge (and lays every part out again).
    if (merged.GetCount() == m_instrumentTemplates.GetCount())
        return;
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpScoreVoicesChange(this, merged));
    else
        m_instrumentTemplates = merged;
}

// Replaces both tables outright and records no undo step, whereas the merges above keep the
// score's own entries.
void CScore::CopyLibrariesFrom(const CScore& other)
{
    m_instrumentTemplates = other.m_instrumentTemplates;
    m_textStyles = other.m_textStyles;
}

// Goes through the parts in index order; the score does not add itself.
void CScore::CollectObjects(CScoreObjectList* pList)
{
    for (CPart* pPart : m_parts)
        pPart->CollectObjects(pList);
}

} // namespace qv
