// Spanners drawn with the rubber band: at the release of a band drawn with
// a slur, hairpin, crescendo, tempo-change, tuplet, trill, ottava or
// arpeggio tool the spanner is made over the selected chords of the current
// staff line, in one undo step, above the notes when the band was drawn
// downward and below them when it was drawn upward.
#include "Score/Pagging/SpannerTools.h"

#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Score/ApplicationProperty.h"
#include "Score/Arpeggio.h"
#include "Score/Beam.h"
#include "Score/DurationChunk.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Operations/ChunkListManager.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Ottava.h"
#include "Score/Pagging/MarkTools.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/ToolRoutes.h"
#include "Score/Part.h"
#include "Score/RhythmGroup.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "Score/RhythmGroup.h"
#include "Score/Pagging/ScoreEditPrompts.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Undo labels.
constexpr int kSpannerUndoInsertLegato = 44054;
constexpr int kSpannerUndoInsertRitenuto = 44056;
constexpr int kSpannerUndoInsertAccelerando = 44058;
constexpr int kSpannerUndoInsertDecelerando = 44060;
constexpr int kSpannerUndoInsertCrescendo = 44062;
constexpr int kSpannerUndoInsertDecrescendo = 44064;
constexpr int kSpannerUndoInsertTrill = 44076;
constexpr int kSpannerUndoInsertTuplet = 44081;
constexpr int kSpannerUndoInsertPedal = 44131;

// Palette tools.
constexpr int kSpannerToolLegato = 16436;
constexpr int kSpannerToolArpeggio = 16556;
constexpr int kSpannerToolHairpinCrescendo = 16504;
constexpr int kSpannerToolHairpinDecrescendo = 16505;
constexpr int kSpannerToolTextCrescendo = 16506;
constexpr int kSpannerToolTextDecrescendo = 16507;
constexpr int kSpannerToolRitenuto = 16526;
constexpr int kSpannerToolAccelerando = 16527;
constexpr int kSpannerToolDecelerando = 16552;
// The route table treats 16498 to 16503 as one run of tuplet tools, ending with the custom group;
// the septuplet at 16561 lies outside it and needs its own route.
constexpr int kSpannerToolDuplet = 16498;
constexpr int kSpannerToolCustomGroup = 16503;
constexpr int kSpannerToolSeptuplet = 16561;
constexpr int kSpannerToolOttavaAlta = 16546;
constexpr int kSpannerToolOttavaBassa = 16547;
constexpr int kSpannerUndoInsertOttavaAlta = 44072;
constexpr int kSpannerUndoInsertOttavaBassa = 44074;
constexpr int kSpannerUndoInsertArpeggio = 44118;
constexpr int kSpannerToolTrill = 16440;
constexpr int kSpannerToolPedalLine = 16534;
constexpr int kSpannerToolPedalBracket = 16535;

// Tempo-change kinds.
constexpr int kSpannerTempoAccelerando = 3;
constexpr int kSpannerTempoDecelerando = 4;
constexpr int kSpannerTempoRitenuto = 9;

// Distances of a spanner line from the notes (fine positions, 256 a step)
// and its limits: six steps below the bottom line and above the top line
// of a five-line staff.
constexpr int kSpannerThreeSteps = 768;
constexpr int kSpannerFiveSteps = 1280;
// These limits put the bottom line at 0x8800000 and the top line eight steps higher. Six steps
// above the top is 14 * 256 = 0xE00 over the bottom line; six below the bottom is 0x600 under it.
constexpr int kSpannerLowestAbove = 0x8800E00;
constexpr int kSpannerHighestBelow = 0x87FFA00;
// The current-staff selector of a fine position.
constexpr int kSpannerFineCurrentStaff = 0x8000000;

// A pitch word of the extent queries as a fine position.
int SpannerFineOfWord(int nWord)
{
    // A word counts whole steps, so the shift by eight gives 256 units a step: 0x88004 becomes
    // 0x8800400, four steps above the bottom line. The top byte has no room in the result and is
    // dropped.
    return int((unsigned(nWord) & 0x00FFFFFFu) << 8);
}

// Below the lowest or above the highest note, never inside the staff's
// six-step margin.
int SpannerLinePosition(bool bBelow, int nLowestWord, int nHighestWord, int nDistance)
{
    // Larger values are higher on the staff, so min pushes the line down to the limit. A lowest
    // note on the bottom line, 0x8800000, less five steps is 0x87FFB00, still inside the margin,
    // so 0x87FFA00 is returned.
    if (bBelow)
        return std::min(SpannerFineOfWord(nLowestWord) - nDistance, kSpannerHighestBelow);
    // A highest note at step 10 plus three steps is 0x8800D00 and is raised to 0x8800E00; from
    // step 12 the sum 0x8800F00 already clears the margin and stands.
    return std::max(SpannerFineOfWord(nHighestWord) + nDistance, kSpannerLowestAbove);
}

CScoreObjectList SpannerObjectsOf(const CScoreSelection* pSelection)
{
    CScoreObjectList objects;
    for (CChunk* pChunk : pSelection->GetChunks())
        objects.push_back(pChunk);
    return objects;
}

