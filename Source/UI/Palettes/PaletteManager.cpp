/*
 * Keeps the state of the palette: which tools are chosen, the mode bits, the cursor that goes with
 * both, and the list of last-used symbols. The choice lives in one flag byte per tool in
 * g_toolFlags. SelectTool changes these bytes, then refreshes the actions, the custom dialogs and
 * the cursor in that order. Remembered symbols are put back by clearing the choice and selecting
 * their parts again under PM_QUIET, which leaves the custom values and dialogs alone.
 * CreatePaletteBars builds the bars and dialogs; until it has run, the code that touches them does
 * nothing.
 */
#include "UI/Palettes/PaletteManager.h"

#include "Ids/PropertyIds.h"
#include "Ids/ToolIds.h"
#include "UI/MainWindow.h"
#include "UI/KeyboardState.h"
#include "UI/Palettes/PalCustomDlgs.h"
#include "UI/Palettes/PaletteBar.h"
#include "UI/QVToolBtn.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/MDIFrameWnd.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Resources/Cursors.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMainWindow>

#include <algorithm>
#include <memory>

namespace qv {

namespace {

// Used wherever a remembered mode is put back: the kept bits stay, and the other ones, 0x0030BF58,
// are taken from the symbol's nModeBits.
constexpr DWORD kModeKeptByModeCommands = 0xFFCF40A7; // ~PM_PALETTE_MASK
constexpr int kPaletteShowCommand = 5; // SW_SHOW
constexpr int kArrowCursor = 0x7F00;
constexpr int kBusyCursor = 221;
constexpr int kLastUsedSlotCount = 6;
constexpr int kFirstLastUsedSlot = 2; // after the spacer and the 64703 button
const CSize kPaletteButtonSize(30, 30);

// Tools ID_TOOL_NOTE_BREVE to ID_TOOL_SOPRANO_CLEF with their flags before anything is selected.
struct ToolFlagRange {
    // Both ends belong to the range.
    int nFirst;
    int nLast;
    BYTE nFlags;
};
// The beam and grace tools start at 0x00, so they lack TOOL_MAIN and TOOL_ENABLED; SelectTool
// enables them when a fitting note is chosen. A tool named in no range is not touched by a reset.
constexpr ToolFlagRange kInitialToolFlags[] = {
    {ID_TOOL_NOTE_BREVE, ID_TOOL_CLUSTER, 0xC0}, {ID_TOOL_RIGHT_BEAM, ID_TOOL_GRACE_NOTE, 0x00},
    {ID_TOOL_TIE, ID_TOOL_NATURAL, 0xC0}, {ID_TOOL_PARENTHESIS, ID_TOOL_PARENTHESIS, 0x40},
    {ID_TOOL_REST_BREVE, ID_TOOL_DOUBLE_DOT, 0xC0}, {ID_TOOL_STACCATO, ID_TOOL_TREMOLO_4, 0xC3},
    {ID_TOOL_TREBLE_CLEF, ID_TOOL_BASS_CLEF_8VB, 0xC2}, {ID_TOOL_BARLINE, ID_TOOL_REPEAT_LAST_MEASURE, 0xC1},
    {ID_TOOL_TIME_COMMON, ID_TOOL_CUSTOM_TIME, 0xC2}, {ID_TOOL_DUPLET, ID_TOOL_CUSTOM_TUPLET, 0xC0},
    {ID_TOOL_HAIRPIN_OPENING, ID_TOOL_SFORZANDO, 0xC4}, {ID_TOOL_LENTO, ID_TOOL_METRONOME_MARK, 0xC5},
    {ID_TOOL_TEXT, ID_TOOL_REHEARSAL_MARK_10, 0xC6}, {ID_TOOL_OTTAVA_ALTA, ID_TOOL_OTTAVA_BASSA, 0xC2},
    {ID_TOOL_TURN, ID_TOOL_TURN, 0xC3}, {ID_TOOL_DOWN_BOW, ID_TOOL_BREATH, 0xC6},
    {ID_TOOL_DECELERANDO, ID_TOOL_DECELERANDO, 0xC5}, {ID_TOOL_PERCUSSION_CLEF, ID_TOOL_PERCUSSION_CLEF, 0xC2},
    {ID_TOOL_PPPP, ID_TOOL_FFFF, 0xC4}, {ID_TOOL_ARPEGGIO, ID_TOOL_GLISSANDO, 0xC3},
    {ID_TOOL_FORTEPIANO, ID_TOOL_FORTEPIANO, 0xC4}, {ID_TOOL_DA_CAPO, ID_TOOL_DAL_SEGNO, 0xC1},
    {ID_TOOL_SEPTUPLET, ID_TOOL_SEPTUPLET, 0xC0}, {ID_TOOL_A_TEMPO, ID_TOOL_A_TEMPO, 0xC5},
    {ID_TOOL_EXPRESSION, ID_TOOL_TWO_CHORD_TREMOLO_4, 0xC3}, {ID_TOOL_HEAD_NORMAL, ID_TOOL_HEAD_X, 0x40},
    {ID_TOOL_ACCIACCATURA, ID_TOOL_APPOGGIATURA, 0x00}, {ID_TOOL_PROGRAM_CHANGE, ID_TOOL_REHEARSAL_MARK, 0xC6},
    {ID_TOOL_SOPRANO_CLEF, ID_TOOL_SOPRANO_CLEF, 0xC2},
};

// The default last-used symbols: metronome mark, legato, acciaccatura,
// appoggiatura, crescendo, decrescendo.
constexpr int kDefaultLastUsedTools[] = {ID_TOOL_METRONOME_MARK, ID_TOOL_LEGATO,          ID_TOOL_ACCIACCATURA,
                                         ID_TOOL_APPOGGIATURA,   ID_TOOL_HAIRPIN_OPENING, ID_TOOL_HAIRPIN_CLOSING};

// The id is turned into an index without a check, so it must lie between kFirstPaletteTool and
// kLastPaletteTool. Callers test it with IsPaletteTool or loop within those bounds.
BYTE& Flags(int nID)
{
    return g_toolFlags[nID - kFirstPaletteTool];
}

bool IsSelected(int nID)
{
    return (Flags(nID) & TOOL_SELECTED) != 0;
}

bool AnySelected(int nFirst, int nLast)
{
    for (int nID = nFirst; nID <= nLast; ++nID) {
        if (IsSelected(nID))
            return true;
    }
    return false;
}

// Changes one flag and leaves the tool's other bits alone. The cast is there because ~ widens the
// byte to int.
void SetFlag(int nID, BYTE nFlag, bool bOn)
{
    if (bOn)
        Flags(nID) |= nFlag;
    else
        Flags(nID) &= BYTE(~nFlag);
}

bool IsDotTool(int nID)
{
    return nID == ID_TOOL_DOT || nID == ID_TOOL_DOUBLE_DOT;
}

// The notes and rests a dot goes with ("Note 2/1" and "Rest 2/1" not among them).
bool IsDottableTool(int nID)
{
    return (nID >= ID_TOOL_NOTE_WHOLE && nID <= ID_TOOL_NOTE_128TH)
        || (nID >= ID_TOOL_REST_WHOLE && nID <= ID_TOOL_REST_128TH);
}

// Writes the whole byte, so a selection made since is dropped together with the enabled state.
void ResetToolFlags()
{
    for (const ToolFlagRange& range : kInitialToolFlags) {
        for (int nID = range.nFirst; nID <= range.nLast; ++nID)
            Flags(nID) = range.nFlags;
    }
}

// The comma expression runs the reset once during static initialisation, so the flags are in place
// before the first tool is selected.
const bool s_bToolFlagsInitialised = (ResetToolFlags(), true);

// Stores the low 16 bits, low byte first: 300 (0x012C) becomes 2C 01. GetWord reads the same
// order.
void PutWord(std::vector<BYTE>& bytes, int nValue)
{
    bytes.push_back(BYTE(nValue & 0xFF));
    bytes.push_back(BYTE((nValue >> 8) & 0xFF));
}

// The result is 0 to 65535, never negative. The caller makes sure that nAt + 1 is still inside the
// vector.
int GetWord(const std::vector<BYTE>& bytes, std::size_t nAt)
{
    return int(bytes[nAt]) | (int(bytes[nAt + 1]) << 8);
}

// Can be null, and each caller tests for that before it reads or writes a property.
IPropertiesOwner* PaletteProperties()
{
    return GetAppPointerSlot();
}

// A symbol clicked in the last-used bar keeps its slot: moved to the front,
// it left the pointer, and the next click hit another symbol. The mark is
// set before the button takes the release, whose click chooses the tool,
// and cleared once that event is done; a release off the button clicks
// nothing and clears it as well.
class LastUsedSlotClickMark : public QObject {
public:
    // The slot button is the parent and deletes the filter with itself. The mark is a member of
    // the palette manager, which lives until the program ends.
    LastUsedSlotClickMark(QObject* pSlot, bool& bMark) : QObject(pSlot), m_bMark(bMark) {}

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonRelease) {
            m_bMark = true;
            // Queued, so it runs after control is back in the event loop. The button's click is
            // sent during the release itself and therefore still sees the mark set.
            QMetaObject::invokeMethod(this, [this] { m_bMark = false; }, Qt::QueuedConnection);
        }
        // The base class returns false, which lets the release go on to the button; otherwise
        // there would be no click.
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    bool& m_bMark;
};

} // namespace

