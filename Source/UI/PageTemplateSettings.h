// The page layout editor ("Page Margins"): one page layout's name, paper
// type, orientation, paper size and four margins, each shown in inches or
// centimetres (application property 48) as a text with one decimal and a
// spin box that steps it by a tenth, around a scaled preview of the page
// whose margin lines can be dragged with the mouse. The caller sets the
// layout, runs the dialog and, after OK, takes the name text as the
// layout's name and the other fields from the layout. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/PageTemplates.h"

namespace Ui {
class CPageTemplateSettings;
}

class QSpinBox;

namespace qv {

// The page drawn to scale: the paper with a shadow and one line per margin
// across the whole page.
class CPagePreviewWnd : public CStatic {
public:
    CPagePreviewWnd();
    ~CPagePreviewWnd() override;

    // Sizes and margins in layout units; asks for a repaint.
    void SetPage(int nWidth, int nHeight, const CRect& margins, int nShadow);
    // A point of the preview's client area in layout units on the page.
    CPoint ClientToPage(CPoint point) const;
    void OnDraw(CDC* pDC) override;

    CRect m_margins; // left, top, right, bottom margins
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    int m_nShadow = 0;

private:
    // The scale from layout units to pixels and the page's rectangle in the
    // client area.
    double Scale(const CRect& client) const;
    CRect PageRect(const CRect& client) const;
};

class CPageTemplateSettings : public CDialog, public CPageTemplateSettingsIds {
    Q_OBJECT
public:
    // A value's spin box has the id of its text field plus this.
    static constexpr int kSpinIdOffset = 16;
    // Margin lines under the pointer.
    enum : int { DRAG_BOTTOM = 0x01, DRAG_RIGHT = 0x02, DRAG_TOP = 0x10, DRAG_LEFT = 0x20 };

    // The display unit comes from application property 48.
    explicit CPageTemplateSettings(CWnd* pParentWnd = nullptr);
    ~CPageTemplateSettings() override;

    BOOL OnInitDialog() override;
    // The name text becomes the layout's name.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The paper type list chose a kind: the size follows it (Custom keeps
    // it), arranged for the orientation.
    virtual void OnPaperTypeChanged();
    // Width and height arranged for the chosen orientation; the margins stay.
    virtual void OnOrientationChanged();
    // A spin box stepped: its field shows the position in tenths and the
    // layout takes that value.
    virtual void OnSpinChanged(int nSpinID);
    // A value typed: the layout takes it at full precision (text that is no
    // number reads as 0).
    virtual void OnValueTextChanged(int nFieldID);

    // The preview's mouse, in the preview's client coordinates: hover
    // finds the margin lines within an eighth of the paper width, a drag
    // with the button down moves them.
    void PreviewMouseMove(CPoint point, bool bButtonDown);
    void PreviewButtonDown(CPoint point);
    void PreviewButtonUp(CPoint point);
    // The cursor of the drag state (one of the sizing arrows, or the arrow).
    Qt::CursorShape DragCursor() const;

    Ui::CPageTemplateSettings* Form() const;

    CPageTemplate m_layout;
    CString m_strName;
    // Centimetres instead of inches.
    bool m_bMetric = false;
    int m_nDragState = 0;
    CPagePreviewWnd m_preview;

protected:
    // Layout units per displayed unit.
    int Unit() const;
    int* FieldValue(int nFieldID);
    QSpinBox* SpinOf(int nFieldID) const;
    void SetValue(int nFieldID, int nValue);
    int ReadValue(int nFieldID);
    void UpdateControls();
    void RefreshPreview();
    // Width and height of the paper kind, then arranged for the orientation.
    void ArrangeSize(bool bFromPaperKind);

    bool m_bSettingText = false;
    bool m_bSettingList = false;
    bool m_bDragging = false;
};

} // namespace qv