// True puts the spanner below the notes. A selection without a rectangle counts as drawn downward,
// so its spanner goes above.
bool SpannerBandIsUpward(const CScoreSelection* pSelection)
{
    return pSelection->GetRect() != nullptr && pSelection->GetRect()->IsUpward();
}

// nActual notes take the time of nNormal: a triplet is 3 in the time of 2, a duplet 2 in the time
// of 3. The custom group has no row, since its numbers come from the caller.
struct SpannerTupletKind {
    int nTool;
    int nActual;
    int nNormal;
};

constexpr SpannerTupletKind kSpannerTupletKinds[] = {
    {16498, 2, 3}, {16499, 3, 2}, {16500, 4, 3}, {16501, 5, 4}, {16502, 6, 4}, {16561, 7, 4},
};

// The offer to put a tuplet inserted twice in a row onto every like group.
constexpr int kSpannerPropAutoTuplets = 8253;
constexpr UINT kSpannerOfferMessage = 25100;
// The actual count is added straight to this id, so 2 gives 25115 and 15 gives 25128. A count of
// 17 would reach the caption at 25130.
constexpr UINT kSpannerOfferTupletNames = 25113; // + n: "duplets" ... "15-tuplets"
constexpr UINT kSpannerOfferCaption = 25130;
constexpr UINT kSpannerOfferCheck = 25131;
constexpr int kSpannerOfferYesNoQuestion = 36;
constexpr int kSpannerOfferYes = 6;

// A bool of the document's properties; false when none declares it.
bool SpannerDocumentBool(CScore* pScore, int nProperty)
{
    const CPropertySet* pSet = PropertySetDeclaring(pScore != nullptr ? pScore->GetDocumentProperties() : nullptr, nProperty);
    return pSet != nullptr && pSet->GetBool(PropertyId(nProperty)) != FALSE;
}

CString SpannerText(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

// 0: one beam from the first to the last chord; 1: one beam, longer; 2: some
// beamed; 3: none.
int SpannerBeamingClass(const std::vector<CDurationChunk*>& symbols)
{
    std::vector<const CBeamChunkData*> beams;
    for (const CDurationChunk* pSymbol : symbols) {
        const auto* pStem = dynamic_cast<const CStemChunk*>(pSymbol);
        beams.push_back(pStem != nullptr ? dynamic_cast<const CBeamChunkData*>(pStem->GetBeam()) : nullptr);
    }
    if (std::all_of(beams.begin(), beams.end(), [](const CBeamChunkData* p) { return p == nullptr; }))
        return 3;
    // Class 2 covers beamed and unbeamed symbols mixed, and also symbols spread over several
    // beams.
    if (std::any_of(beams.begin(), beams.end(), [&beams](const CBeamChunkData* p) { return p != beams.front(); }))
        return 2;
    // The entries are now one and the same non-null beam. Three symbols under a beam of exactly
    // those three give 0; under a beam of four they give 1, because one of its ends differs.
    const auto& stems = beams.front()->GetStems();
    return stems.front() == symbols.front() && stems.back() == symbols.back() ? 0 : 1;
}

// Asks whether the tuplet goes onto every like group of its voice (unless the
// document asks no more); Yes is one step "Insert tuplet". Whether the
// score changed.
bool SpannerOfferTupletsEverywhere(CScore* pScore, CTransaction* pTransaction, const CString& strPattern, int nActual,
                                   int nNormal, int nVoice, const CString& strText, int nBeaming)
{
    // A missing score or an undeclared property reads as false, so in those cases no question is
    // shown.
    if (!SpannerDocumentBool(pScore, kSpannerPropAutoTuplets) || pTransaction == nullptr || nActual < 2 || nActual > 15)
        return false;
    CString strMessage;
    // Format is variadic and needs plain character pointers, hence GetString. The count reads the
    // pattern as two characters a symbol, so six characters are reported as 3.
    strMessage.Format(SpannerText(kSpannerOfferMessage), SpannerText(kSpannerOfferTupletNames + UINT(nActual)).GetString(),
                      strPattern.GetLength() / 2, DescribeRhythmGroup(strPattern).GetString());
    int nCheck = 0;
    const int nAnswer = GetScoreEditPrompts().AskChecked(SpannerText(kSpannerOfferCaption), strMessage,
                                                         SpannerText(kSpannerOfferCheck), kSpannerOfferYesNoQuestion,
                                                         nCheck);
    bool bApplied = false;
    if (nAnswer == kSpannerOfferYes) {
        pTransaction->Begin(kSpannerUndoInsertTuplet);
        pScore->ApplyTupletToSimilarGroupsUndoable(pTransaction, strPattern, nActual, nNormal, nVoice, strText, nBeaming);
        pTransaction->End();
        bApplied = true;
    }
    // The check box counts whatever the answer, so No with the box ticked also ends the offers. A
    // set declaring the property was found by the check at the top.
    if (nCheck != 0)
        PropertySetDeclaring(pScore->GetDocumentProperties(), kSpannerPropAutoTuplets)
            ->SetBool(PropertyId(kSpannerPropAutoTuplets), FALSE);
    return bApplied;
}

} // namespace