// ---------------------------------------------------------------- LastUsedSymbols

void LastUsedSymbols::Add(const PaletteSymbol& symbol)
{
    // The tool alone identifies an entry: the same note with another beam or dot replaces the
    // older entry instead of standing beside it. The new symbol becomes the front. One insertion
    // adds at most one entry, so a single pop_back keeps the capacity.
    std::erase_if(m_symbols, [&](const PaletteSymbol& other) { return other.nTool == symbol.nTool; });
    m_symbols.insert(m_symbols.begin(), symbol);
    if (m_symbols.size() > m_nCapacity)
        m_symbols.pop_back();
}

// Reads eight bytes per symbol, in the order Save writes them. Data whose length is no multiple of
// eight leaves the list empty. Mode bits are not part of the data, so loaded symbols have the
// default ones.
void LastUsedSymbols::Load(const std::vector<BYTE>& saved)
{
    m_symbols.clear();
    if (saved.size() % 8 != 0)
        return;
    for (std::size_t nAt = 0; nAt < saved.size(); nAt += 8) {
        PaletteSymbol symbol;
        symbol.nTool = GetWord(saved, nAt);
        symbol.nBeam = GetWord(saved, nAt + 2);
        symbol.nDot = GetWord(saved, nAt + 4);
        symbol.nGrace = GetWord(saved, nAt + 6);
        Add(symbol);
    }
    // Add puts each symbol in front, so A, B, C read from the data stand as C, B, A. Turning the
    // list round brings the most recent one back to the front.
    std::reverse(m_symbols.begin(), m_symbols.end());
}

