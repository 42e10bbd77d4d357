// The "Tempo" dialog: a metronome setting, a beat unit (eighth, quarter,
// dotted quarter or half) and a number of beats per minute from 30 to 200,
// with a slider for coarse setting and a preview of the metronome mark in
// the music font. The caller sets the three public fields, runs the dialog
// and, after OK, reads them back and makes the change itself. Changing the
// beat unit keeps the speed of the music: an eighth at 120 becomes a half
// at 30. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

namespace Ui {
class CTempoDlg;
}

namespace qv {

// The preview: the beat unit's note, its dots, " = " and the number.
class CTempoCtrl : public CStatic {
public:
    CTempoCtrl();
    ~CTempoCtrl() override;

    void OnDraw(CDC* pDC) override;

    int m_nBeatUnit = 4;
    int m_nDots = 0;
    int m_nTempo = 120;
};

class CTempoDlg : public CDialog, public CTempoDlgIds, public TempoFields {
    Q_OBJECT
public:
    static constexpr int kMinTempo = 30;
    static constexpr int kMaxTempo = 200;

    explicit CTempoDlg(CWnd* pParentWnd = nullptr);
    ~CTempoDlg() override;

    BOOL OnInitDialog() override;
    // The beat unit of the selected item and the tempo field's number,
    // brought within 30 to 200.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The tempo field changed (also after the slider or the beat unit):
    // the tempo is its number within 30 to 200 (text that is no number
    // reads as 0), the slider goes to the nearest ten; the field's text
    // is not rewritten.
    virtual void OnTempoChanged();
    // Another beat unit: the tempo changes so that the music keeps its speed.
    virtual void OnBaseNoteChanged();
    // The "Metronome Mark Visibility" box: its callers keep or set a mark's
    // visibility themselves, so the box drives nothing.
    virtual void OnVisibilityClicked();
    // The slider was moved to v: the tempo field becomes v x 10.
    void OnSliderMoved(int nPosition);

    Ui::CTempoDlg* Form() const;

protected:
    // Selects the item of the beat unit and dots (the quarter when none
    // matches, the fields kept), writes the tempo and shows the preview.
    void SelectBaseNote();
    void UpdatePreview();
    // The tempo field's number within 30 to 200.
    int ReadTempoField();

    bool m_bInitialised = false;
    CTempoCtrl m_preview;
    CSliderCtrl m_slider;
    CSpinButtonCtrl m_spin;
};

} // namespace qv