// Callers begin the undo step before this runs. The data chunk is created on the staff of pFirst
// and looked up by its new id, because both end chunks are created with a pointer to it. Null
// comes back when a measure, its staff or the transaction is missing, or when the data can't be
// made; callers then skip their settings but still end the step.
CLongChunkData* SpannerTools::CreateSpanner(DWORD nTag, DWORD nStartTag, DWORD nEndTag, CMeasure* pFirst,
                                            int nFirstPlace, CMeasure* pLast, int nLastPlace, int nValue)
{
    if (Transaction() == nullptr || pFirst == nullptr || pLast == nullptr || pFirst->GetStaff() == nullptr)
        return nullptr;
    CStaff* pStaff = pFirst->GetStaff();
    const DWORD nId = Transaction()->NewObjectId();
    if (!Transaction()->Execute(new COpLongChunkCreate(pStaff, nTag, nId, nValue)))
        return nullptr;
    CLongChunkData* pData = pStaff->FindLongChunkData(nId);
    if (pData == nullptr)
        return nullptr;
    Transaction()->Execute(
        new COpLongChunkEndCreate(pData, pFirst, nStartTag, Transaction()->NewObjectId(), nFirstPlace));
    Transaction()->Execute(new COpLongChunkEndCreate(pData, pLast, nEndTag, Transaction()->NewObjectId(), nLastPlace));
    return pData;
}

// Leaves the selection's chords on the current staff in chords, sorted so that the first and last
// mark the span. The count is tested again after KeepStaff, since a band across two staves may
// catch three chords but only one here. After false the list may be partly filled and must not be
// used. The selection must not be null.
bool SpannerTools::CollectStaffChords(CScoreSelection* pSelection, int nAtLeast, CStemListManager& chords) const
{
    CStaff* pStaff = Line() != nullptr ? Line()->m_pStaff : nullptr;
    if (pStaff == nullptr || chords.Collect(SpannerObjectsOf(pSelection)) < nAtLeast ||
        chords.KeepStaff(pStaff) < nAtLeast)
        return false;
    chords.Sort();
    return true;
}

// Needs a sorted, non-empty list, as CollectStaffChords leaves it. The ends sit one position
// outside the outer chords: chords at 4 and 12 give a span from 3 to 13, and a single chord at 4
// gives 3 to 5.
CLongChunkData* SpannerTools::CreateSpannerOverChords(const CStemListManager& chords, DWORD nTag, DWORD nStartTag,
                                                      DWORD nEndTag)
{
    CDurationChunk* pFirst = CChunkListManager::GetFirst(chords);
    CDurationChunk* pLast = CChunkListManager::GetLast(chords);
    return CreateSpanner(nTag, nStartTag, nEndTag, pFirst->GetMeasure(), pFirst->GetVerticalEvent()->GetPosition() - 1,
                         pLast->GetMeasure(), pLast->GetVerticalEvent()->GetPosition() + 1, 0);
}

// A slur needs two chords. It isn't placed at a fixed distance like the other spanners but fitted
// to its notes, on the side given by the band's direction.
void SpannerTools::InsertLegato(CScoreSelection* pSelection, bool bHidden)
{
    CStemListManager chords;
    if (!CollectStaffChords(pSelection, 2, chords))
        return;
    Transaction()->Begin(kSpannerUndoInsertLegato);
    if (CLongChunkData* pData = CreateSpannerOverChords(chords, MakeTag("slu-"), MakeTag("slu["), MakeTag("slu]"))) {
        pData->SetVoiceUndoable(Transaction(), pSelection->GetCommonVoice());
        pData->SetHiddenUndoable(Transaction(), bHidden);
        static_cast<CSlurChunkData*>(pData)->FitToNotesUndoable(Transaction(), SpannerBandIsUpward(pSelection));
    }
    Transaction()->End();
    RelayoutAndSync(false);
}

// One chord is enough, since the ends lie on either side of it. The voice is fixed at 0 instead of
// following the selection, and the band's direction isn't read.
void SpannerTools::InsertTrill(CScoreSelection* pSelection, bool bHidden)
{
    CStemListManager chords;
    if (!CollectStaffChords(pSelection, 1, chords))
        return;
    Transaction()->Begin(kSpannerUndoInsertTrill);
    if (CLongChunkData* pData = CreateSpannerOverChords(chords, MakeTag("tri-"), MakeTag("tri["), MakeTag("tri]"))) {
        pData->SetVoiceUndoable(Transaction(), 0);
        pData->SetHiddenUndoable(Transaction(), bHidden);
        // A trill always stands above its notes.
        pData->SetPitchesUndoable(Transaction(), SpannerLinePosition(false, chords.GetMinPitchPos(),
                                                                     chords.GetMaxPitchPos(), kSpannerThreeSteps));
    }
    Transaction()->End();
    Line()->m_pStaff->RecalcLongChunks();
    RelayoutAndSync(false);
}