// Front first, four words per symbol. Load depends on this order and on the eight-byte size, so a
// change here makes saved lists unreadable.
std::vector<BYTE> LastUsedSymbols::Save() const
{
    std::vector<BYTE> bytes;
    for (const PaletteSymbol& symbol : m_symbols) {
        PutWord(bytes, symbol.nTool);
        PutWord(bytes, symbol.nBeam);
        PutWord(bytes, symbol.nDot);
        PutWord(bytes, symbol.nGrace);
    }
    return bytes;
}

// ---------------------------------------------------------------- CPaletteManager

CPaletteManager::CPaletteManager() = default;

CPaletteManager::~CPaletteManager() = default;

// Created at the first call and shared by the whole program. The custom dialogs use it too, to ask
// for the quiet mode.
CPaletteManager& GetPaletteManager()
{
    static CPaletteManager s_manager;
    return s_manager;
}

// Puts back the flags, mode, remembered symbols and custom values. The bars, the dialogs and the
// current cursor stay as they are, and the last-used list becomes empty rather than getting its
// default symbols.
void CPaletteManager::ResetForTesting()
{
    ResetToolFlags();
    m_nMode = PM_INSERT;
    m_nDurationTool = ID_TOOL_DEFAULT_DURATION;
    m_lastUsed = LastUsedSymbols();
    m_bLastUsedBarClick = false;
    m_savedSymbol = PaletteSymbol();
    m_shiftNudgeSymbol = PaletteSymbol();
    g_nCustomRestMeasures = 2;
    g_nCustomTimeNumerator = 4;
    g_nCustomTimeDenominator = 4;
    g_nCustomGroupDivisions = 3;
    g_nCustomGroupValue = 1;
}

// Clears the bits of dwMask, then sets dwBits. A bit in dwBits is set even when the mask does not
// contain it.
void CPaletteManager::SetModeFlags(DWORD dwMask, DWORD dwBits)
{
    m_nMode = dwBits | (m_nMode & ~dwMask);
}

// A note or rest can be selected together with a dot; the lowest id then wins. A beam or grace
// tool has no TOOL_MAIN and is passed over. 0 means that no main tool is chosen.
int CPaletteManager::GetSelectedTool() const
{
    for (int nID = kFirstPaletteTool; nID <= kLastPaletteTool; ++nID) {
        if ((Flags(nID) & (TOOL_MAIN | TOOL_SELECTED)) == (TOOL_MAIN | TOOL_SELECTED))
            return nID;
    }
    return 0;
}

int CPaletteManager::FindSelectedTool(int nFirst, int nLast) const
{
    // The range is cut to the palette's own ids, since Flags does not check its index. Whether the
    // tool is enabled plays no part.
    for (int nID = std::max(nFirst, kFirstPaletteTool); nID <= std::min(nLast, kLastPaletteTool); ++nID) {
        if (IsSelected(nID))
            return nID;
    }
    return 0;
}

// Each part is 0 when nothing of its group is selected. A beam or grace tool that is selected but
// disabled is still recorded.
PaletteSymbol CPaletteManager::GetCurrentSymbol() const
{
    PaletteSymbol symbol;
    symbol.nModeBits = int(m_nMode & PM_PALETTE_MASK);
    symbol.nTool = GetSelectedTool();
    symbol.nBeam = FindSelectedTool(ID_TOOL_RIGHT_BEAM, ID_TOOL_LEFT_BEAM);
    symbol.nDot = FindSelectedTool(ID_TOOL_DOT, ID_TOOL_DOUBLE_DOT);
    symbol.nGrace = FindSelectedTool(ID_TOOL_ACCIACCATURA, ID_TOOL_APPOGGIATURA);
    return symbol;
}

