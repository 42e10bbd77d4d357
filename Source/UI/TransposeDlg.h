// The "Transpose" dialog: what changes (clef, key or pitch), by how much and
// how, and over which measures, staves and voices; with a thumbnail of the
// clef and key signature chosen. The dialog changes nothing in the score:
// TransposeScore runs the transposition engine with its answers as one
// undo step "Transpose". GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CTransposeDlg;
}

namespace qv {

class CDocument;
class CMeasure;
class CScrollBar;
class CScoreSelection;
class CTransposeDlg;
class ScoreContext;

// The small staff with a clef and a key signature.
class CThumbKey : public CStatic {
public:
    void OnDraw(CDC* pDC) override;

    int m_nMode = 1;  // 0 clef, 1 key, 2 pitch
    int m_nClef = 1;  // clef type
    int m_nKey = 0;   // fifths
};

// The dialog's last choices, kept in the application properties 784 to 789.
struct TransposeSettings {
    int nMode = 1;
    int nDirection = 2;
    int nSemitones = 0;
    BOOL bEnharmonic = FALSE;
    int nOctaves = 0;
    BOOL bAdjustStems = FALSE;
    BOOL bTransposeSymbols = TRUE;
    BOOL bAskForChord = FALSE;
    BOOL bMoveRests = FALSE;
    int nStrategy = 1;

    void Load();
    void Save() const;
    void ApplyTo(CTransposeDlg* pDialog) const;
    void ReadFrom(CTransposeDlg* pDialog);
};

class CTransposeDlg : public CDialog, public CTransposeDlgIds {
    Q_OBJECT
public:
    CTransposeDlg(ScoreContext* pContext, CScoreSelection* pSelection, BOOL bSelection, CWnd* pParentWnd = nullptr);
    ~CTransposeDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The clef and key of the starting measure: the selection's first
    // measure, else the given one, else the current part's first.
    void InitFromMeasure(CMeasure* pMeasure);
    // The live controls while the window exists (stored as they are read),
    // the stored values afterwards.
    int GetClef();
    int GetKey();
    int GetMode();
    int GetDirection();
    void SetClef(int nType);
    void SetKey(int nKey);
    void SetDirection(int nDirection);

    virtual void OnChangeType();
    virtual void OnRangeClicked(int nMode);
    virtual void OnPartChanged();
    virtual void OnDirectionChanged();
    virtual void OnTransposeSymbolsChanged();
    // Scroll codes: 0, 2 up; 1, 3 down; 5 thumb track.
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void UpdateControls();

    // The major and minor names of a key, "C#" and "A#" for 7, "D#" and
    // "B#" for 9, "Fb" and "Db" for -8 (double accidentals as "##", "bb").
    static CString MajorKeyName(int nKey);
    static CString MinorKeyName(int nKey);
    // The scroll bar's keys: the keys of up to seven accidentals and beyond,
    // so that an interval such as the augmented fourth up from three sharps
    // (nine sharps) can be chosen; those are written as their enharmonic key.
    static constexpr int kMaxKeyFifths = 14;

    Ui::CTransposeDlg* Form() const;

    ScoreContext* m_pContext = nullptr;
    CScoreSelection* m_pSelection = nullptr;
    int m_nRangeMode = 0;
    int m_nFromMeasure = 1;
    int m_nThroughMeasure = 1;
    int m_nFirstMeasure = 1;
    int m_nLastMeasure = 1;
    int m_nSemitones = 0;
    int m_bEnharmonic = 0;
    int m_nOctaves = 0;
    int m_bAdjustStems = 1;
    int m_bTransposeSymbols = 1;
    int m_bMoveRests = 0;
    int m_bAskForChord = 0;
    int m_nStrategy = 1;
    int m_nPartIndex = 0;
    int m_nVoiceIndex = 0;
    int m_nMode = 1;
    int m_nDirection = 1;
    int m_nKey = 0;
    int m_nClef = 1;
    int m_nStartingClef = 1;
    int m_nStartingKey = 0;
    int m_nSavedKey = 0;
    int m_nSavedClef = 1;
    int m_nSavedPartKey = 0;
    int m_nSavedPartClef = 0;

protected:
    void SetupScrollForMode();
    // What the scroll bar shows: TRANSPOSE_MODE_CLEF (its positions are
    // clefs) or TRANSPOSE_MODE_KEY (keys, sharps at the top); -1 before the
    // first setup. Pitch mode leaves it as it was.
    int m_nBarMode = -1;
    void RefreshKeyNames();
    void ShowPage(int nPage);
    bool IsWindowUp() const;

    CThumbKey m_thumb;
    bool m_bHasSelection = false;
};

// The score view's Transpose command on the editing context: the dialog,
// then on OK the engine over the chosen range as one step "Transpose"
// (message 24744 when it failed); the selection is cleared afterwards
// either way. The dialog's result.
int TransposeScore(ScoreContext* pContext, CDocument* pDocument);

} // namespace qv
