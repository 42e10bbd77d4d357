// "Generate Automatic Drum Track Pattern": turns the percussion notes of a
// range of measures of the document's MIDI model (one track, or all) into a
// new drum pattern style, one pattern measure per measure of the range, and
// saves it under the chosen name and genre in the user's style folder. The
// dialog stays open on an empty name, on a refused overwrite and on a range
// without percussion. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/DrumData.h"

namespace Ui {
class CDrumTrackCreateDialog;
}

namespace qv {

class CMidi;
class CMidiTrack;

class CDrumTrackCreateDialog : public CDialog, public CDrumTrackCreateDialogIds {
    Q_OBJECT
public:
    static constexpr int kGenreCount = 24;

    // Without a model the dialog lists and generates nothing.
    explicit CDrumTrackCreateDialog(CMidi* pMidi, CWnd* pParentWnd = nullptr);
    ~CDrumTrackCreateDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "Generate >>>": the style is written and the dialog closes, or a
    // message says what is missing and it stays.
    void OnOK() override;

    // Keeps the range inside the measures of the chosen track's part (of
    // the longest part for "All").
    virtual void OnUpdateRanges();

    Ui::CDrumTrackCreateDialog* Form() const;
    // The style "Generate >>>" wrote.
    const CDrumData& GetGenerated() const { return m_generated; }

    int m_nStartMeasure = 1;
    int m_nLength = 1;
    int m_nTrack = -1;
    CString m_strName;
    int m_nGenre = 0;

private:
    // The track of the chosen row; null for "All" or no row.
    CMidiTrack* SelectedTrack() const;
    // Collects the percussion notes of the range; false without any.
    bool Generate(CDrumData* pStyle) const;

    CMidi* m_pMidi;
    CDrumData m_generated;
    bool m_bInitialised = false;
    bool m_bUpdatingRanges = false;
};

} // namespace qv
