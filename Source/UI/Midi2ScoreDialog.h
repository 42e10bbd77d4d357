// "MIDI To ROZ": the options for turning the MIDI model of a MIDI document
// into a new score: the quantisation grids and how lengths are rounded,
// how many voices a staff may carry, whether a format-0 file is split by
// MIDI channel, and how many measures go on a line. The dialog changes
// nothing but its own fields and starts from the same choices every time;
// the caller reads the fields and the grids in ticks after OK.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "MIDI/Files/MidiToScoreConverter.h"

namespace Ui {
class CMidi2ScoreDialog;
}

namespace qv {

class CMidi;

class CMidi2ScoreDialog : public CDialog, public CMidi2ScoreDialogIds {
    Q_OBJECT
public:
    // Grid indexes of the two combos.
    static constexpr int kGrid128th = kMidiGrid128th;
    static constexpr int kGridSixteenth = kMidiGridSixteenth;
    static constexpr int kGridCount = kMidiGridCount;

    CMidi2ScoreDialog(CMidi* pMidi, CWnd* pParentWnd = nullptr);
    ~CMidi2ScoreDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Ticks of a grid index at the division (ticks per quarter): "1/1" to
    // "1/32 Triplet" for 1..9, the 128th for any other index.
    static int GridIndexToTicks(int nIndex, int nDivision) { return MidiToScoreGridTicks(nIndex, nDivision); }
    static bool IsTripletGrid(int nIndex) { return IsMidiTripletGrid(nIndex); }
    int GetNoteOnGridTicks() const;
    int GetSecondGridTicks() const;
    // The fields as the conversion takes them.
    MidiToScoreChoices GetChoices() const;

    virtual void OnNone();
    virtual void OnNoteOnGridChange();
    virtual void OnSecondGridChange();
    virtual void OnQuantizeMode(UINT nID);
    virtual void OnDurationMode(UINT nID);

    Ui::CMidi2ScoreDialog* Form() const;

    int m_nSmoothVoices = 1;
    int m_nByChannel = 0;
    int m_nInterpretTuplets = 0;
    int m_nDivideByBeats = 1;
    int m_nNone = 0;
    int m_nNoteOnGrid = -1;
    int m_nSecondGrid = -1;
    // Highest voice index (0..3): the item shown is one more.
    int m_nMaxVoice = -1;
    // 0 note-on / note-off, 1 note-on / duration.
    int m_nQuantizeMode = -1;
    // 0 shorten, 1 lengthen, 2 justify (to the nearest).
    int m_nDurationMode = 2;
    // 0 automatic, else that many.
    int m_nMeasuresPerSystem = -1;
    int m_nSystemsPerPage = -1;
    int m_nSystemsPerPageCount = 0;
    CMidi* m_pMidi;

private:
    void ShowGrid(int nIDC, int nIndex);
    void EnableControl(int nIDC, bool bEnable);
    void SetCheck(int nIDC, bool bChecked);
    void UpdateTupletCheck(int nIndex);
};

} // namespace qv
