// The score frame: the document-area window of a score, holding a splitter
// of two score views on the same document. Pane number 0 shows the parts'
// pages with their scanned images, pane number 1 the score. The splitter
// lies top and bottom (layout 0, the image pane above) or side by side
// (layout 1, the score pane left); the panes keep their numbers in both.
#pragma once

#include "Ids/CommandIds.h"
#include "UI/ChildFrm.h"
#include "Mac/MacMFC/Controls/SplitterWnd.h"

namespace qv {

class CCmdUI;
class CQuavermill4View;

class CEMFSplitter : public CSplitterWnd {
    DECLARE_DYNCREATE(CEMFSplitter)
public:
    // Layouts: 0 top and bottom, 1 side by side, 2 overlay.
    static constexpr int kLayoutRows = 0;
    static constexpr int kLayoutColumns = 1;
    static constexpr int kLayoutOverlay = 2;

    CEMFSplitter();
    ~CEMFSplitter() override;

    int GetLayout() const { return m_nLayout; }
    void SetLayout(int nLayout) { m_nLayout = nLayout; }
    // Number of panes: columns side by side, rows otherwise.
    int GetPaneCount() const;
    // Pane number and count of every pane view (the image pane keeps 0).
    void RenumberPanes();
    // The view of pane number 0 (image) or 1 (score); null when absent.
    CQuavermill4View* GetPaneView(int nNumber) const;

    virtual void Split(int nPosition);
    // The first widget gets the ratio of the splitter's length.
    virtual void SetSplitRatio(float fRatio);
    // The first widget's share of both; 1 when both are empty.
    virtual float GetSplitRatio() const;
    // 0 both panes open; in layouts 0 and 1, 2 only the score pane, 1 only the image pane.
    virtual int GetPaneState() const;
    virtual int MoveSplitter(int nPosition);
    // The image pane alone fills the splitter.
    void ShowImageOnly();
    // Both panes at half size.
    void ShowBothPanes();
    // Switches between layouts 0 and 1; nothing when it is current.
    void SwitchLayout(int nLayout);

    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
    void DeleteView(int row, int col) override;
    // The score pane alone fills the splitter.
    void CollapseFirstPane() override { CollapsePane(); }
    void CollapsePane();
    // A position in pixels along the split axis, at most 95 %.
    void SetSplitPosition(int nPosition) override;
    void SetScrollStyle(DWORD dwStyle) override;

private:
    int SplitLength() const;

    int m_nLayout = kLayoutRows;
};

class CEMFFrame : public CChildFrame {
    DECLARE_DYNCREATE(CEMFFrame)
public:
    CEMFFrame();
    ~CEMFFrame() override;

    CEMFSplitter& GetSplitter() { return m_wndSplitter; }

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // Each pane gets its initial update and becomes the active view in
    // turn, so that the score pane ends active.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
    // An open playback range window turns to this frame's document.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;

    void OnSplitCommand(UINT nID);
    void OnUpdateSplitCommand(CCmdUI* pCmdUI);
    void OnPaneCommand(UINT nID);
    void OnUpdatePaneCommand(CCmdUI* pCmdUI);

private:
    CEMFSplitter m_wndSplitter;
};

} // namespace qv