// Switches a tool on or off as a click does: selecting a selected tool turns it off. Code that
// wants a tool on therefore clears the selection first. Returns 1 when the tool was switched; an
// id outside the palette returns 0 and just renews the cursor.
int CPaletteManager::SelectTool(int nID)
{
    if (!IsPaletteTool(nID)) {
        UpdateCursor(FALSE, FALSE, FALSE);
        return 0;
    }
    // A selected accidental stays selected at a second click.
    if (nID == GetSelectedTool() && (nID == ID_TOOL_SHARP || nID == ID_TOOL_FLAT || nID == ID_TOOL_NATURAL))
        return 0;

    // Taken before the loop, which also clears the clicked tool's own flag. With the state read
    // afterwards, a second click could not turn the tool off.
    const BYTE nBefore = Flags(nID);
    const bool bWasSelected = (nBefore & TOOL_SELECTED) != 0;
    if ((nBefore & TOOL_MAIN) != 0) {
        // Main tools exclude each other, with the dot as the exception. With a dotted quarter
        // chosen, a click on the half note clears both quarter and dot, while a click on the dot
        // leaves the quarter selected.
        for (int nOther = kFirstPaletteTool; nOther <= kLastPaletteTool; ++nOther) {
            if ((Flags(nOther) & (TOOL_MAIN | TOOL_SELECTED)) != (TOOL_MAIN | TOOL_SELECTED))
                continue;
            // A dot stays with its note or rest clicked again, and a note or
            // rest stays when its dot is clicked.
            if (IsDotTool(nOther) && IsDottableTool(nID) && bWasSelected)
                continue;
            if (IsDottableTool(nOther) && IsDotTool(nID))
                continue;
            SetFlag(nOther, TOOL_SELECTED, false);
        }
    }
    // Uses the state from before the loop: a tool that was on goes off, one that was off goes on.
    SetFlag(nID, TOOL_SELECTED, !bWasSelected);

    // The beam and grace tools are radio groups.
    if ((nBefore & TOOL_MAIN) == 0 && !bWasSelected) {
        for (const auto& [nFirst, nLast] : {std::pair {ID_TOOL_RIGHT_BEAM, ID_TOOL_LEFT_BEAM},
                                            std::pair {ID_TOOL_ACCIACCATURA, ID_TOOL_APPOGGIATURA}}) {
            if (nID < nFirst || nID > nLast)
                continue;
            // Runs just when a beam or grace tool is being switched on. With the middle beam
            // chosen, the left beam replaces it; a click on the chosen beam turns it off and
            // leaves none.
            for (int nOther = nFirst; nOther <= nLast; ++nOther) {
                if (nOther != nID)
                    SetFlag(nOther, TOOL_SELECTED, false);
            }
        }
    }

    // Beams and grace notes go only with short notes; disabling does not deselect.
    const bool bShortNote = AnySelected(ID_TOOL_NOTE_8TH, ID_TOOL_NOTE_128TH);
    for (int nBeam = ID_TOOL_RIGHT_BEAM; nBeam <= ID_TOOL_LEFT_BEAM; ++nBeam)
        SetFlag(nBeam, TOOL_ENABLED, bShortNote);
    // Without a beam, grace notes go with the 8th to the 32nd; with a beam selected they go with
    // notes up to the 128th. A single 128th thus disables them until a beam is chosen.
    const bool bGraceAllowed = FindSelectedTool(ID_TOOL_RIGHT_BEAM, ID_TOOL_LEFT_BEAM) != 0
        ? bShortNote
        : AnySelected(ID_TOOL_NOTE_8TH, ID_TOOL_NOTE_32ND);
    for (int nGrace = ID_TOOL_ACCIACCATURA; nGrace <= ID_TOOL_APPOGGIATURA; ++nGrace)
        SetFlag(nGrace, TOOL_ENABLED, bGraceAllowed);

    // Comes after the last flag change, so the actions show the final state of the tools.
    GetCommandRegistry().UpdateAllActions();

    // The values in the dialog become the tool's values as soon as the tool is clicked. When a
    // symbol is put back in quiet mode, neither the values nor the visibility of the dialogs
    // changes.
    if ((m_nMode & PM_QUIET) == 0) {
        if (nID == ID_TOOL_MULTI_MEASURE_REST && m_pRestDlg != nullptr)
            g_nCustomRestMeasures = std::uint16_t(m_pRestDlg->m_nMeasures);
        if (nID == ID_TOOL_CUSTOM_TIME && m_pTimeSignatureDlg != nullptr) {
            g_nCustomTimeNumerator = std::uint16_t(m_pTimeSignatureDlg->m_nNumerator);
            g_nCustomTimeDenominator = std::uint16_t(m_pTimeSignatureDlg->m_nDenominator);
        }
        if (nID == ID_TOOL_CUSTOM_TUPLET && m_pRhythmicGroupDlg != nullptr) {
            g_nCustomGroupDivisions = std::uint16_t(m_pRhythmicGroupDlg->m_nDivisions);
            g_nCustomGroupValue = std::uint16_t(m_pRhythmicGroupDlg->m_nValue);
        }
        ShowCustomDialogs();
    }
    UpdateCursor(FALSE, FALSE, FALSE);
    // The breve counts as well. The tool is kept even if this click turned it off, so that
    // ReselectDurationTool can bring it back.
    if ((nID >= ID_TOOL_NOTE_BREVE && nID <= ID_TOOL_NOTE_128TH)
        || (nID >= ID_TOOL_REST_BREVE && nID <= ID_TOOL_REST_128TH))
        m_nDurationTool = nID;
    return 1;
}

