// "Paste Special": how the MIDI clipboard goes into a MIDI part: onto a new
// track or into the tracks there, adding to, replacing or moving what they
// hold; from which track on (or all into one); how many times in a row; from
// which time. The repetitions and the time are typed (a text that is no
// count of at least 1, or no time, is taken back with a beep) or stepped
// with the arrows beside them; the time snaps to the opening view's grid,
// or to the proposed time where that is nearer, when the edit is left.
// The dialog changes nothing itself: after OK the caller reads the choice.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/MidiCheckedEdit.h"

namespace Ui {
class CMidiPasteDialog;
}

namespace qv {

class CMidiPart;
class CMidiTrack;
class CMidiView;

class CMidiPasteDialog : public CDialog, public CMidiPasteDialogIds {
    Q_OBJECT
public:
    // The arrows' bounds of the repetitions.
    static constexpr UINT kMaxRepetitions = 100;

    // Paste choices (the radio group's index).
    static constexpr int kPasteNewTrack = 0;
    static constexpr int kPasteAdd = 1;
    static constexpr int kPasteReplace = 2;
    static constexpr int kPasteMove = 3;

    CMidiPasteDialog(CMidiPart* pPart, CWnd* pParentView);
    ~CMidiPasteDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

    void OnTrackMode(int nID);
    void OnRepetitionsSetFocus();
    void OnRepetitionsUpdate();
    void OnStartTimeSetFocus();
    void OnStartTimeUpdate();
    void OnStartTimeKillFocus();

    // The clipboard's paste mode of the choice (MIDI_PASTE_*), and whether
    // the choice pastes onto new tracks.
    int GetMergeKind() const;
    bool IsNewTrackChoice() const { return m_nPasteMode == kPasteNewTrack; }

    CScrollBar m_scrollStartTime;
    CScrollBar m_scrollRepetitions;
    CEdit m_editStartTime;
    CEdit m_editRepetitions;
    CComboBox m_comboTrack;
    CString m_strStartTime;
    UINT m_nRepetitions = 1;
    int m_nStartTime = 0;
    // The time the caller proposes: the start time begins here and snapping
    // prefers it.
    int m_nAnchorTime = 0;
    int m_nPasteMode = kPasteAdd;
    // 0 "Start from track:", 1 "All to track:".
    int m_nTrackMode = 0;
    BOOL m_bTrackChoice = TRUE;
    CMidiTrack* m_pTrack = nullptr;
    CMidiPart* m_pPart;

private:
    CMidiView* GetParentMidiView() const;
    // The time shown in the start-time edit.
    void ShowStartTime(int nTime);
    int ParseTime(const QString& strText) const;

    CMidiCheckedEdit m_repetitionsText{[](const QString& s) { return IsMidiCountText(s); }};
    CMidiCheckedEdit m_startTimeText{[this](const QString& s) { return ParseTime(s) >= 0; }};
};

} // namespace qv
