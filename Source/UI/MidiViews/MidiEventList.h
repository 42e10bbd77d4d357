// The event list view: the events of one MIDI track as a table, under a
// row of buttons (previous and next track, New, Delete, Apply, Cancel) and
// filter check boxes, with the column labels above the list. It keeps the
// list on its track across rebuilds of the model, follows the play
// position while "Scroll when playing" is ticked and carries the Edit
// commands of the MIDI menus for its track. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Document/ScrollView.h"
#include "UI/MidiViews/MidiEventListBox.h"
#include "UI/MidiViews/MidiView.h"

namespace Ui {
class CMidiEventList;
}

namespace qv {

class CMidiPart;

class CMidiEventList : public CFormView, public CMidiView, public CMidiPerTrackView, public CMidiEventListIds {
    DECLARE_DYNCREATE(CMidiEventList)
public:
    CMidiEventList();
    ~CMidiEventList() override;

    // ---- CMidiView, CMidiPerTrackView
    CMidi* GetMidi() const override;
    void OnMidiUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void SetTimeMode(int nMode) override;
    CMidiTrack* GetTrack() const override { return m_pTrack; }
    // Closes the open row without applying, shows the track and refills.
    void SetTrack(CMidiTrack* pTrack) override;
    bool CopyTrack() override;

    CMidiEventListBox& GetList() { return m_list; }
    Ui::CMidiEventList* Form() const { return m_pUi; }
    bool IsScrollingWhenPlaying() const { return m_bScrollWhenPlaying; }

    // ---- window
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    // ---- form
    virtual void OnNew();
    virtual void OnDelete();
    virtual void OnApplyRow();
    virtual void OnCancelRow();
    // The filter check boxes: each sets its kinds' bits and refills.
    virtual void OnFilterChanged();
    virtual void OnScrollWhenPlaying();

    // ---- commands
    virtual void OnEditCopy();
    virtual void OnUpdateEditCopy(CCmdUI* pCmdUI);
    virtual void OnEditCut();
    virtual void OnEditErase();
    virtual void OnUpdateEditCut(CCmdUI* pCmdUI);
    virtual void OnEditPaste();
    virtual void OnUpdateEditPaste(CCmdUI* pCmdUI);
    // "Paste Special" at the current event's time.
    virtual void OnPasteSpecial();
    virtual void OnSelectAll();
    // "Select...": the selection dialog on the model.
    virtual void OnSelect();
    virtual void OnSynchronize();
    virtual void OnUpdateSynchronize(CCmdUI* pCmdUI);
    virtual void OnFileSettings();
    virtual void OnUndo();
    virtual void OnUpdateUndo(CCmdUI* pCmdUI);
    virtual void OnRedo();
    virtual void OnUpdateRedo(CCmdUI* pCmdUI);
    virtual void OnUndoList();
    virtual void OnRedoList();

private:
    void BuildForm();
    // After the model was rebuilt: the track at the same place; false
    // when none is left.
    bool RevalidateTrack();
    void UpdateTitle();
    void ShowNeighbourTrack(bool bNext) override;
    bool HasSelectedRows() const;
    // The open or caret row's event's notated time; 0 without one.
    int GetCurrentEventTime() const;
    // The other MIDI views of the document show the new range marks.
    void UpdateOtherMidiViews(LPARAM lHint);
    // The model's structure hints (IsMidiStructureHint).
    void OnStructureHint(LPARAM lHint, CObject* pHint);

    Ui::CMidiEventList* m_pUi = nullptr;
    QWidget* m_pFormWidget = nullptr;
    CMidiEventListBox m_list;
    CMidiTrack* m_pTrack = nullptr;
    CMidiPart* m_pPart = nullptr;
    int m_nPartIndex = 0;
    int m_nTrackIndex = 0;
    bool m_bInitialized = false;
    bool m_bScrollWhenPlaying = false;
};

} // namespace qv