// Makes each dialog's visibility match its tool, hiding the ones whose tool is off. A dialog that
// has no window yet is skipped.
void CPaletteManager::ShowCustomDialogs()
{
    const std::pair<CDialog*, int> dialogs[] = {
        {m_pRestDlg, ID_TOOL_MULTI_MEASURE_REST},
        {m_pTimeSignatureDlg, ID_TOOL_CUSTOM_TIME},
        {m_pRhythmicGroupDlg, ID_TOOL_CUSTOM_TUPLET}};
    for (const auto& [pDialog, nTool] : dialogs) {
        if (pDialog != nullptr && pDialog->GetSafeHwnd() != nullptr)
            pDialog->ShowWindow(IsSelected(nTool) ? kPaletteShowCommand : SW_HIDE);
    }
}

// SelectTool toggles, so the tool comes on if it is not selected at the time of the call.
void CPaletteManager::ReselectDurationTool()
{
    SelectTool(m_nDurationTool);
}

// Without bAll the beam and grace tools keep their selection. Just the flags change here: actions,
// dialogs and cursor follow with the next SelectTool.
void CPaletteManager::ClearToolSelection(BOOL bAll)
{
    for (int nID = kFirstPaletteTool; nID <= kLastPaletteTool; ++nID) {
        if (bAll || (Flags(nID) & TOOL_MAIN) != 0)
            SetFlag(nID, TOOL_SELECTED, false);
    }
}

// The rules are tried from top to bottom and the first match wins, so their order is their
// priority: busy, delete without a tool, zoom, paste and so on, with the tool's own cursor near
// the end. 0 means that no rule applied.
int CPaletteManager::ChooseCursorId(int nTool, BOOL bBusy, BOOL bBusyCursor, BOOL bGrabbing)
{
    if (bBusy)
        return bBusyCursor ? kBusyCursor : kArrowCursor;
    const DWORD nMode = m_nMode;
    if ((nMode & PM_DELETE) != 0 && nTool == 0)
        return 20602;
    if ((nMode & PM_ZOOM) != 0) {
        // The one rule that changes the mode. SetCurrentTool has cleared this bit before the call.
        m_nMode |= PM_DEFAULT_CURSOR;
        return 20603;
    }
    if ((nMode & (PM_PASTE | PM_PASTE_REPLACE)) != 0)
        return 165;
    if ((nMode & (PM_SELECT | PM_SELECT_VARIANT)) != 0)
        return 19353;
    if ((nMode & (PM_PROPERTIES | PM_VOICE)) != 0)
        return kArrowCursor;
    if ((nMode & PM_HAND) != 0)
        return bGrabbing ? 343 : 342;
    if ((nMode & PM_NUDGE) != 0)
        return 212;
    // The cursor id is the tool id plus offsets that add up. An eighth in delete mode with the
    // left beam gets 512 + 896 = 1408 on top of its own id.
    if (nTool != 0) {
        int nID = nTool;
        if ((nMode & PM_DELETE) != 0)
            nID += 512;
        if (nTool >= ID_TOOL_NOTE_HALF && nTool <= ID_TOOL_NOTE_128TH
            && (nMode & (PM_INSERT | PM_ALT_NOTE_CURSOR)) == (PM_INSERT | PM_ALT_NOTE_CURSOR))
            nID += 2048;
        if (nTool >= ID_TOOL_NOTE_8TH && nTool <= ID_TOOL_NOTE_128TH) {
            const std::pair<int, int> beams[]
                = {{ID_TOOL_RIGHT_BEAM, 768}, {ID_TOOL_MIDDLE_BEAM, 832}, {ID_TOOL_LEFT_BEAM, 896}};
            for (const auto& [nBeam, nOffset] : beams) {
                // Both flags are needed, because a beam stays selected when it is disabled. The
                // first match ends the search, so one beam offset at most is added.
                if ((Flags(nBeam) & (TOOL_SELECTED | TOOL_ENABLED)) == (TOOL_SELECTED | TOOL_ENABLED)) {
                    nID += nOffset;
                    break;
                }
            }
        }
        return nID;
    }
    if ((nMode & PM_HIDDEN_SYMBOLS) != 0)
        return 20607;
    return 0;
}

