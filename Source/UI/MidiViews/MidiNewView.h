// The "MIDI Views" dialog: the user picks the kind of MIDI view to open
// (piano roll, event list, overview, karaoke view) and the track it shows,
// or for the overview the part. Each kind preselects its own default: the
// piano roll the first track that is not a control track, the others the
// first track. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CMidiNewView;
}

namespace qv {

class CMidiPart;
class CMidiTrack;
class CScoreWindowDoc;
class CView;

class CMidiNewView : public CDialog, public CMidiNewViewIds {
    Q_OBJECT
public:
    enum Kind : int { kPianoRoll = 0, kEventList = 1, kOverview = 2, kKaraoke = 3, kKindCount = 4 };

    explicit CMidiNewView(CScoreWindowDoc* pDocument, CWnd* pParentWnd = nullptr);
    ~CMidiNewView() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual void OnKindChanged();

    // Preset before DoModal; the choice after it.
    int m_nKind = kPianoRoll;
    CMidiTrack* GetSelectedTrack() const { return m_pSelectedTrack; }
    int GetSelectedRow() const { return m_nSelectedRow; }
    Ui::CMidiNewView* Form() const { return m_pUi; }

private:
    void ReadSelection();
    void FillList();

    CMidiTrack* m_pSelectedTrack = nullptr;
    CScoreWindowDoc* m_pDocument;
    int m_nSelectedRow = -1;
    Ui::CMidiNewView* m_pUi = nullptr;
};

// A MIDI view just opened shows the part (a part view: the given part, else
// the track's, else the model's first) and the track (a track view).
void SetMidiViewPartAndTrack(CView* pView, CMidiPart* pPart, CMidiTrack* pTrack);

} // namespace qv