// The current palette tool picks a route, and its action calls the matching Insert method. A tool
// without a route inserts nothing. The null checks here also cover InsertLegato and InsertTrill,
// which don't repeat them.
void SpannerTools::InsertRubberBandSpanner(CScoreSelection* pSelection)
{
    if (pSelection == nullptr || Transaction() == nullptr)
        return;
    Context().EnsureSynced();
    using Make = void (*)(SpannerTools&, CScoreSelection*, int nTool, bool bHidden);
    // Lambdas without captures convert to plain function pointers, so the table can be a
    // compile-time constant; the tools object is passed as an argument instead.
    constexpr Make legato = [](SpannerTools& t, CScoreSelection* p, int, bool bHidden) { t.InsertLegato(p, bHidden); };
    constexpr Make trill = [](SpannerTools& t, CScoreSelection* p, int, bool bHidden) { t.InsertTrill(p, bHidden); };
    constexpr Make tuplet = [](SpannerTools& t, CScoreSelection* p, int nTool, bool bHidden) {
        t.InsertTuplet(p, nTool, CustomGroupDivisions(), CustomGroupValue(), bHidden);
    };
    constexpr Make hairpin = [](SpannerTools& t, CScoreSelection* p, int nTool, bool bHidden) {
        t.InsertHairpin(p, nTool, bHidden);
    };
    constexpr Make crescendoText = [](SpannerTools& t, CScoreSelection* p, int nTool, bool bHidden) {
        t.InsertCrescendoText(p, nTool, bHidden);
    };
    constexpr Make tempoChange = [](SpannerTools& t, CScoreSelection* p, int nTool, bool bHidden) {
        t.InsertTempoChange(p, nTool, bHidden);
    };
    constexpr Make pedal = [](SpannerTools& t, CScoreSelection* p, int nTool, bool bHidden) {
        t.InsertPedalLine(p, nTool, bHidden);
    };
    constexpr Make ottava = [](SpannerTools& t, CScoreSelection* p, int nTool, bool bHidden) {
        t.InsertOttava(p, nTool, bHidden);
    };
    constexpr Make arpeggio = [](SpannerTools& t, CScoreSelection* p, int, bool) { t.InsertArpeggio(p); };
    // Each row holds the first and last tool of an inclusive range and its action: 16500 falls in
    // the row 16498 to 16503 and makes a tuplet. Rows must stay in rising tool order, which the
    // static_assert checks at build time, so the decelerando at 16552 stands apart from the other
    // tempo changes.
    static constexpr ToolRoute<Make> kRoutes[] = {
        {kSpannerToolLegato, kSpannerToolLegato, legato},
        {kSpannerToolTrill, kSpannerToolTrill, trill},
        {kSpannerToolDuplet, kSpannerToolCustomGroup, tuplet},
        {kSpannerToolHairpinCrescendo, kSpannerToolHairpinDecrescendo, hairpin},
        {kSpannerToolTextCrescendo, kSpannerToolTextDecrescendo, crescendoText},
        {kSpannerToolRitenuto, kSpannerToolAccelerando, tempoChange},
        {kSpannerToolPedalLine, kSpannerToolPedalBracket, pedal},
        {kSpannerToolOttavaAlta, kSpannerToolOttavaBassa, ottava},
        {kSpannerToolDecelerando, kSpannerToolDecelerando, tempoChange},
        {kSpannerToolArpeggio, kSpannerToolArpeggio, arpeggio},
        {kSpannerToolSeptuplet, kSpannerToolSeptuplet, tuplet},
    };
    static_assert(AreToolRoutesOrdered(kRoutes));
    const int nTool = PaletteCurrentTool();
    if (const ToolRoute<Make>* pRoute = FindToolRoute<Make>(kRoutes, nTool))
        pRoute->action(*this, pSelection, nTool, IsHiddenMode());
}

// Works from the band's two end points and not from selected chords, so it needs no notes. The
// measure lookups come before Begin, so a failed one leaves no undo step.
void SpannerTools::InsertPedalLine(CScoreSelection* pSelection, int nTool, bool bHidden)
{
    const CSelectionRect* pRect = pSelection != nullptr ? pSelection->GetRect() : nullptr;
    CStaff* pStaff = Line() != nullptr ? Line()->m_pStaff : nullptr;
    if (pRect == nullptr || pStaff == nullptr || Transaction() == nullptr)
        return;
    // The line runs from where the band was started to where it was let go,
    // at the height of the higher of the two.
    const SelectionPoint anchor = pRect->GetAnchor();
    const SelectionPoint corner = pRect->GetCorner();
    CMeasure* pFirst = nullptr;
    CMeasure* pLast = nullptr;
    int nFirstOffset = 0;
    int nLastOffset = 0;
    if (!Line()->MeasureAt(anchor.point.x, true, &pFirst, &nFirstOffset) || pFirst == nullptr ||
        !Line()->MeasureAt(corner.point.x, true, &pLast, &nLastOffset) || pLast == nullptr)
        return;
    // The conversions below ask for positions on the current staff, so the staff line has to be
    // set first. They take the pixel y, while the measure lookups take the point x.
    Drawing().SetCurrentStaffLine(Line());
    const int nAnchorFine = Drawing().YToFinePosition(anchor.pixel.y, false, kSpannerFineCurrentStaff);
    const int nCornerFine = Drawing().YToFinePosition(corner.pixel.y, false, kSpannerFineCurrentStaff);
    Transaction()->Begin(kSpannerUndoInsertPedal);
    CLongChunkData* pData = Transaction()->CreateLongPedal(
        nTool == kSpannerToolPedalBracket ? LONG_PEDAL_BRACKET : LONG_PEDAL_LINE, pFirst,
        pFirst->PositionFromX(nFirstOffset), pLast, pLast->PositionFromX(nLastOffset));
    if (pData != nullptr) {
        pData->SetHiddenUndoable(Transaction(), bHidden);
        // Fine positions grow upward, so min takes the lower of the two points, and property 0
        // gets the height between them. Points at 0x8800400 and 0x87FF800 give the position
        // 0x87FF800 and a height of 0xC00, twelve steps.
        pData->SetPitchesUndoable(Transaction(), std::min(nAnchorFine, nCornerFine));
        pData->SetPropertyUndoable(Transaction(), 0, std::abs(nAnchorFine - nCornerFine));
    }
    Transaction()->End();
    pStaff->RecalcLongChunks();
    RelayoutAndSync(false);
}