// Works out the cursor for the tool and the mode and stores its id and handle. PM_DEFAULT_CURSOR
// is cleared first, so that it describes this choice and not the one before.
void CPaletteManager::SetCurrentTool(int nTool, BOOL bBusy, BOOL bBusyCursor, BOOL bGrabbing)
{
    m_nCursorTool = nTool;
    m_nMode &= ~PM_DEFAULT_CURSOR;
    int nID = ChooseCursorId(nTool, bBusy, bBusyCursor, bGrabbing);
    CCursor* pCursor = nID != 0 ? LoadCursorById(UINT(nID)) : nullptr;
    // In the busy state there is no fallback: the id stays as chosen and the handle may be null.
    if (pCursor == nullptr && !bBusy) {
        // No rule, or no cursor picture for the id: the arrow.
        nID = kArrowCursor;
        pCursor = LoadCursorById(UINT(kArrowCursor));
        m_nMode |= PM_DEFAULT_CURSOR;
    }
    m_nCursorId = nID;
    m_hCursor = pCursor;
}

void CPaletteManager::UpdateCursor(BOOL bBusy, BOOL bBusyCursor, BOOL bGrabbing)
{
    SetCurrentTool(GetSelectedTool(), bBusy, bBusyCursor, bGrabbing);
}

// ---------------------------------------------------------------- last-used symbols

void CPaletteManager::RememberCurrentSymbol()
{
    // Without a main tool there is no symbol to remember, and the list stays as it is.
    if (GetSelectedTool() == 0)
        return;
    m_lastUsed.Add(GetCurrentSymbol());
    TagLastUsedMode();
}

void CPaletteManager::RememberChosenSymbol()
{
    // The event filter on the slots sets this mark. Both the reordering and the redrawing are
    // skipped, so the slots stay where they are under the pointer.
    if (m_bLastUsedBarClick)
        return;
    RememberCurrentSymbol();
    RefreshLastUsedBar(FALSE);
}

void CPaletteManager::TagLastUsedMode()
{
    // Updates the most recent symbol with the present palette mode, so a later restore brings back
    // this mode and not the one it was added with.
    if (!m_lastUsed.Symbols().empty())
        m_lastUsed.Symbols().front().nModeBits = int(m_nMode & PM_PALETTE_MASK);
}

void CPaletteManager::RestoreModeFromLastUsed()
{
    // Replaces just the palette part of the mode. With an empty list the mode does not change.
    if (!m_lastUsed.Symbols().empty())
        m_nMode = (m_nMode & kModeKeptByModeCommands) | DWORD(m_lastUsed.Symbols().front().nModeBits);
}

// Expects a cleared selection, as selecting a tool that is already on would turn it off.
void CPaletteManager::ApplySymbol(const PaletteSymbol& symbol)
{
    SelectTool(symbol.nTool);
    if (symbol.nBeam != 0)
        SelectTool(symbol.nBeam);
    // A dot chosen alone is both nTool and nDot. The first call has then already selected it, and
    // a second one would switch it off again.
    if (symbol.nDot != 0 && FindSelectedTool(ID_TOOL_DOT, ID_TOOL_DOUBLE_DOT) == 0)
        SelectTool(symbol.nDot);
    m_nMode = (m_nMode & kModeKeptByModeCommands) | DWORD(symbol.nModeBits);
}

// Brings back the front symbol of the list and its mode. An empty list leaves no tool selected.
void CPaletteManager::ReapplyLastUsed()
{
    const std::vector<PaletteSymbol>& symbols = m_lastUsed.Symbols();
    // Set before the tools, because SelectTool picks the cursor from the mode in force at that
    // moment.
    if (!symbols.empty())
        m_nMode = (m_nMode & kModeKeptByModeCommands) | DWORD(symbols.front().nModeBits);
    m_nMode |= PM_QUIET;
    // Clears the beams and grace tools too. The SelectTool calls below toggle, so they need to
    // start from nothing selected.
    ClearToolSelection(TRUE);
    if (!symbols.empty()) {
        const PaletteSymbol first = symbols.front();
        SelectTool(first.nTool);
        if (first.nBeam != 0)
            SelectTool(first.nBeam);
        if (first.nDot != 0 && FindSelectedTool(ID_TOOL_DOT, ID_TOOL_DOUBLE_DOT) == 0)
            SelectTool(first.nDot);
        m_nMode = DWORD(first.nModeBits) | (m_nMode & kModeKeptByModeCommands);
    }
    m_nMode &= ~PM_QUIET;
}

// Held apart from the last-used list, so symbols remembered in between do not change what
// RestoreSavedSymbol brings back.
void CPaletteManager::SaveCurrentSymbol()
{
    m_savedSymbol = GetCurrentSymbol();
}

void CPaletteManager::RestoreSavedSymbol()
{
    ApplySymbol(m_savedSymbol);
}

void CPaletteManager::BeginShiftNudge()
{
    // The symbol is recorded twice before anything is cleared, since both copies read the flags
    // and the mode that the next two steps replace.
    RememberCurrentSymbol();
    m_shiftNudgeSymbol = GetCurrentSymbol();
    ClearToolSelection(TRUE);
    SetModeFlags(PM_PALETTE_MASK, PM_NUDGE | PM_SHIFT_NUDGE);
}

