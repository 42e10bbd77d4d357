// CPart and CScore: the passes that turn what recognition built into a
// finished score. They run once on a fresh score inside transactions that
// keep no history, so none of it can be undone.
#include "Ids/StringIds.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "Score/ApplicationProperty.h"
#include "Score/GuitarChord.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"

#include <vector>

namespace qv {

namespace {

// The application's instrument templates for parts of one to four normal
// staves: property, default.
struct TemplateCell {
    int property;
    int template_;
};
// Rows match staves by index, top staff first, and a table needs one row for each staff in its
// count. With the defaults, three staves get 24, 0 and 1, so the lower two qualify as a piano pair
// later.
constexpr TemplateCell kOneStaff[] = {{1872, 9}};
constexpr TemplateCell kTwoStaves[] = {{1873, 0}, {1874, 1}};
constexpr TemplateCell kThreeStaves[] = {{1875, 24}, {1876, 0}, {1877, 1}};
constexpr TemplateCell kFourStaves[] = {{1878, 66}, {1879, 67}, {1880, 0}, {1881, 1}};
// The piano's two staves, and the guitar and bass a tablature staff follows.
constexpr int kPianoUpperTemplate = 0;
constexpr int kPianoLowerTemplate = 1;
constexpr int kRecognizedScoreFinishGuitarTemplate = 9;
constexpr int kRecognizedScoreFinishBassTemplate = 13;
constexpr int kGuitarLines = 6;
// A cut-time score plays half note = 60.
constexpr int kHalfNote = 3;
constexpr int kCutTimeRate = 60;

} // namespace

// Completes the part's content first, then picks staff templates or names by the number of normal
// staves, and lets tablature staves override that choice at the end. A part without a score runs
// with a null document.
void CPart::FinishRecognizedPart(const ILyricHyphenation* pWords, IProgress* pProgress)
{
    IScoreDocument* pDocument = m_pScore != nullptr ? m_pScore->GetDocument() : nullptr;
    CTransaction transaction(pDocument, nullptr, m_systemManager.GetIdCounter());
    transaction.SetScoreOverride(m_pScore);
    transaction.Begin(0);
    m_systemManager.CompleteRecognisedPart(&transaction, pWords, pProgress);

    std::vector<CStaff*> normal;
    for (CStaff* pStaff : m_systemManager.GetStaves()) {
        // Ossia staves are left out so they neither raise the count nor shift the template index:
        // two normal staves with an ossia between them still use the two-staff table.
        if (!pStaff->IsOssiaStaff())
            normal.push_back(pStaff);
    }
    const int count = int(normal.size());
    // A part with no normal staves matches neither branch, and its transaction still runs to the
    // end.
    if (count >= 1 && count <= 4) {
        static const std::vector<TemplateCell> kCells[] = {
            {std::begin(kOneStaff), std::end(kOneStaff)},
            {std::begin(kTwoStaves), std::end(kTwoStaves)},
            {std::begin(kThreeStaves), std::end(kThreeStaves)},
            {std::begin(kFourStaves), std::end(kFourStaves)},
        };
        const std::vector<TemplateCell>& cells = kCells[count - 1];
        for (int i = 0; i < count; ++i) {
            const TemplateCell& cell = cells[size_t(i)];
            normal[size_t(i)]->SetTemplateUndoable(&transaction,
                                                   ApplicationIntProperty(cell.property, cell.template_));
        }
        // Grand staves: a piano's upper staff above its lower one.
        for (int i = 0; count >= 2 && i + 1 < count; ++i) {
            // The check reads back the templates just set, so application properties that replace
            // 0 and 1 also turn off the panning. With the four-staff defaults 66, 67, 0, 1, only
            // the pair at i = 2 passes.
            if (normal[size_t(i)]->GetTemplate() != kPianoUpperTemplate
                || normal[size_t(i + 1)]->GetTemplate() != kPianoLowerTemplate)
                continue;
            m_systemManager.SetPianoPans(&transaction, normal[size_t(i)], normal[size_t(i + 1)]);
            // In three- and four-staff parts the pair is panned but gets no brace here.
            if (count == 2)
                m_systemManager.BraceTwoStaffPart(&transaction);
        }
    } else if (count >= 5) {
        for (int i = 0; i < count; ++i) {
            CString staffName;
            CString staffAbbreviation;
            // Numbering starts at 1, so the staff at index 0 is formatted with 1.
            staffName.Format(UINT(IDS_RECOGNIZED_PART_NAME), i + 1);
            staffAbbreviation.Format(UINT(IDS_RECOGNIZED_PART_ABBREVIATION), i + 1);
            normal[size_t(i)]->SetNamesUndoable(&transaction, staffName, staffAbbreviation);
        }
    }
    m_systemManager.MergeConsecutiveOssiaStaves();
    // This must follow the naming and template steps, because it replaces their result on
    // tablature staves. It reuses pointers gathered before the ossia merge, so that merge must
    // leave normal staves alive.
    for (CStaff* pStaff : normal) {
        if (!pStaff->IsTablature())
            continue;
        pStaff->SetNamesUndoable(&transaction, CString(), CString());
        const CMeasure* pFirst = pStaff->GetMeasure(0);
        // Only six lines in the first measure select the guitar; another line count, or a staff
        // with no first measure, gets the bass.
        const bool bGuitar = pFirst != nullptr && pFirst->GetLineCount() == kGuitarLines;
        pStaff->SetTemplateUndoable(&transaction, bGuitar ? kRecognizedScoreFinishGuitarTemplate : kRecognizedScoreFinishBassTemplate);
    }
    m_systemManager.NormalizeAllVoices(&transaction);
    transaction.End();
}

void CScore::FinishRecognizedScore(const ILyricHyphenation* pWords, IProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->BeginRange(GetPartCount());
    // Iterates over a copy, so a change to the part list during a pass cannot invalidate the loop.
    // The parts themselves must survive it.
    for (CPart* pPart : std::vector<CPart*>(m_parts)) {
        pPart->FinishRecognizedPart(pWords, pProgress);
        if (pProgress != nullptr)
            pProgress->Step();
    }
    if (pProgress != nullptr)
        pProgress->EndRange();

    // The score-wide transaction borrows the first part's id counter, or null when there are no
    // parts.
    DWORD* pCounter = m_parts.empty() ? nullptr : m_parts.front()->GetSystemManager()->GetIdCounter();
    CTransaction transaction(m_pDocument, nullptr, pCounter);
    transaction.SetScoreOverride(this);
    transaction.Begin(0);
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->CopyDynamicsToBracedStaves(&transaction);
    // Each pass covers all parts before the next begins: the events are rebuilt once the dynamics
    // are copied, and the layout follows both.
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->RebuildVerticalEvents();
    RelayoutParts();
    // Opens a second level inside the outer Begin. The End after the clef loop pairs with it, and
    // the last End closes the outer one.
    transaction.Begin(IDS_UNDO_REMOVE_USELESS_CLEFS);
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->RemoveRedundantClefsUndoable(&transaction, nullptr);
    transaction.End();
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->CopyLeadingMeasureLayout(&transaction);
    ApplyCutTimeDefaultTempo(&transaction);
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->AlignPitchPositions(&transaction, TAG_GUITAR_CHORD, false);
    transaction.End();
}

// Looks only at the opening time signature of the first part. 2/2 sets the tempo, as does a
// numerator of 2 with denominator 0; 2/4, 4/4 or a missing signature leaves it alone.
void CScore::ApplyCutTimeDefaultTempo(CTransaction* pTransaction)
{
    const CSystem* pFirst = m_parts.empty() ? nullptr : m_parts.front()->GetSystemManager()->GetFirstSystem();
    const CTimeSignatureChunk* pTime = pFirst != nullptr ? pFirst->GetTimeSignature() : nullptr;
    if (pTime == nullptr || pTime->GetNumerator() != 2
        || (pTime->GetDenominator() != 2 && pTime->GetDenominator() != 0))
        return;
    SetDefaultTempoUndoable(pTransaction, kHalfNote, 0, kCutTimeRate);
}

} // namespace qv