namespace {

// What a dynamics spanner of the rubber band is made of.
struct SpannerDynamicsKind {
    DWORD nTag;
    DWORD nStartTag;
    DWORD nEndTag;
    int nDistance;
};

} // namespace

// The shared body of hairpins and crescendo texts: at least two chords on
// the current staff, the kind 1 (crescendo) or 2 (decrescendo). With a
// manager the other staff of a grand staff repeats it, hidden, in the same
// step, so that both hands play it; the note on piano dynamics follows.
static void SpannerInsertDynamics(SpannerTools* pTools, CTransaction* pTransaction, CStaffLine* pLine,
                                  CScoreSelection* pSelection, const SpannerDynamicsKind& kind, bool bCrescendo,
                                  bool bHidden, CSystemManager* pPartnerManager, const std::function<void()>& relayout)
{
    CStaff* pStaff = pLine != nullptr ? pLine->m_pStaff : nullptr;
    CStemListManager chords;
    // Two chords must remain after the staff filter. Both counts are tested before Begin, so a
    // selection that is too small leaves no undo step.
    if (pStaff == nullptr || chords.Collect(SpannerObjectsOf(pSelection)) < 2 || chords.KeepStaff(pStaff) < 2)
        return;
    chords.Sort();
    CDurationChunk* pFirst = CChunkListManager::GetFirst(chords);
    CDurationChunk* pLast = CChunkListManager::GetLast(chords);
    pTransaction->Begin(bCrescendo ? kSpannerUndoInsertCrescendo : kSpannerUndoInsertDecrescendo);
    // Both directions use the same tags; the stored value alone tells a crescendo from a
    // decrescendo.
    CLongChunkData* pData = pTools->CreateSpanner(
        kind.nTag, kind.nStartTag, kind.nEndTag, pFirst->GetMeasure(),
        pFirst->GetVerticalEvent()->GetPosition() - 1, pLast->GetMeasure(),
        pLast->GetVerticalEvent()->GetPosition() + 1, bCrescendo ? 1 : 2);
    if (pData != nullptr) {
        pData->SetVoiceUndoable(pTransaction, pSelection->GetCommonVoice());
        pData->SetHiddenUndoable(pTransaction, bHidden);
        pData->SetPitchesUndoable(pTransaction,
                                  SpannerLinePosition(SpannerBandIsUpward(pSelection), chords.GetMinPitchPos(),
                                                      chords.GetMaxPitchPos(), kind.nDistance));
        // The copy is made after voice, visibility and pitches are set, and before End, so that
        // one undo takes back both staves.
        if (pPartnerManager != nullptr)
            pPartnerManager->CopyHairpinToPartnerStaff(pTransaction, dynamic_cast<CMeasureChunk*>(pData->GetStart()));
    }
    pTransaction->End();
    pStaff->RecalcLongChunks();
    // The calling method passes its RelayoutAndSync in as this callback. It comes after the step
    // has ended and the long chunks are recalculated, so the layout works on the finished spanner.
    relayout();
    PostTask([] { ShowPianoDynamicsNote(); });
}

void SpannerTools::InsertHairpin(CScoreSelection* pSelection, int nTool, bool bHidden)
{
    // The tool is checked because the call below would take a value other than 16504 for a
    // decrescendo.
    if (pSelection == nullptr || Transaction() == nullptr ||
        (nTool != kSpannerToolHairpinCrescendo && nTool != kSpannerToolHairpinDecrescendo))
        return;
    // A null manager means no copy on the partner staff, which is the case when dynamics are kept
    // to the active staff or there is no part.
    CSystemManager* pPartnerManager = !DynamicsOnActiveStaffOnly() && Part() != nullptr
                                          ? Part()->GetSystemManager()
                                          : nullptr;
    static constexpr SpannerDynamicsKind kHairpin{MakeTag("dyn-"), MakeTag("dyn["), MakeTag("dyn]"), kSpannerFiveSteps};
    SpannerInsertDynamics(this, Transaction(), Line(), pSelection, kHairpin, nTool == kSpannerToolHairpinCrescendo,
                          bHidden, pPartnerManager, [this] { RelayoutAndSync(false); });
}