void CPaletteManager::RestoreShiftNudge()
{
    // Does nothing unless a Shift nudge is on, and the flag is cleared at the end, so a second
    // call has no effect.
    if ((m_nMode & PM_SHIFT_NUDGE) == 0)
        return;
    // The symbol of the press, not the last-used one: a press without a tool
    // (Properties, Select) left nothing in the last-used list to come back to.
    m_nMode |= PM_QUIET;
    ClearToolSelection(TRUE);
    ApplySymbol(m_shiftNudgeSymbol);
    m_nMode &= ~(PM_QUIET | PM_SHIFT_NUDGE);
}

BOOL CPaletteManager::EndShiftNudge()
{
    // Asks the system for the keys held now rather than at the last event. If one Shift key goes
    // up while the other is still down, the nudge goes on.
    if ((m_nMode & PM_SHIFT_NUDGE) != 0 && !QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier))
        RestoreShiftNudge();
    // TRUE while nudging continues, through Shift or through Caps Lock.
    return (m_nMode & PM_SHIFT_NUDGE) != 0 || IsCapsLockOn();
}

// Saves the list or replaces it with the stored one. Without a property owner nothing happens in
// either direction.
void CPaletteManager::PersistLastUsed(BOOL bSave)
{
    IPropertiesOwner* pProperties = PaletteProperties();
    if (pProperties == nullptr)
        return;
    if (bSave)
        pProperties->SetBinary(PROP_LAST_USED_SYMBOLS, m_lastUsed.Save());
    else
        m_lastUsed.Load(pProperties->GetBinary(PROP_LAST_USED_SYMBOLS));
}

void CPaletteManager::DeclareLastUsedProperty(IPropertiesOwner& owner)
{
    LastUsedSymbols defaults;
    // Goes through the table backwards because Add puts each symbol in front. The metronome mark
    // is added last and ends up first, as in the table.
    for (auto it = std::rbegin(kDefaultLastUsedTools); it != std::rend(kDefaultLastUsedTools); ++it) {
        PaletteSymbol symbol;
        symbol.nTool = *it;
        defaults.Add(symbol);
    }
    owner.RegisterBinary(PROP_LAST_USED_SYMBOLS, TRUE, defaults.Save());
}

// ---------------------------------------------------------------- bars

