// The pop-up list under the ribbon's Undo and Redo buttons: the steps that
// can be undone (or redone), most recent first. Moving the pointer down the
// list selects every row from the top to the row under it and says how many
// steps that is; releasing the button undoes (or redoes) that many steps at
// once. A click anywhere else closes the list without a change. The main
// window owns one such dialog for its whole life and only shows and hides it.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CDialogUndoRedo;
}

namespace qv {

class CDialogUndoRedo;
class CFrameWnd;

// The list of the pop-up: it follows the pointer itself and reports the row
// it selected down to to its dialog.
class CMenuListBox : public CListBox {
public:
    explicit CMenuListBox(CDialogUndoRedo* pOwner);
    ~CMenuListBox() override;

    // q relative to the list's window: above it every row is deselected and
    // the dialog hears that the pointer left at the top; otherwise the rows
    // from the top to the one under the pointer are selected.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // The list changes no selection of its own on a press.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // The same selection as a move, then the dialog's choice.
    void OnLButtonUp(UINT nFlags, CPoint point) override;

    int GetHoverRow() const { return m_nHoverRow; }

private:
    // Selects rows 0 to the hover row of q; false when q lies above the
    // list (every row deselected, the hover row kept).
    bool SelectDownTo(CPoint point);

    CDialogUndoRedo* m_pOwner;
    int m_nHoverRow = 0;
};

class CDialogUndoRedo : public CDialog, public CDialogUndoRedoIds {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;

    explicit CDialogUndoRedo(CWnd* pParentWnd = nullptr);
    ~CDialogUndoRedo() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // p in dialog coordinates: a move over the list (or above it) goes to
    // the list.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // What the list reports: the row it selected down to (from 0), or that
    // the pointer left it at the top (-1).
    void OnListHover(int nRow);
    // Undoes or redoes the hovered steps in the active document and closes.
    void OnSelChange();

    // Moves the dialog under the button (screen coordinates), 200 pixels
    // wide and high enough for n + 1 rows, at most 31.
    void PlaceUnder(const CRect& rectButton, int nCount);

    Ui::CDialogUndoRedo* Form() const;
    CMenuListBox& GetList() { return m_list; }

    // The frame whose active document the steps are undone or redone in.
    CFrameWnd* m_pMainFrame = nullptr;
    UINT m_nCommand = 0;

protected:
    CMenuListBox m_list;
};

} // namespace qv