// Shares its body with InsertHairpin but keeps three steps from the notes in place of five. The
// tool isn't checked here: a value other than 16506 makes a decrescendo, so callers must pass
// 16506 or 16507.
void SpannerTools::InsertCrescendoText(CScoreSelection* pSelection, int nTool, bool bHidden)
{
    if (pSelection == nullptr || Transaction() == nullptr)
        return;
    CSystemManager* pPartnerManager = !DynamicsOnActiveStaffOnly() && Part() != nullptr
                                          ? Part()->GetSystemManager()
                                          : nullptr;
    static constexpr SpannerDynamicsKind kCrescendoText{MakeTag("cre-"), MakeTag("cre["), MakeTag("cre]"), kSpannerThreeSteps};
    SpannerInsertDynamics(this, Transaction(), Line(), pSelection, kCrescendoText,
                          nTool == kSpannerToolTextCrescendo, bHidden, pPartnerManager,
                          [this] { RelayoutAndSync(false); });
}

// The three tools make the same kind of spanner and differ in the undo label and the stored value:
// ritenuto, 16526, uses label 44056 and value 9. It spans vertical events and not chords, a single
// event is enough, and no voice is set.
void SpannerTools::InsertTempoChange(CScoreSelection* pSelection, int nTool, bool bHidden)
{
    int nLabel = 0;
    int nKind = 0;
    switch (nTool) {
    case kSpannerToolRitenuto:
        nLabel = kSpannerUndoInsertRitenuto;
        nKind = kSpannerTempoRitenuto;
        break;
    case kSpannerToolAccelerando:
        nLabel = kSpannerUndoInsertAccelerando;
        nKind = kSpannerTempoAccelerando;
        break;
    case kSpannerToolDecelerando:
        nLabel = kSpannerUndoInsertDecelerando;
        nKind = kSpannerTempoDecelerando;
        break;
    default:
        return;
    }
    CStaff* pStaff = Line() != nullptr ? Line()->m_pStaff : nullptr;
    if (pSelection == nullptr || Transaction() == nullptr || pStaff == nullptr)
        return;
    CVeListManager events;
    if (events.Collect(SpannerObjectsOf(pSelection)) < 1 || events.KeepStaff(pStaff) < 1)
        return;
    events.Sort();
    CVerticalEventChunk* pFirst = CChunkListManager::GetFirst(events);
    CVerticalEventChunk* pLast = CChunkListManager::GetLast(events);
    Transaction()->Begin(nLabel);
    CLongChunkData* pData = CreateSpanner(MakeTag("acc-"), MakeTag("acc["), MakeTag("acc]"), pFirst->GetMeasure(),
                                          pFirst->GetPosition() - 1, pLast->GetMeasure(), pLast->GetPosition() + 1,
                                          nKind);
    if (pData != nullptr) {
        pData->SetPitchesUndoable(Transaction(),
                                  SpannerLinePosition(SpannerBandIsUpward(pSelection), events.GetMinPitchPos(),
                                                      events.GetMaxPitchPos(), kSpannerThreeSteps));
        pData->SetHiddenUndoable(Transaction(), bHidden);
    }
    Transaction()->End();
    pStaff->RecalcLongChunks();
    RelayoutAndSync(false);
}