BOOL CPaletteManager::CreatePaletteBars(IMainWindow* pMainFrame)
{
    // The window is the Qt parent of the bars and deletes them.
    QMainWindow* pWindow = pMainFrame->GetMainWidget();
    CWnd* pParent = pMainFrame->GetFrameWnd();
    for (CPaletteBar*& pBar : m_bars)
        pBar = new CPaletteBar(pWindow);
    pWindow->addToolBar(Qt::LeftToolBarArea, m_bars[0]);
    pWindow->addToolBar(Qt::LeftToolBarArea, m_bars[2]);
    // The break starts a new column: the rests and the last-used bar share the first one, the
    // notes get the second.
    pWindow->addToolBarBreak(Qt::LeftToolBarArea);
    pWindow->addToolBar(Qt::LeftToolBarArea, m_bars[1]);

    std::vector<int> rests;
    for (int nID = ID_TOOL_REST_BREVE; nID <= ID_TOOL_MULTI_MEASURE_REST; ++nID)
        rests.push_back(nID);
    rests.push_back(ID_SYMBOL_SELECTION);
    AddToolButtons(m_bars[0], rests, kPaletteButtonSize);

    std::vector<int> notes;
    for (int nID = ID_TOOL_NOTE_BREVE; nID <= ID_TOOL_NOTE_128TH; ++nID)
        notes.push_back(nID);
    for (int nID : {ID_TOOL_DOT, ID_TOOL_SHARP, ID_TOOL_FLAT, ID_TOOL_NATURAL, ID_TOOL_CLUSTER, ID_TOOL_MULTIPLE_TIE,
                    ID_TOOL_RIGHT_BEAM, ID_TOOL_ACCIACCATURA, ID_TOOL_TRIPLET, ID_SYMBOL_SELECTION})
        notes.push_back(nID);
    AddToolButtons(m_bars[1], notes, kPaletteButtonSize);
    SetToolButtonMenu(m_bars[1], ID_TOOL_RIGHT_BEAM, {ID_TOOL_RIGHT_BEAM, ID_TOOL_MIDDLE_BEAM, ID_TOOL_LEFT_BEAM});
    SetToolButtonMenu(m_bars[1], ID_TOOL_ACCIACCATURA, {ID_TOOL_ACCIACCATURA, ID_TOOL_APPOGGIATURA});

    // The spacer is the bar's action 0 and the next button is action 1, so the slots begin at 2.
    // Another widget before them would require a change to kFirstLastUsedSlot.
    auto* pSpacer = new QWidget(m_bars[2]);
    pSpacer->setFixedHeight(kPaletteButtonSize.cy / 2);
    m_bars[2]->addWidget(pSpacer);
    AddToolButton(m_bars[2], ID_LAST_USED_SYMBOLS, kPaletteButtonSize);
    for (int i = 0; i < kLastUsedSlotCount; ++i) {
        // The slots start without a command; RefreshLastUsedBar gives them theirs.
        CQVToolBtn* pSlot = AddToolButton(m_bars[2], -1, kPaletteButtonSize);
        pSlot->installEventFilter(new LastUsedSlotClickMark(pSlot, m_bLastUsedBarClick));
    }

    // A click on the tool already chosen on a bar shows the whole selection
    // of symbols, unless the user turned that off. The click that chooses a
    // tool only chooses it: the selection came up over the staff at every
    // choice, and the next click on the staff landed on it.
    for (CPaletteBar* pBar : {m_bars[1], m_bars[0], m_bars[2]}) {
        for (auto* pButton : pBar->findChildren<CQVToolBtn*>(QString(), Qt::FindDirectChildrenOnly)) {
            // These two buttons are no tools. The empty slots do get the handlers, since they
            // receive a tool later; that is why the command is read at each press.
            if (pButton->GetCommandId() == ID_SYMBOL_SELECTION || pButton->GetCommandId() == ID_LAST_USED_SYMBOLS)
                continue;
            // One flag per button, owned by both handlers. The state has to be noted at the press,
            // because the click itself changes the selection.
            auto pChosenBefore = std::make_shared<bool>(false);
            QObject::connect(pButton, &QAbstractButton::pressed, pButton, [pButton, pChosenBefore] {
                const int nTool = pButton->GetCommandId();
                *pChosenBefore = nTool > 0 && (GetToolFlags(nTool) & TOOL_SELECTED) != 0;
            });
            QObject::connect(pButton, &QAbstractButton::clicked, pButton, [pMainFrame, pChosenBefore] {
                // The switch is a User Interface preference: the local set holds it.
                IPropertiesOwner* pProperties = PaletteProperties();
                if (*pChosenBefore && pProperties != nullptr
                    && !pProperties->GetLocalBool(PROP_NO_SELECTOR_ON_TOOL_CLICK))
                    pMainFrame->ShowPaletteSelector(TRUE);
            });
        }
    }

    m_pRestDlg = new CPalCustomRestDlg(pParent);
    m_pTimeSignatureDlg = new CPalCustomTimeSignatureDlg(pParent);
    m_pRhythmicGroupDlg = new CPalCustomRhytmicGroupDlg(pParent);
    // The members are set before Create, whose OnInitDialog copies them into the boxes. The rest
    // dialog is not filled here, as it fetches its count itself.
    if ((m_nMode & PM_QUIET) == 0) {
        m_pRhythmicGroupDlg->m_nDivisions = g_nCustomGroupDivisions;
        m_pRhythmicGroupDlg->m_nValue = g_nCustomGroupValue;
        m_pTimeSignatureDlg->m_nNumerator = g_nCustomTimeNumerator;
        m_pTimeSignatureDlg->m_nDenominator = g_nCustomTimeDenominator;
    }
    m_pRestDlg->Create(CPalCustomRestDlg::IDD, pParent);
    m_pTimeSignatureDlg->Create(CPalCustomTimeSignatureDlg::IDD, pParent);
    m_pRhythmicGroupDlg->Create(CPalCustomRhytmicGroupDlg::IDD, pParent);
    return TRUE;
}

void CPaletteManager::RefreshLastUsedBar(BOOL bForce)
{
    IPropertiesOwner* pProperties = PaletteProperties();
    // Without a property owner the bar counts as shown. bForce fills it even when it is switched
    // off.
    const bool bShown = pProperties == nullptr || pProperties->GetBool(PROP_SHOW_LAST_USED_BAR);
    if (!bShown && !bForce)
        return;
    CPaletteBar* pBar = m_bars[2];
    if (pBar == nullptr)
        return;
    // A tool shared by several symbols, such as the same beam, gets one slot, at its first
    // appearance.
    std::vector<int> placed;
    int nSlot = kFirstLastUsedSlot;
    const int nEnd = kFirstLastUsedSlot + kLastUsedSlotCount;
    for (const PaletteSymbol& symbol : m_lastUsed.Symbols()) {
        // One symbol can take up to four slots: a dotted eighth with a beam fills three, and the
        // next symbol goes on from there. Slots 2 to 7 are available, and filling ends at 8.
        for (int nID : {symbol.nTool, symbol.nBeam, symbol.nDot, symbol.nGrace}) {
            if (nSlot >= nEnd)
                return;
            if (nID == 0 || std::find(placed.begin(), placed.end(), nID) != placed.end())
                continue;
            placed.push_back(nID);
            if (CQVToolBtn* pButton = GetToolButton(pBar, nSlot))
                pButton->SetCommand(nID);
            // Reached just for a placed tool, so zero parts and repeats leave no gaps. Slots
            // beyond the last symbol keep the command they had.
            ++nSlot;
        }
    }
}

} // namespace qv
