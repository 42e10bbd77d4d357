// The palette manager: the one process-wide record of what the user has
// chosen for note input. It keeps the mode word (insert, delete, select,
// nudge, properties, hand, zoom, paste and the view toggles), which palette
// tools are selected and enabled (the tool flag table, read directly by the
// editing code), the cursor that goes with them, the values of the three
// custom tools and the six last-used symbols. It holds no document data and
// outlives every document; only the last-used list is saved. It also builds
// the main window's three palette bars. GUI thread only.
#pragma once

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Pagging/ToolPalette.h"

#include <array>
#include <cstdint>
#include <vector>

class QMainWindow;

namespace qv {

class CCursor;
class IMainWindow;
class CPaletteBar;
class CPalCustomRestDlg;
class CPalCustomRhytmicGroupDlg;
class CPalCustomTimeSignatureDlg;
class IPropertiesOwner;

// One symbol as the user chose it.
struct PaletteSymbol {
    int nModeBits = 0; // the mode word within PM_PALETTE_MASK
    int nTool = 0;     // the main tool, 0 for none
    int nBeam = 0;     // ID_TOOL_RIGHT_BEAM-ID_TOOL_LEFT_BEAM or 0
    int nDot = 0;      // ID_TOOL_DOT-ID_TOOL_DOUBLE_DOT or 0
    int nGrace = 0;    // ID_TOOL_ACCIACCATURA-ID_TOOL_APPOGGIATURA or 0
};

// The last-used symbols, most recent first, unique by main tool.
class LastUsedSymbols {
public:
    explicit LastUsedSymbols(std::size_t nCapacity = 6) : m_nCapacity(nCapacity) {}

    // Puts the symbol first, dropping another of the same main tool and,
    // beyond the capacity, the oldest.
    void Add(const PaletteSymbol& symbol);
    // Reads the saved form: 8 bytes a symbol (main tool, beam, dot and grace
    // as 16-bit little-endian values); a length that is no multiple of 8
    // leaves the list empty.
    void Load(const std::vector<BYTE>& saved);
    std::vector<BYTE> Save() const;

    const std::vector<PaletteSymbol>& Symbols() const { return m_symbols; }
    std::vector<PaletteSymbol>& Symbols() { return m_symbols; }
    std::size_t Capacity() const { return m_nCapacity; }

private:
    std::vector<PaletteSymbol> m_symbols;
    std::size_t m_nCapacity;
};

class CPaletteManager : public IToolPalette {
public:
    CPaletteManager();
    CPaletteManager(const CPaletteManager&) = delete;
    CPaletteManager& operator=(const CPaletteManager&) = delete;
    ~CPaletteManager();

    // mode = bits | (mode & ~mask); nothing else.
    void SetModeFlags(DWORD dwMask, DWORD dwBits) override;
    DWORD GetMode() const override { return m_nMode; }

    // The lowest selected main tool, 0 for none.
    int GetSelectedTool() const override;
    // The lowest selected tool of the range (main or not), 0 for none.
    int FindSelectedTool(int nFirst, int nLast) const override;
    PaletteSymbol GetCurrentSymbol() const;

    // The palette click: 1 when carried out, 0 for an id that is no tool and
    // for a second click on the selected sharp, flat or natural.
    int SelectTool(int nID) override;
    void ReselectDurationTool();
    // Clears the selection of every main tool, or of every tool.
    void ClearToolSelection(BOOL bAll) override;

    // Chooses the cursor for a tool (0 none) and the editing state.
    void SetCurrentTool(int nTool, BOOL bBusy, BOOL bBusyCursor, BOOL bGrabbing);
    void UpdateCursor(BOOL bBusy, BOOL bBusyCursor, BOOL bGrabbing) override;
    // The cursor id the rules give for the tool and state (0 when none
    // applies); sets PM_DEFAULT_CURSOR for the zoom cursor.
    int ChooseCursorId(int nTool, BOOL bBusy, BOOL bBusyCursor, BOOL bGrabbing);
    CCursor* GetCursor() const { return m_hCursor; }
    int GetCursorId() const { return m_nCursorId; }
    int GetCursorTool() const { return m_nCursorTool; }

    // The last-used list.
    void RememberCurrentSymbol();
    // A tool chosen anywhere but in the last-used bar enters the list at its
    // front and the bar follows; one clicked in the bar is only selected, and
    // the bar holds still under the pointer.
    void RememberChosenSymbol();
    void TagLastUsedMode();
    void RestoreModeFromLastUsed();
    void ApplySymbol(const PaletteSymbol& symbol);
    void ReapplyLastUsed();
    void SaveCurrentSymbol();
    void RestoreSavedSymbol();
    // The temporary nudge of a held Shift: the current symbol is remembered
    // (also first in the last-used list), every tool put down, and the mode
    // becomes Nudge with PM_SHIFT_NUDGE.
    void BeginShiftNudge();
    // Takes the temporary nudge back: the tools and the mode word from before
    // it, also when no tool was chosen then (Properties, Select).
    void RestoreShiftNudge();
    // Ends the temporary nudge of a held Shift once Shift is up; TRUE while
    // it goes on or Caps Lock is on.
    BOOL EndShiftNudge();
    // FALSE loads the list from the application's property 8349, TRUE saves it there.
    void PersistLastUsed(BOOL bSave);
    LastUsedSymbols& GetLastUsed() { return m_lastUsed; }
    int GetDurationTool() const { return m_nDurationTool; }

    // Declares property 8349 with the default list.
    static void DeclareLastUsedProperty(IPropertiesOwner& owner);

    // The bars: built on the main window in its left tool-bar area; the
    // last-used bar's slots follow the list.
    BOOL CreatePaletteBars(IMainWindow* pMainFrame);
    void RefreshLastUsedBar(BOOL bForce);
    CPaletteBar* GetBar(int nIndex) const { return nIndex >= 0 && nIndex < 3 ? m_bars[size_t(nIndex)] : nullptr; }
    CPalCustomRestDlg* GetRestDialog() const { return m_pRestDlg; }
    CPalCustomTimeSignatureDlg* GetTimeSignatureDialog() const { return m_pTimeSignatureDlg; }
    CPalCustomRhytmicGroupDlg* GetRhythmicGroupDialog() const { return m_pRhythmicGroupDlg; }

    // Back to the state of a new program: nothing selected, mode 0x10, the
    // custom values and the last-used list as at start. For tests.
    void ResetForTesting();

private:
    // Shows each custom dialog exactly while its tool is selected.
    void ShowCustomDialogs();

    DWORD m_nMode = PM_INSERT;
    CCursor* m_hCursor = nullptr;
    int m_nCursorId = 0;
    int m_nCursorTool = 0;
    CPalCustomRestDlg* m_pRestDlg = nullptr;
    CPalCustomTimeSignatureDlg* m_pTimeSignatureDlg = nullptr;
    CPalCustomRhytmicGroupDlg* m_pRhythmicGroupDlg = nullptr;
    LastUsedSymbols m_lastUsed;
    bool m_bLastUsedBarClick = false; // while a release on a last-used slot is handled
    int m_nDurationTool = ID_TOOL_DEFAULT_DURATION;
    PaletteSymbol m_savedSymbol;
    PaletteSymbol m_shiftNudgeSymbol;
    std::array<CPaletteBar*, 3> m_bars{};
};

// The one manager, built on first use.
CPaletteManager& GetPaletteManager();

} // namespace qv
