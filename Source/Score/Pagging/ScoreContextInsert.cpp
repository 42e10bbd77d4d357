// The dispatch of a click in Insert mode: the palette's main tool chooses
// its tool family's handler through a table of tool ranges (notes and
// rests, signatures, marks, spanner bands, texts); the context then lays
// the part out again and repaints. With no tool at all, the hidden mode
// shows and hides what is clicked.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Operations/OpStem.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DragFeedback.h"
#include "Score/Pagging/MarkTools.h"
#include "Score/Pagging/NoteRestTools.h"
#include "Score/Pagging/SignatureTools.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/ApplicationProperty.h"
#include "Score/Pagging/TextTools.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"
#include "Score/Pagging/ToolPalette.h"
#include "Score/Pagging/ScoreEditView.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string>
#include <utility>

namespace qv {

namespace {

// Undo label for the visibility change of notes and rests. Only that branch of ToggleHiddenAt
// opens its own Begin/End pair; the other kinds hand the transaction straight to their setter.
constexpr int kInsertLabelVisibility = 44115;

// This tool lies apart from the range 16474 to 16481 but shares its handler, which tells it from
// the others by this number to decide where the fraction comes from.
constexpr int kInsertCustomTimeTool = 16497;
constexpr int kInsertLyricTool = 16530;
constexpr int kInsertRehearsalTextTool = 16577;
// The pedal line on a pedal adds a pedal step instead of starting a band.
constexpr int kInsertPedalLineTool = 16534;

// Kinds whose hidden state the hidden mode toggles through their measure-chunk setter.
constexpr std::array<DWORD, 12> kInsertHideableTags{
    MakeTag("acc~"), MakeTag("al8~"), MakeTag("clef"), MakeTag("cre~"), MakeTag("dyns"), MakeTag("dyn~"),
    MakeTag("guch"), MakeTag("pedl"), MakeTag("slu~"), MakeTag("temp"), MakeTag("tri~"), MakeTag("tup~")};

// Selected and enabled.
bool InsertToolActive(int nTool)
{
    // Comparing with the full pair, not with zero, makes a tool that is selected but disabled
    // count as inactive.
    return (GetToolFlags(nTool) & (TOOL_SELECTED | TOOL_ENABLED)) == (TOOL_SELECTED | TOOL_ENABLED);
}

} // namespace

// Gives the chunk under the pointer only if the palette's current tool can act on it. Null covers
// three cases: nothing picked, a picked entry without a chunk, and a chunk the tool's filter
// rejects. The mode and tool are read at the call, so the answer can change once another tool is
// selected.
CChunk* ScoreContext::PickedChunkForTool() const
{
    if (m_pHotItem == nullptr || m_pHotItem->chunk == nullptr)
        return nullptr;
    return m_pHotItem->MatchesFilter(GetPaletteMode() & PALETTE_FILTER_MASK, GetPaletteTool(), 0) ? m_pHotItem->chunk
                                                                                                   : nullptr;
}

// Keeps the message in the context and passes it to the view if one is attached. InsertFromPalette
// empties the kept copy before it runs a handler, so a text found there after a click was set
// during that click.
void ScoreContext::ShowStatusMessage(const CString& strMessage)
{
    m_strStatusMessage = strMessage;
    if (m_pView != nullptr)
        m_pView->ShowStatusMessage(strMessage);
}

// Flips the hidden state of the picked chunk. InsertFromPalette calls it only in hidden mode with
// no active tool. Each branch passes the opposite of the current state, so a second click on the
// same chunk restores it.
void ScoreContext::ToggleHiddenAt()
{
    // Sync first, because the tests below read m_pHotItem and must see the state that the sync
    // leaves.
    EnsureSynced();
    if (IsPrintPreviewShown() || m_pHotItem == nullptr || m_pHotItem->chunk == nullptr || m_pTransaction == nullptr)
        return;
    CChunk* pChunk = m_pHotItem->chunk;
    // This filter uses PALETTE_FILTER_MASK_HIDDEN, not the mask of PickedChunkForTool, so that
    // helper cannot stand in here.
    if (!m_pHotItem->MatchesFilter(GetPaletteMode() & PALETTE_FILTER_MASK_HIDDEN, GetPaletteTool(), 0))
        return;
    const DWORD nTag = pChunk->GetTag();
    const bool bHideable =
        std::find(kInsertHideableTags.begin(), kInsertHideableTags.end(), nTag) != kInsertHideableTags.end();
    // A tag from the table ends the method here even when the cast fails, so such a chunk never
    // reaches the branches for durations and signatures. The search is linear, so the table needs
    // no particular order.
    if (bHideable) {
        if (auto* pMeasureChunk = dynamic_cast<CMeasureChunk*>(pChunk))
            pMeasureChunk->SetHiddenUndoable(m_pTransaction, !pChunk->IsHidden());
        return;
    }
    CChunk* pTarget = pChunk;
    // A note is hidden through its stem, so clicking one head acts on the whole chord. If GetStem
    // gives null, the cast to a duration fails, and the later casts test the note itself, which is
    // neither signature, so nothing changes.
    if (auto* pNote = dynamic_cast<CNoteChunk*>(pChunk))
        pTarget = pNote->GetStem();
    if (auto* pDuration = dynamic_cast<CDurationChunk*>(pTarget)) {
        m_pTransaction->Begin(kInsertLabelVisibility);
        pDuration->SetHiddenUndoable(m_pTransaction, !pDuration->IsHidden());
        m_pTransaction->End();
    } else if (auto* pTime = dynamic_cast<CTimeSignatureChunk*>(pChunk)) {
        pTime->SetHiddenUndoable(m_pTransaction, !pTime->IsHidden());
    } else if (auto* pKey = dynamic_cast<CKeySignatureChunk*>(pChunk)) {
        pKey->SetHiddenUndoable(m_pTransaction, !pKey->IsHidden());
    }
}

// Handles both the plain text tool and the rehearsal tool. It returns false only after opening the
// editor on an existing item; InsertFromPalette then stops before it lays out or repaints. An
// inactive tool or an unusable click returns true, which lets the normal end of the click run.
bool ScoreContext::InsertTextTool(const PaletteClick& click)
{
    // A click on an existing text goes to its editor and nothing else happens.
    const bool bRehearsal = click.nTool == kInsertRehearsalTextTool;
    if (!InsertToolActive(click.nTool))
        return true;
    // Plain text needs the primary button and a staff that is not an ossia; a rehearsal text skips
    // both conditions. m_pLine is used without a test because InsertFromPalette returns early when
    // it is null.
    if (!bRehearsal && (!click.bPrimary || m_pLine->m_pStaff == nullptr || m_pLine->m_pStaff->IsOssiaStaff()))
        return true;
    if (m_pHotItem != nullptr) {
        m_pTexts->EditTextItem(click.point, m_pHotItem, bRehearsal ? TEXT_EDIT_REHEARSAL : TEXT_EDIT_TEXT);
        return false;
    }
    m_pTexts->BeginNewText(click.point, bRehearsal ? TEXT_EDIT_NEW_REHEARSAL : TEXT_EDIT_NEW_TEXT);
    return true;
}

// Starts the rubber band but inserts nothing itself. The selection rectangle it leaves in place
// also makes InsertFromPalette skip its new layout at the end of this click.
void ScoreContext::StartSpannerBand(const PaletteClick& click)
{
    // The pedal line on a pedal adds a pedal step instead.
    if (!click.bPrimary || (click.nTool == kInsertPedalLineTool && m_pHotItem != nullptr))
        return;
    m_dragMode = DRAG_SPANNER;
    DropSelection();
    // An existing rectangle is reused and only restarted at the click, in both pixel and page
    // coordinates.
    if (m_pSelectionRect == nullptr)
        m_pSelectionRect = std::make_unique<CSelectionRect>();
    m_pSelectionRect->Start(click.point.pixel, click.point.point);
}

// The handlers capture nothing, so they can sit in a constexpr table and get the context as an
// argument. Their result tells InsertFromPalette whether to go on: most run the insertion and use
// the comma operator to answer true, while symbols, texts and lyrics can answer false. A new tool
// needs an entry here, or its click reaches no handler.
std::span<const ScoreContext::PaletteRoute> ScoreContext::PaletteRoutes()
{
    using Click = const PaletteClick&;
    constexpr auto notesAndRests = [](ScoreContext& c, Click k) { return c.Notes().InsertNoteOrRest(k.point, k.bPrimary), true; };
    constexpr auto ties = [](ScoreContext& c, Click k) { return c.Marks().InsertTieOrGlissando(k.bPrimary), true; };
    constexpr auto accidentals = [](ScoreContext& c, Click) { return c.Notes().InsertAccidental(), true; };
    constexpr auto measureRests = [](ScoreContext& c, Click k) { return c.Marks().InsertMeasureRest(k.point), true; };
    constexpr auto articulations = [](ScoreContext& c, Click k) { return c.Marks().InsertArticulation(k.point), true; };
    constexpr auto fermatas = [](ScoreContext& c, Click k) { return c.Marks().InsertFermata(k.point), true; };
    constexpr auto bands = [](ScoreContext& c, Click k) { return c.StartSpannerBand(k), true; };
    constexpr auto clefs = [](ScoreContext& c, Click k) { return c.Signatures().InsertClef(k.point), true; };
    constexpr auto barlines = [](ScoreContext& c, Click k) { return c.Marks().InsertBarline(k.point), true; };
    constexpr auto jumps = [](ScoreContext& c, Click) { return c.Marks().InsertJumpSymbol(), true; };
    constexpr auto endings = [](ScoreContext& c, Click) { return c.Marks().InsertAlternativeEnding(), true; };
    constexpr auto times = [](ScoreContext& c, Click k) {
        // The second test is needed: with a plain else, an inactive custom tool would fall into
        // the preset branch and insert a signature with 0 and 0. Preset tools pass those zeros and
        // are told apart by the tool number alone.
        if (k.nTool == kInsertCustomTimeTool && InsertToolActive(kInsertCustomTimeTool))
            c.Signatures().InsertTimeSignature(k.point.point.x, k.nTool, g_nCustomTimeNumerator, g_nCustomTimeDenominator, k.bHidden);
        else if (k.nTool != kInsertCustomTimeTool)
            c.Signatures().InsertTimeSignature(k.point.point.x, k.nTool, 0, 0, k.bHidden);
        return true;
    };
    constexpr auto keys = [](ScoreContext& c, Click k) { return c.Signatures().InsertKeySignature(k.point.point.x, k.nTool, k.bHidden), true; };
    constexpr auto symbols = [](ScoreContext& c, Click k) { return c.Marks().InsertSymbolOrExpression(k); };
    constexpr auto metronome = [](ScoreContext& c, Click k) { return c.Marks().InsertMetronomeMark(k.point, k.bHidden), true; };
    constexpr auto texts = [](ScoreContext& c, Click k) { return c.InsertTextTool(k); };
    constexpr auto lyrics = [](ScoreContext& c, Click) {
        // Without a picked item there is no lyric to edit and the click ends normally. Once the
        // editor is open, false keeps the dispatcher from laying out the part.
        if (!InsertToolActive(kInsertLyricTool) || c.m_pHotItem == nullptr)
            return true;
        c.Texts().EditLyric(c.m_pHotItem, TEXT_EDIT_FIRST_LYRIC);
        return false;
    };
    constexpr auto guitarChords = [](ScoreContext& c, Click k) { return c.Marks().InsertGuitarChord(k.point, k.bHidden), true; };
    // Both calls can stand in sequence because their guards are opposite: the band needs an empty
    // m_pHotItem, the pedal step needs a picked one.
    constexpr auto pedalLine = [](ScoreContext& c, Click k) {
        c.StartSpannerBand(k);
        c.Marks().InsertPedalStep(k.point);
        return true;
    };
    constexpr auto tremolos = [](ScoreContext& c, Click) { return c.Marks().InsertTwoChordTremolo(), true; };
    constexpr auto programChanges = [](ScoreContext& c, Click k) { return c.InsertProgramChange(k.point), true; };

    // Sorted by tool and without overlaps (checked below); the tools
    // between them (dots, the head and beam modifiers) act on no click of
    // their own.
    static constexpr PaletteRoute kRoutes[] = {
        {16400, 16408, notesAndRests}, {16414, 16415, ties},          {16416, 16420, accidentals},
        {16422, 16430, notesAndRests}, {16431, 16431, measureRests},  {16434, 16435, articulations},
        {16436, 16436, bands},         {16437, 16438, articulations}, {16439, 16439, fermatas},
        {16440, 16440, bands},         {16441, 16446, articulations}, {16447, 16455, clefs},
        {16456, 16461, barlines},      {16462, 16467, jumps},         {16468, 16469, endings},
        {16470, 16472, jumps},         {16473, 16473, measureRests},  {16474, 16481, times},
        {16482, 16496, keys},          {16497, 16497, times},         {16498, 16507, bands},
        {16508, 16515, symbols},       {16516, 16517, articulations}, {16518, 16525, symbols},
        {16526, 16527, bands},         {16528, 16528, metronome},     {16529, 16529, texts},
        {16530, 16530, lyrics},        {16531, 16531, guitarChords},  {16532, 16533, symbols},
        {16534, 16534, pedalLine},     {16535, 16535, bands},         {16536, 16545, symbols},
        {16546, 16547, bands},         {16548, 16550, articulations}, {16551, 16551, symbols},
        {16552, 16552, bands},         {16554, 16555, symbols},       {16556, 16556, bands},
        {16557, 16557, ties},          {16558, 16558, symbols},       {16559, 16560, jumps},
        {16561, 16561, bands},         {16562, 16563, symbols},       {16564, 16567, tremolos},
        {16576, 16576, programChanges}, {16577, 16577, texts},        {16578, 16578, clefs},
    };
    // The first test catches ranges out of order, the second catches neighbours that touch. A
    // range ending at 16408 followed by one starting at 16408 passes the first but fails the
    // second, since 16408 >= 16408. Gaps are allowed. Without overlaps a tool has at most one
    // route.
    static_assert(std::is_sorted(std::begin(kRoutes), std::end(kRoutes),
                                 [](const PaletteRoute& a, const PaletteRoute& b) { return a.nLast < b.nFirst; }) &&
                  std::adjacent_find(std::begin(kRoutes), std::end(kRoutes), [](const PaletteRoute& a,
                                                                                 const PaletteRoute& b) {
                      return a.nLast >= b.nFirst;
                  }) == std::end(kRoutes));
    // The span points into a static table, so it stays valid after the return.
    return kRoutes;
}

// Entry point for a click in Insert mode. It syncs, freezes the palette state into a record, runs
// the matching route, plays the pending preview, and then lays out and repaints unless the handler
// answered false or the current line is gone.
void ScoreContext::InsertFromPalette(const ScorePointerRecord& click, bool bPrimary)
{
    if (IsPrintPreviewShown() || m_pTransaction == nullptr)
        return;
    // The sync comes before the test of m_pLine because it can change which line is current.
    EnsureSynced();
    if (m_pLine == nullptr)
        return;
    m_strStatusMessage.Empty();
    // The record keeps tool and hidden mode fixed for this click, even when a handler selects
    // another tool, as InsertAlternativeEnding does.
    const PaletteClick paletteClick{click, bPrimary, (GetPaletteMode() & PM_HIDDEN_SYMBOLS) != 0, GetPaletteTool()};

    // The palette selects one main tool at a time (a dot goes with its note
    // or rest, the lower tool); its route takes the click.
    const std::span<const PaletteRoute> routes = PaletteRoutes();
    // Both ends of a range are inclusive: tool 16475 lands in 16474 to 16481 and goes to the time
    // signatures.
    const auto pRoute = std::find_if(routes.begin(), routes.end(), [&](const PaletteRoute& route) {
        return paletteClick.nTool >= route.nFirst && paletteClick.nTool <= route.nLast;
    });
    // A tool without a route counts as "go on"; this is how a click with no tool gets to the
    // hiding step below.
    const bool bGoOn = pRoute == routes.end() || pRoute->insert(*this, paletteClick);
    // The step has ended: the note has its MIDI partner and its dots now.
    m_pNotes->PlayPendingPreview();
    // A click that leaves no current line (the layout went with the score's
    // pages) has nothing to lay out or show.
    if (!bGoOn || m_pLine == nullptr)
        return;

    // With no tool at all, the hidden mode shows and hides what is clicked.
    bool bAnyTool = false;
    // The scan covers every palette tool, not just routed ones, so an active modifier also
    // prevents hiding.
    for (int nId = kFirstPaletteTool; nId <= kLastPaletteTool && !bAnyTool; ++nId)
        bAnyTool = InsertToolActive(nId);
    if (!bAnyTool && paletteClick.bHidden)
        ToggleHiddenAt();

    // While a band's rectangle exists the layout is left alone; only the repaint below still runs.
    if (m_pSelectionRect == nullptr)
        RelayoutAndSync(false);
    if (m_pView != nullptr && CanPaint())
        m_pView->Repaint(FALSE);
}

} // namespace qv