// Makes the tuplet in one step. If the same tuplet was also the last one in this voice, it then
// offers it for similar groups as a second step. nFirst and nSecond are read for the custom tool
// alone, and one chord is enough.
void SpannerTools::InsertTuplet(CScoreSelection* pSelection, int nTool, int nFirst, int nSecond, bool bHidden)
{
    int nActual = 0;
    int nNormal = 0;
    CString strText;
    // A tool with a row is labelled with its count, such as 3, and the custom group with both
    // numbers, such as 5:4. For other tools nActual stays 0 and the method returns below.
    for (const SpannerTupletKind& kind : kSpannerTupletKinds) {
        if (kind.nTool == nTool) {
            nActual = kind.nActual;
            nNormal = kind.nNormal;
            strText.Format("%i", kind.nActual);
        }
    }
    if (nTool == kSpannerToolCustomGroup) {
        nActual = nFirst;
        nNormal = nSecond;
        strText.Format("%i:%i", nFirst, nSecond);
    }
    CStaff* pStaff = Line() != nullptr ? Line()->m_pStaff : nullptr;
    if (nActual == 0 || pSelection == nullptr || Transaction() == nullptr || pStaff == nullptr)
        return;
    CStemListManager chords;
    if (chords.Collect(SpannerObjectsOf(pSelection)) < 1 || chords.KeepStaff(pStaff) < 1)
        return;
    chords.Sort();
    CDurationChunk* pFirstChord = CChunkListManager::GetFirst(chords);
    CDurationChunk* pLastChord = CChunkListManager::GetLast(chords);
    CMeasure* pMeasure = pFirstChord->GetMeasure();
    // A tuplet never crosses a barline.
    if (pMeasure == nullptr || pLastChord->GetMeasure() != pMeasure)
        return;
    const int nVoice = pSelection->GetCommonVoice();
    Transaction()->Begin(kSpannerUndoInsertTuplet);
    auto* pData = static_cast<CTupletChunkData*>(
        CreateSpanner(MakeTag("tup-"), MakeTag("tup["), MakeTag("tup]"), pMeasure,
                      pFirstChord->GetVerticalEvent()->GetPosition() - 1, pMeasure,
                      pLastChord->GetVerticalEvent()->GetPosition() + 1, 0));
    if (pData != nullptr) {
        pData->SetVoiceUndoable(Transaction(), nVoice);
        pData->SetHiddenUndoable(Transaction(), bHidden);
        if (pStaff->IsTablature()) {
            const int nBottom = pMeasure->GetLowestLinePos();
            // Lines are two steps apart, so six lines reach ten steps above the lowest. On
            // tablature the voice picks the side and not the band: voice 0 goes seven steps above
            // the top line, the others seven below the bottom.
            const int nTop = nBottom + 2 * (pMeasure->GetLineCount() - 1);
            const int nStep = nVoice != 0 ? nBottom - 7 : nTop + 7;
            // Cutting the step to 16 bits keeps a negative one from spilling into the selector: -7
            // becomes 0xFFF9, and the word is 0x8FFF900.
            const DWORD nWord = DWORD(kSpannerFineCurrentStaff | ((nStep & 0xFFFF) << 8));
            pData->SetBracketPitchUndoable(Transaction(), 0, nWord);
            pData->SetBracketPitchUndoable(Transaction(), 1, nWord);
        } else {
            const DWORD nWord = DWORD(SpannerLinePosition(SpannerBandIsUpward(pSelection), chords.GetMinPitchPos(),
                                                          chords.GetMaxPitchPos(), kSpannerThreeSteps));
            pData->SetBracketPitchUndoable(Transaction(), 0, nWord);
            pData->SetBracketPitchUndoable(Transaction(), 1, nWord);
        }
        pData->SetRatioUndoable(Transaction(), nActual, nNormal, strText);
        // Both bracket ends were given one height. On tablature the bracket stays level there; on
        // other staves it is now fitted.
        if (!pStaff->IsTablature())
            pData->FitBracketUndoable(Transaction());
        // Done before End, so the new beams and spacing belong to the same undo step as the
        // tuplet.
        RebeamAndRespace(pMeasure);
    }
    Transaction()->End();
    RelayoutAndSync(false);
    // The voice is an index below, so a value outside 0 to 3 must stop here, and the offer accepts
    // counts from 2 to 15. The tuplet itself is already in the score.
    if (pData == nullptr || nActual < 2 || nActual > 15 || nVoice < 0 || nVoice > 3)
        return;
    // The same tuplet twice in a row in a voice offers it for every like
    // group of that voice.
    LastTuplet& last = m_lastTuplets[nVoice];
    // Must be worked out before last is overwritten. Tool and text count as well as the ratio, so
    // a custom 3:2 after one from the triplet tool is no repeat. A third identical tuplet matches
    // again.
    const bool bAgain =
        last.strText == strText && last.nTool == nTool && last.nFirst == nActual && last.nSecond == nNormal;
    last = LastTuplet{strText, nTool, nActual, nNormal};
    if (!bAgain)
        return;
    // Gathers what this voice holds from the first to the last chord, both included. It reads the
    // measure and not the selection, so a symbol in between that wasn't selected still joins the
    // pattern.
    std::vector<CDurationChunk*> symbols;
    std::vector<CVerticalEventChunk*> events = pMeasure->CollectEvents();
    std::stable_sort(events.begin(), events.end(), [](const CVerticalEventChunk* a, const CVerticalEventChunk* b) {
        return a->GetPosition() < b->GetPosition();
    });
    for (CVerticalEventChunk* pEvent : events) {
        CDurationChunk* pSymbol = pEvent->GetVoiceChunk(nVoice);
        if (pSymbol != nullptr && pEvent->GetPosition() >= pFirstChord->GetVerticalEvent()->GetPosition() &&
            pEvent->GetPosition() <= pLastChord->GetVerticalEvent()->GetPosition())
            symbols.push_back(pSymbol);
    }
    if (symbols.empty())
        return;
    // Codes are appended in order of position, which is why the events were sorted first.
    CString strPattern;
    for (const CDurationChunk* pSymbol : symbols)
        AppendRhythmCode(strPattern, pSymbol);
    Context().ResetSelection(true);
    // The beaming class is worked out before the offer runs, so it describes the beams as
    // RebeamAndRespace left them. Another layout is needed only after Yes.
    if (SpannerOfferTupletsEverywhere(Score(), Transaction(), strPattern, nActual, nNormal, nVoice, strText,
                                      SpannerBeamingClass(symbols)))
        RelayoutAndSync(false);
}

// ---------------------------------------------------------------- ottava and arpeggio

