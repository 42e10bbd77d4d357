// The fields of the score commands' dialogs (IScoreEditPrompts): what the
// editing code sets before it asks and reads back after OK. A dialog that
// holds its fields as a base has its defaults here.
#pragma once

#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/DrumData.h"
#include "Score/DrumPatternList.h"
#include "Score/DrumSetMap.h"
#include "Score/NewScore.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/StaffSetup.h"

#include <vector>

namespace qv {

class CPart;

struct AddEmptyPagesFields {
    static constexpr int kMaxSystems = 100;
    static constexpr int kMaxMeasures = 10;

    int m_nSystems = 3;
    int m_nMeasures = 3;
};

struct DrumSetFields {
    // In and out: the staff's map (the default map until the caller sets it).
    CDrumSetMap m_resultMap;
    // In: the staff type's line count.
    int m_nLineCount = 1;
};

struct FirstPageFields {
    CString m_strTitle;
    CString m_strComposer;
    CString m_strPartName;
    int m_bTitle = FALSE;
    int m_bComposer = FALSE;
    int m_bPartName = TRUE;
    LOGFONT m_titleFont{};
    LOGFONT m_composerFont{};
    COLORREF m_titleColor = 0;
    COLORREF m_composerColor = 0;
};

// Target kinds: indexes into the ranges and values of the Go To dialog.
enum GoToKind : int {
    kGoToScorePart = 0,
    kGoToPage = 1,
    kGoToMeasure = 2,
};

struct GotoFields {
    int m_nMax[3] = {1, 1, 1};
    int m_nMin[3] = {1, 1, 1};
    int m_nValue[3] = {1, 1, 1};
    // On entry 0 disables "Open target in new view"; after OK its state.
    int m_nNewView = 1;
    // After OK: the kind the number is of.
    int m_nChosenKind = kGoToMeasure;
};

// The new part's settings, filled by its dialog.
struct NewPartFields {
    CNewScoreInfo m_settings;
    StaffSetup m_system;
    CPageTemplate m_pageTemplate;
    CPageTemplates m_pageTemplates;
};

struct PageSetupFields {
    // Results besides OK and Cancel.
    static constexpr int kResultApply = 20900;
    static constexpr int kResultFitToPage = 10;

    CPageTemplates m_pageSetup;
    int m_nPartCount = 1;
    // After OK: the setup goes to every part.
    BOOL m_bAllParts = FALSE;
};

// The score's drum patterns: the list in and out, the part the drum track
// goes to and, for the two results of their own, the style to edit.
struct SelectDrumPatternFields {
    // The style is edited, or a new pattern written, in a document of its own.
    static constexpr int kResultModify = 2125;
    static constexpr int kResultNewPattern = 2126;

    CDrumPatternList m_list;
    CPart* m_pPart = nullptr;
    CDrumData m_editedStyle;
};

struct StaffPropFields {
    // The dialog's answer that opens the line and staff spacing dialog.
    static constexpr int kResultOpenSpacing = 2014;

    enum StaffKind { KIND_MELODY = 0, KIND_PERCUSSION = 1, KIND_TABLATURE = 2 };
    enum Scope { SCOPE_ALL_PARTS = 0, SCOPE_PART = 1, SCOPE_SYSTEM_ON = 2, SCOPE_LINE = 3 };
    // A row of the staff-type list; a line count of -1 comes from the
    // custom tuning.
    struct StaffType {
        int nLines;
        int nTopLine;
        int nHiddenLines;
        int nKind;
    };
    static constexpr int kStaffTypeCount = 10;
    static constexpr int kCustomTablature = 4;
    static const StaffType kStaffTypes[kStaffTypeCount];

    // The first row with all four values makes the staff type; false and
    // no change when none has them.
    bool SelectStaffType(int nLines, int nTopLine, int nHiddenLines, int nKind);
    const StaffType& GetStaffType() const;

    CString m_strPartName;
    int m_bVisibility = FALSE;
    int m_bShowStaff = TRUE;
    int m_bApplyType = FALSE;
    int m_nStaffType = 0;
    int m_bConvertFingerings = TRUE;
    int m_bLineSpacing = FALSE;
    int m_bSetMeasures = FALSE;
    int m_nMeasures = 0;
    int m_nApplyTo = SCOPE_PART;
    // A printed line of the staff was hit: its line distance can be copied.
    bool m_bLineKnown = false;
    // The string count and open-string pitches of a custom tablature,
    // string 1 (the highest) first; no strings until the user sets them
    // (the tuning dialog then starts from a guitar's standard tuning).
    int m_nCustomStrings = 0;
    std::vector<int> m_customTuning;
    CDrumSetMap m_drumSet;
    bool m_bDrumSetChanged = false;
};

struct UnifyScoreFields {
    enum KeyBasis { KEYS_FROM_TOPMOST_STAFF = 0, KEYS_FROM_FIRST_MEASURE = 1 };
    enum SpacingBasis { SPACING_FROM_ACTIVE_SYSTEM = 0, SPACING_FROM_FIRST_SYSTEM = 1 };

    int m_bUnifyKeys = TRUE;
    int m_bUnifyTimes = FALSE;
    int m_bUnifyClefs = FALSE;
    int m_bUnifySpacing = FALSE;
    int m_nKeyBasis = KEYS_FROM_FIRST_MEASURE;
    int m_nSpacingBasis = SPACING_FROM_ACTIVE_SYSTEM;
    int m_bParseChanges = FALSE;
    // Not exchanged: the box stores its state here as it is clicked.
    int m_bDoNotLaunch = FALSE;
};

} // namespace qv
