// Scan: the program's own scanning window. The user picks a scanner, takes a
// quick preview at 100 dpi, marks the area to scan on it (or lets the
// program find the music), chooses resolution, deskew and invert, and scans
// one or more final pages. The staves on the preview give the skew angle and
// a resolution at which a stave space is 23 pixels. The dialog ends with OK
// (Finish) and its pages, or Cancel and none.
#pragma once

#include "Ids/DialogIds.h"
#include "Image/Image.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/PageImages/PreviewWnd.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace Ui {
class CScanDlg;
}

class QWidget;

namespace qv {

class CScanDlg : public CDialog, public CScanDlgIds {
    Q_OBJECT
public:
    static constexpr UINT_PTR kDotsTimer = 8;
    static constexpr UINT_PTR kRetryPreviewTimer = 21;
    static constexpr int kMaxPages = 128;

    explicit CScanDlg(CWnd* pParent = nullptr);
    ~CScanDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;

    void OnFinalScan();
    void OnPreview();
    void OnResetToDefault();
    void OnDeskewChanged();
    void OnCroppingChanged();
    void OnInvertChanged();
    void OnAutoResolutionChanged();
    void OnSelectScanner();
    // A scroll code (line, page, thumb, ends) on the resolution or brightness
    // bar, by its control id.
    void OnScrollBar(int nControlId, UINT nCode, int nPos);

    // The scan area on the preview, in dialog client coordinates.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    // Connects the saved scanner: false when there is none or it does not
    // connect.
    bool SelectSavedDevice();
    // Edges of the scan area near a picture point: 1 left, 2 top, 4 right,
    // 8 bottom; 0 away from every edge or without an area.
    int HitTestScanArea(CPoint point) const;
    // The cursor shape for a mask of edges (a cross for none).
    static int CursorForEdges(int nEdges);
    // The area in inches on the scanner bed; false (the whole bed) without a
    // preview or an area.
    bool GetScanAreaInches(double* pLeft, double* pTop, double* pRight, double* pBottom) const;
    CPoint ToPicturePoint(CPoint point) const;
    // The preview window's rectangle in dialog client coordinates.
    CRect PreviewRect() const;

    Ui::CScanDlg* Form() const;
    CPreviewWnd& GetPreview() { return m_preview; }
    bool HasPreview() const { return m_bHasPreview; }
    double GetSkewAngle() const { return m_dSkewAngle; }
    int GetDetectedResolution() const { return m_nDetectedResolution; }
    int GetResolution() const { return m_nResolution; }
    CRect GetScanArea() const { return m_rcScanArea; }
    void SetScanArea(const CRect& rect) { m_rcScanArea = rect; }
    int GetEdgeCursor() const { return m_nEdgeCursor; }

    // The final pages, 8-bit grey (bilevel when scanning at 8 bits).
    std::vector<CImage> pages;
    int m_nPagesToScan = 1;

private:
    void ApplyScanSettings(bool bPreview, bool bFullArea);
    void AcquirePage();
    void ShowPreview();
    void ClearPreview();
    void Finish();
    void SaveSettings();
    void EnableScanButtons(bool bEnable);
    // A page that did not come: asked (when bAsk), Retry scans again, else
    // the run ends with nothing kept and the dialog closes.
    void RetryOrEndTheRun(bool bAsk);
    void SetStatus(const QString& strText);
    void ShowResolution();
    void ShowBrightness();
    void ShowScanArea();
    void UpdateMouseInPreview(CPoint point);
    void ApplyEdgeCursor();
    // Posts work for later that is dropped once the dialog is gone.
    template <typename F>
    void PostLater(F fn);
    // One automatic preview at a time: a request while one runs or waits is
    // dropped.
    void RequestAutomaticPreview();
    int ScanDepth() const;

    CPreviewWnd m_preview;
    CRect m_rcPreview;
    CRect m_rcScanArea;
    bool m_bMouseInPreview = false;
    bool m_bDragging = false;
    int m_nDraggedEdges = 0;
    int m_nEdgeCursor = 0;
    bool m_bHasPreview = false;
    std::shared_ptr<CImage> m_pScannedPreview;
    std::shared_ptr<CImage> m_pDisplayPreview;
    std::shared_ptr<CImage> m_pShownPreview;
    double m_dSkewAngle = 0;
    int m_nResolution = 300;
    int m_nDisplayedResolution = 300;
    int m_nManualResolution = 300;
    int m_nDetectedResolution = -1;
    bool m_bDeskew = true;
    bool m_bAutoResolution = false;
    int m_nBrightness = -25;
    bool m_bMultiPage = true;
    bool m_bPageRun = false;
    int m_nTargetPages = 1;
    int m_nAcceptedSuggestions = 0;
    bool m_bFirstShow = true;
    bool m_bPreviewQueued = false;
    bool m_bScanning = false;
    std::shared_ptr<CScanDlg> m_pSelf;
    std::weak_ptr<CScanDlg> m_self;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace qv