void SpannerTools::InsertOttava(CScoreSelection* pSelection, int nTool, bool bHidden)
{
    if (nTool != kSpannerToolOttavaAlta && nTool != kSpannerToolOttavaBassa)
        return;
    CStaff* pStaff = Line() != nullptr ? Line()->m_pStaff : nullptr;
    if (pSelection == nullptr || Transaction() == nullptr || pStaff == nullptr)
        return;
    CScoreObjectList objects(pSelection->GetChunks().begin(), pSelection->GetChunks().end());
    CStemListManager chords;
    // The count is tested after KeepStaff, which returns what is left on this staff; a single
    // chord is enough.
    chords.Collect(objects);
    if (chords.KeepStaff(pStaff) == 0)
        return;
    chords.Sort();
    CDurationChunk* pFirst = CChunkListManager::GetFirst(chords);
    CDurationChunk* pLast = CChunkListManager::GetLast(chords);
    const bool bAlta = nTool == kSpannerToolOttavaAlta;
    Transaction()->Begin(bAlta ? kSpannerUndoInsertOttavaAlta : kSpannerUndoInsertOttavaBassa);
    // Both tools use the same tags, and the stored value tells alta from bassa.
    CLongChunkData* pData = CreateSpanner(TAG_OTTAVA, MakeTag("al8["), MakeTag("al8]"), pFirst->GetMeasure(),
                                          pFirst->GetVerticalEvent()->GetPosition() - 1, pLast->GetMeasure(),
                                          pLast->GetVerticalEvent()->GetPosition() + 1,
                                          bAlta ? OTTAVA_ALTA : OTTAVA_BASSA);
    if (pData != nullptr) {
        pData->SetVoiceUndoable(Transaction(), pSelection->GetCommonVoice());
        // Below the notes the line keeps five steps from them, above three.
        const bool bBelow = SpannerBandIsUpward(pSelection);
        // The side follows the band and not the tool, so an alta line can stand below the notes.
        // With the lowest note two steps under the bottom line, 0x87FFE00 less five steps is
        // 0x87FF900, which is past the limit and kept.
        const int nPosition = SpannerLinePosition(bBelow, chords.GetMinPitchPos(), chords.GetMaxPitchPos(),
                                                  bBelow ? kSpannerFiveSteps : kSpannerThreeSteps);
        pData->SetPitchesUndoable(Transaction(), nPosition);
        pData->SetHiddenUndoable(Transaction(), bHidden);
    }
    Transaction()->End();
    pStaff->RecalcLongChunks();
    RelayoutAndSync(false);
}

// Makes one arpeggio chunk a staff and links them in staff order, starting at the first staff with
// selected notes. The chain ends at a staff without selected notes, at one whose first event has
// another time, or when a chunk can't be made. Notes on staves 1, 2 and 4 give a chain over 1 and
// 2.
void SpannerTools::InsertArpeggio(CScoreSelection* pSelection)
{
    Context().EnsureSynced();
    if (pSelection == nullptr || Transaction() == nullptr || Part() == nullptr)
        return;
    CScoreObjectList objects(pSelection->GetChunks().begin(), pSelection->GetChunks().end());
    CSystemManager* pManager = Part()->GetSystemManager();
    const int nStaves = pManager->GetStaffCount();
    int nFirstStaff = -1;
    for (int i = 0; i < nStaves && nFirstStaff < 0; ++i) {
        // KeepStaff narrows the list in place, so each staff starts from a fresh collection of the
        // whole selection.
        CNoteChunkListManager notes;
        notes.Collect(objects);
        if (notes.KeepStaff(pManager->GetStaff(i)) > 0)
            nFirstStaff = i;
    }
    if (nFirstStaff < 0)
        return;
    const bool bUpward = SpannerBandIsUpward(pSelection);
    Transaction()->Begin(kSpannerUndoInsertArpeggio);
    const CVerticalEventChunk* pPreviousEvent = nullptr;
    CArpeggioChunk* pPrevious = nullptr;
    for (int i = nFirstStaff; i < nStaves; ++i) {
        CNoteChunkListManager notes;
        notes.Collect(objects);
        if (notes.KeepStaff(pManager->GetStaff(i)) == 0)
            break;
        notes.Sort();
        CVerticalEventChunk* pEvent = CChunkListManager::GetFirst(notes)->GetVerticalEvent();
        // The arpeggio belongs to the first event alone; notes of later events would widen the
        // pitch range read below.
        notes.KeepVerticalEvent(pEvent);
        if (pPreviousEvent != nullptr && pEvent->GetEventTime() != pPreviousEvent->GetEventTime())
            break;
        CArpeggioChunk* pArpeggio = Transaction()->InsertArpeggio(pEvent, bUpward ? 0 : 1);
        if (pArpeggio == nullptr)
            break;
        int nLowest = 0;
        int nHighest = 0;
        notes.GetPitchRange(&nLowest, &nHighest);
        // GetPitchRange takes the lowest first, but this call takes the highest first.
        pArpeggio->ChangePitchesUndoable(Transaction(), nHighest, nLowest);
        // Links run from the earlier staff to the later one, so the first staff has nothing to
        // link.
        if (pPrevious != nullptr)
            pPrevious->ConnectUndoable(Transaction(), pArpeggio);
        pPrevious = pArpeggio;
        pPreviousEvent = pEvent;
    }
    Transaction()->End();
    RelayoutAndSync(false);
}

} // namespace qv
