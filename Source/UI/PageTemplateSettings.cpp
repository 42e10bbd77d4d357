/*
 * Edits one page layout, m_layout, through text fields, spin boxes, combo boxes and a preview in
 * which the margin lines can be dragged. Each input path writes its value into m_layout at once
 * and then has the preview redrawn; only the name waits until OK. Sizes stay in layout units,
 * while the text shows inches or centimetres with one decimal and the spin boxes hold tenths of
 * those. Two flags and signal blockers keep the program's own updates of the controls from coming
 * back as user input.
 */
#include "UI/PageTemplateSettings.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/PageLayoutLibrary.h"

#include "ui_PageTemplateSettings.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Layout units per displayed unit. 9144 / 2.54 is 3600, so both constants measure on one scale and
// a stored size does not depend on the display unit: 21.0 cm is 75600.
constexpr int kLayoutEditorUnitInch = 9144;
constexpr int kLayoutEditorUnitCentimetre = 3600;
constexpr UINT kLayoutEditorInchesText = 52000; // "inches"
constexpr UINT kLayoutEditorCmText = 52001;     // "cm"
constexpr int kLayoutEditorShadowOffset = 4;
constexpr int kLayoutEditorButtonShadow = 16;
// The six values: text field, unit label.
constexpr struct {
    int nField;
    int nUnit;
} kLayoutEditorValues[] = {
    {CPageTemplateSettings::IDC_WIDTH, CPageTemplateSettings::IDC_UNIT_WIDTH},
    {CPageTemplateSettings::IDC_HEIGHT, CPageTemplateSettings::IDC_UNIT_HEIGHT},
    {CPageTemplateSettings::IDC_LEFT, CPageTemplateSettings::IDC_UNIT_LEFT},
    {CPageTemplateSettings::IDC_RIGHT, CPageTemplateSettings::IDC_UNIT_RIGHT},
    {CPageTemplateSettings::IDC_TOP, CPageTemplateSettings::IDC_UNIT_TOP},
    {CPageTemplateSettings::IDC_BOTTOM, CPageTemplateSettings::IDC_UNIT_BOTTOM},
};

} // namespace

// ---------------------------------------------------------------- preview

CPagePreviewWnd::CPagePreviewWnd() = default;

CPagePreviewWnd::~CPagePreviewWnd() = default;

// Margins holds four distances from the page's edges, not the corners of a rectangle; OnDraw
// subtracts right and bottom from the far edges.
void CPagePreviewWnd::SetPage(int nWidth, int nHeight, const CRect& margins, int nShadow)
{
    m_nPageWidth = nWidth;
    m_nPageHeight = nHeight;
    m_margins = margins;
    m_nShadow = nShadow;
    // Before the window exists the values are only stored, and the first paint picks them up.
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Pixels per layout unit. The tighter direction decides, so the whole page fits in its true
// proportions, and the factor 0.95 leaves some room around it. A page without a positive width and
// height gives 0, which callers must not divide by.
double CPagePreviewWnd::Scale(const CRect& client) const
{
    if (m_nPageWidth <= 0 || m_nPageHeight <= 0)
        return 0.0;
    return std::min(double(client.Width()) / m_nPageWidth, double(client.Height()) / m_nPageHeight) * 0.95;
}

// Centres the scaled page in the client area. A page of 75600 x 106920 in a 210 x 400 client at
// the origin is limited by its width: the scale is 199.5 / 75600, the page 199 x 282 pixels, its
// corner at 5, 59.
CRect CPagePreviewWnd::PageRect(const CRect& client) const
{
    const double dScale = Scale(client);
    const int nWidth = int(m_nPageWidth * dScale);
    const int nHeight = int(m_nPageHeight * dScale);
    const int nLeft = client.left + ((client.Width() - nWidth) >> 1);
    const int nTop = client.top + ((client.Height() - nHeight) >> 1);
    return CRect(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
}

// The inverse of the drawing: takes off the page's corner and divides by the scale. The result is
// not limited to the page, so a point left of or above it comes out negative, which the grab zones
// in PreviewMouseMove allow for.
CPoint CPagePreviewWnd::ClientToPage(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    const double dScale = Scale(client);
    if (dScale <= 0.0)
        return CPoint(0, 0);
    const CRect page = PageRect(client);
    return CPoint(int((point.x - page.left) / dScale), int((point.y - page.top) / dScale));
}

void CPagePreviewWnd::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    const double dScale = Scale(client);
    const CRect page = PageRect(client);
    // The clamps keep each guide line on the page when a margin is larger than the page itself.
    // With a scale of 0 the page is an empty rectangle and all four lines fall on its one point.
    const int nInnerLeft = std::clamp(page.left + int(m_margins.left * dScale), page.left, page.right);
    const int nInnerTop = std::clamp(page.top + int(m_margins.top * dScale), page.top, page.bottom);
    const int nInnerRight = std::clamp(page.right - int(m_margins.right * dScale), page.left, page.right);
    const int nInnerBottom = std::clamp(page.bottom - int(m_margins.bottom * dScale), page.top, page.bottom);
    const COLORREF shadow = GetSysColor(kLayoutEditorButtonShadow);
    // The shadow goes first, so that the white page covers it except for a strip of 4 pixels at
    // the right and bottom.
    if (m_nShadow != 0) {
        CRect shadowRect = page;
        shadowRect.OffsetRect(kLayoutEditorShadowOffset, kLayoutEditorShadowOffset);
        pDC->FillSolidRect(&shadowRect, shadow);
    }
    CBrush white(RGB(255, 255, 255));
    CBrush* pOldBrush = pDC->SelectObject(&white);
    pDC->Rectangle(&page);
    CPen pen(PS_SOLID, 0, shadow);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // Each guide runs across the full page, not just between the other margins, so the four lines
    // also cross in the corners.
    pDC->MoveTo(nInnerLeft, page.top);
    pDC->LineTo(nInnerLeft, page.bottom);
    pDC->MoveTo(page.left, nInnerTop);
    pDC->LineTo(page.right, nInnerTop);
    pDC->MoveTo(nInnerRight, page.top);
    pDC->LineTo(nInnerRight, page.bottom);
    pDC->MoveTo(page.left, nInnerBottom);
    pDC->LineTo(page.right, nInnerBottom);
    // The previous objects go back before the local pen and brush are destroyed, as a GDI object
    // must not be deleted while a device context has it selected.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

// ---------------------------------------------------------------- dialog

CPageTemplateSettings::CPageTemplateSettings(CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_bMetric(GetPageLayoutPreference(PROP_DISPLAY_UNIT, 0) != 0)
{
    // The factory connects the form's widgets to this object. The display unit was read once, in
    // the initialiser above, so later changes of the preference do not reach an open dialog.
    RegisterFormFactory<Ui::CPageTemplateSettings>([this](Ui::CPageTemplateSettings& ui, QVQtDialog*) {
        SetControlID(ui.lineEditName, IDC_NAME, 0);
        SetControlID(ui.framePagePreview, IDC_PREVIEW, 0);
        SetControlID(ui.comboBoxType, IDC_PAPER_TYPE, 0);
        SetControlID(ui.comboBoxOrientation, IDC_ORIENTATION, 0);
        const struct {
            QLineEdit* pField;
            QSpinBox* pSpin;
            QLabel* pUnit;
            int nField;
            int nUnit;
        } kRows[] = {
            {ui.lineEditPageWidth, ui.spinBoxPageWidth, ui.labelUnitPageWidth, IDC_WIDTH, IDC_UNIT_WIDTH},
            {ui.lineEditPageHeight, ui.spinBoxPageHeight, ui.labelUnitPageHeight, IDC_HEIGHT, IDC_UNIT_HEIGHT},
            {ui.lineEditLeftMargin, ui.spinBoxLeftMargin, ui.labelUnitLeftMargin, IDC_LEFT, IDC_UNIT_LEFT},
            {ui.lineEditRightMargin, ui.spinBoxRightMargin, ui.labelUnitRightMargin, IDC_RIGHT, IDC_UNIT_RIGHT},
            {ui.lineEditTopMargin, ui.spinBoxTopMargin, ui.labelUnitTopMargin, IDC_TOP, IDC_UNIT_TOP},
            {ui.lineEditBottomMargin, ui.spinBoxBottomMargin, ui.labelUnitBottomMargin, IDC_BOTTOM, IDC_UNIT_BOTTOM},
        };
        for (const auto& row : kRows) {
            SetControlID(row.pField, row.nField, 0);
            // A spin box's ID is its field's ID plus a fixed offset. OnSpinChanged subtracts it
            // again and UpdateControls adds it to find the spin box, so the three places must
            // agree.
            SetControlID(row.pSpin, row.nField + kSpinIdOffset, 0);
            SetControlID(row.pUnit, row.nUnit, 0);
            // Copied for the lambdas to capture by value, since they outlive the row table.
            const int nField = row.nField;
            QObject::connect(row.pSpin, qOverload<int>(&QSpinBox::valueChanged), this,
                             [this, nField] { OnSpinChanged(nField + kSpinIdOffset); });
            QObject::connect(row.pField, &QLineEdit::textChanged, this, [this, nField] { OnValueTextChanged(nField); });
            // The wheel and the arrow keys over a value step its spin box.
            row.pField->installEventFilter(new QVQtStepSpinFilter(row.pSpin, row.pField));
        }
        QObject::connect(ui.comboBoxType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnPaperTypeChanged(); });
        QObject::connect(ui.comboBoxOrientation, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnOrientationChanged(); });
        // The preview's mouse: hover with tracking, a drag while the button
        // is down (the frame keeps the mouse until it is released).
        QWidget* pFrame = ui.framePagePreview;
        // Without tracking, Qt reports moves only while a button is down, and the hover test that
        // chooses the margin to drag would never run.
        pFrame->setMouseTracking(true);
        auto* pFilter = new LambdaEventFilter(pFrame);
        pFilter->SetHandler(QEvent::MouseMove, [this, pFrame](QObject*, QEvent* pEvent) {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            const QPoint at = pMouse->position().toPoint();
            PreviewMouseMove(CPoint(at.x(), at.y()), (pMouse->buttons() & Qt::LeftButton) != 0);
            // Set after the move has been handled, because the cursor follows the drag state that
            // PreviewMouseMove has just worked out.
            pFrame->setCursor(DragCursor());
            return false;
        });
        pFilter->SetHandler(QEvent::MouseButtonPress, [this](QObject*, QEvent* pEvent) {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            if (pMouse->button() == Qt::LeftButton) {
                const QPoint at = pMouse->position().toPoint();
                PreviewButtonDown(CPoint(at.x(), at.y()));
            }
            return false;
        });
        pFilter->SetHandler(QEvent::MouseButtonRelease, [this, pFrame](QObject*, QEvent* pEvent) {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            if (pMouse->button() == Qt::LeftButton) {
                const QPoint at = pMouse->position().toPoint();
                PreviewButtonUp(CPoint(at.x(), at.y()));
                // A release outside the preview clears the drag state, so the cursor has to be
                // chosen anew here.
                pFrame->setCursor(DragCursor());
            }
            return false;
        });
        pFrame->installEventFilter(pFilter);
    });
}

CPageTemplateSettings::~CPageTemplateSettings() = default;

Ui::CPageTemplateSettings* CPageTemplateSettings::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CPageTemplateSettings>() : nullptr;
}

int CPageTemplateSettings::Unit() const
{
    return m_bMetric ? kLayoutEditorUnitCentimetre : kLayoutEditorUnitInch;
}

// Points straight into m_layout, so writing through the result changes the layout. Null for an ID
// that is not one of the six values.
int* CPageTemplateSettings::FieldValue(int nFieldID)
{
    switch (nFieldID) {
    case IDC_WIDTH: return &m_layout.width;
    case IDC_HEIGHT: return &m_layout.height;
    case IDC_LEFT: return &m_layout.leftMargin;
    case IDC_RIGHT: return &m_layout.rightMargin;
    case IDC_TOP: return &m_layout.topMargin;
    case IDC_BOTTOM: return &m_layout.bottomMargin;
    default: return nullptr;
    }
}

QSpinBox* CPageTemplateSettings::SpinOf(int nFieldID) const
{
    Ui::CPageTemplateSettings* pForm = Form();
    if (pForm == nullptr)
        return nullptr;
    switch (nFieldID) {
    case IDC_WIDTH: return pForm->spinBoxPageWidth;
    case IDC_HEIGHT: return pForm->spinBoxPageHeight;
    case IDC_LEFT: return pForm->spinBoxLeftMargin;
    case IDC_RIGHT: return pForm->spinBoxRightMargin;
    case IDC_TOP: return pForm->spinBoxTopMargin;
    case IDC_BOTTOM: return pForm->spinBoxBottomMargin;
    default: return nullptr;
    }
}

void CPageTemplateSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

BOOL CPageTemplateSettings::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // The base class has run the data exchange by now, which ties m_preview to its control; only
    // then is it made the owner of the frame.
    if (Ui::CPageTemplateSettings* pForm = Form())
        pForm->framePagePreview->SetOwner(&m_preview);
    CString strUnit;
    strUnit.LoadString(m_bMetric ? kLayoutEditorCmText : kLayoutEditorInchesText);
    for (const auto& value : kLayoutEditorValues)
        SetDlgItemText(value.nUnit, strUnit);
    RefreshPreview();
    UpdateControls();
    return TRUE;
}

// Shows a layout value without changing m_layout. In inches, 75600 is 8.2677: the text becomes
// "8.3" and the spin box 83.
void CPageTemplateSettings::SetValue(int nFieldID, int nValue)
{
    const double dUnits = double(nValue) / Unit();
    CString strText;
    strText.Format("%.1f", dUnits);
    // The flag makes OnValueTextChanged ignore this text. Otherwise the rounded "8.3" would be
    // read back and turn 75600 into 75895.
    m_bSettingText = true;
    SetDlgItemText(nFieldID, strText);
    m_bSettingText = false;
    if (QSpinBox* pSpin = SpinOf(nFieldID)) {
        const QSignalBlocker blocker(pSpin);
        // Adding 0.5 rounds to the nearest tenth. The spin box limits the number to its range, but
        // with its signals blocked that limit does not reach m_layout.
        pSpin->setValue(int(dUnits * 10 + 0.5));
    }
}

// Text that does not start with a number, or is empty, reads as 0; the fraction of a layout unit
// is cut off.
int CPageTemplateSettings::ReadValue(int nFieldID)
{
    CString strText;
    GetDlgItemText(nFieldID, strText);
    return int(std::atof(strText.GetString()) * Unit());
}

void CPageTemplateSettings::UpdateControls()
{
    // In tenths of the displayed unit: page sides from 10.0 to 40.0 cm or from 4.0 to 16.0 inches.
    // Margins share the upper limit but start at 0.
    const int nSizeMax = m_bMetric ? 400 : 160;
    const int nSizeMin = m_bMetric ? 100 : 40;
    for (const auto& value : kLayoutEditorValues) {
        if (QSpinBox* pSpin = SpinOf(value.nField)) {
            // Setting a range can change the spin box's value; unblocked, that would pass through
            // OnSpinChanged into m_layout.
            const QSignalBlocker blocker(pSpin);
            const bool bSize = value.nField == IDC_WIDTH || value.nField == IDC_HEIGHT;
            pSpin->setRange(bSize ? nSizeMin : 0, nSizeMax);
        }
    }
    // Comes after the ranges, because setValue limits to the range in force. FieldValue is not
    // null here, as its switch covers each field of the table; a new row needs a case there and in
    // SpinOf.
    for (const auto& value : kLayoutEditorValues)
        SetValue(value.nField, *FieldValue(value.nField));
    // Selecting an entry can raise the combo box's change signal. The flag stops its handler,
    // which would otherwise call ArrangeSize and through it this method again.
    m_bSettingList = true;
    // The paper kind serves directly as the list index, so the entries must stand in the order of
    // the kinds. A kind outside the list leaves the selection as it is.
    if (auto* pType = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PAPER_TYPE)); pType != nullptr && m_layout.paperKind >= 0 &&
                                                                          m_layout.paperKind < pType->GetCount())
        pType->SetCurSel(m_layout.paperKind);
    if (auto* pOrientation = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ORIENTATION));
        pOrientation != nullptr && m_layout.orientation >= 0 && m_layout.orientation < pOrientation->GetCount())
        pOrientation->SetCurSel(m_layout.orientation);
    m_bSettingList = false;
    m_strName = m_layout.name;
    m_strName.TrimLeft();
    m_strName.TrimRight();
    SetDlgItemText(IDC_NAME, m_strName);
    // A standard paper dictates its size, so width and height can be edited only for custom paper.
    const BOOL bCustom = m_layout.paperKind == PAPER_CUSTOM ? TRUE : FALSE;
    for (int nField : {IDC_WIDTH, IDC_HEIGHT}) {
        if (CWnd* pField = GetDlgItem(nField))
            pField->EnableWindow(bCustom);
        if (CWnd* pSpin = GetDlgItem(nField + kSpinIdOffset))
            pSpin->EnableWindow(bCustom);
    }
}

void CPageTemplateSettings::RefreshPreview()
{
    m_preview.SetPage(m_layout.width, m_layout.height,
                      CRect(m_layout.leftMargin, m_layout.topMargin, m_layout.rightMargin, m_layout.bottomMargin), 1);
}

// Runs with each edit of a field by the user. The text itself is left alone while it is typed;
// only m_layout, the spin box and the preview follow. With centimetres, "21" stores 75600 and sets
// the spin box to 210.
void CPageTemplateSettings::OnValueTextChanged(int nFieldID)
{
    if (m_bSettingText)
        return;
    int* pValue = FieldValue(nFieldID);
    if (pValue == nullptr)
        return;
    *pValue = ReadValue(nFieldID);
    if (QSpinBox* pSpin = SpinOf(nFieldID)) {
        const QSignalBlocker blocker(pSpin);
        // The spin box's range does not bind typed text: a width of "50" cm stores 180000 while
        // the spin box stops at 400.
        pSpin->setValue(int(double(*pValue) / Unit() * 10 + 0.5));
    }
    RefreshPreview();
}

// Turns tenths into text and reads the layout value back from that text, so that m_layout matches
// what the field shows: 85 becomes "8.5" and, in inches, 77724.
void CPageTemplateSettings::OnSpinChanged(int nSpinID)
{
    const int nFieldID = nSpinID - kSpinIdOffset;
    QSpinBox* pSpin = SpinOf(nFieldID);
    int* pValue = FieldValue(nFieldID);
    if (pSpin != nullptr && pValue != nullptr) {
        CString strText;
        strText.Format("%.1f", pSpin->value() / 10.0);
        m_bSettingText = true;
        SetDlgItemText(nFieldID, strText);
        m_bSettingText = false;
        *pValue = ReadValue(nFieldID);
    }
    RefreshPreview();
}

// Makes the size agree with the paper kind and the orientation. A standard kind first replaces the
// size when asked to; custom paper keeps its own.
void CPageTemplateSettings::ArrangeSize(bool bFromPaperKind)
{
    if (bFromPaperKind && m_layout.paperKind != PAPER_CUSTOM)
        GetPaperSize(m_layout.paperKind, &m_layout.width, &m_layout.height);
    // Sorting the sides first makes the result independent of how they stood before, so repeated
    // calls do not swap them back. Custom 108000 x 72000 becomes 72000 x 108000 in portrait and
    // stays as it is in landscape.
    const int nLarger = std::max(m_layout.width, m_layout.height);
    const int nSmaller = std::min(m_layout.width, m_layout.height);
    const bool bLandscape = m_layout.orientation == ORIENTATION_LANDSCAPE;
    m_layout.width = bLandscape ? nLarger : nSmaller;
    m_layout.height = bLandscape ? nSmaller : nLarger;
    SetValue(IDC_WIDTH, m_layout.width);
    SetValue(IDC_HEIGHT, m_layout.height);
    RefreshPreview();
    UpdateControls();
}

void CPageTemplateSettings::OnPaperTypeChanged()
{
    if (m_bSettingList)
        return;
    auto* pType = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PAPER_TYPE));
    m_layout.paperKind = pType != nullptr ? pType->GetCurSel() : -1;
    ArrangeSize(true);
}

// The paper kind stays, so the size is not looked up again; the present sides are only put in the
// new order.
void CPageTemplateSettings::OnOrientationChanged()
{
    if (m_bSettingList)
        return;
    auto* pOrientation = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ORIENTATION));
    m_layout.orientation = pOrientation != nullptr ? pOrientation->GetCurSel() : -1;
    ArrangeSize(false);
}

// Without the button, a move finds which margin lines are within reach and records them in
// m_nDragState; with the button, it moves the lines recorded before the press. Outside the preview
// a drag pauses with its state kept, and it goes on when the pointer returns.
void CPageTemplateSettings::PreviewMouseMove(CPoint point, bool bButtonDown)
{
    CRect client;
    m_preview.GetClientRect(&client);
    const bool bInside = client.PtInRect(point) != FALSE;
    if (!bInside) {
        if (!bButtonDown)
            m_nDragState = 0;
        return;
    }
    const CPoint at = m_preview.ClientToPage(point);
    const CPageTemplate& l = m_layout;
    if (!bButtonDown) {
        // The reach on either side of a line is an eighth of the page width, in layout units. With
        // a width of 75600 it is 9450, so a left margin of 7200 is caught from -2250 up to, but
        // not including, 16650.
        const int t = l.width >> 3;
        const bool bSideRange = at.y >= l.topMargin - t && at.y < l.height - l.bottomMargin + t;
        const bool bTopRange = at.x >= l.leftMargin - t && at.x < l.width - l.rightMargin + t;
        m_nDragState = 0;
        // Left is tested before right and top before bottom, so where two zones overlap the first
        // wins and opposite sides are never set together. One side and one of top or bottom can
        // be, which drags a corner.
        if (bSideRange && at.x >= l.leftMargin - t && at.x < l.leftMargin + t)
            m_nDragState |= DRAG_LEFT;
        else if (bSideRange && at.x >= l.width - l.rightMargin - t && at.x < l.width - l.rightMargin + t)
            m_nDragState |= DRAG_RIGHT;
        if (bTopRange && at.y >= l.topMargin - t && at.y < l.topMargin + t)
            m_nDragState |= DRAG_TOP;
        else if (bTopRange && at.y >= l.height - l.bottomMargin - t && at.y < l.height - l.bottomMargin + t)
            m_nDragState |= DRAG_BOTTOM;
        return;
    }
    // The button may have gone down away from a margin line; such a move changes nothing.
    if (!m_bDragging)
        return;
    if ((m_nDragState & DRAG_TOP) != 0) {
        m_layout.topMargin = at.y;
        SetValue(IDC_TOP, m_layout.topMargin);
    } else if ((m_nDragState & DRAG_BOTTOM) != 0) {
        // Right and bottom margins count from the far edge, hence the subtraction from the page
        // size.
        m_layout.bottomMargin = l.height - at.y;
        SetValue(IDC_BOTTOM, m_layout.bottomMargin);
    }
    if ((m_nDragState & DRAG_LEFT) != 0) {
        m_layout.leftMargin = at.x;
        SetValue(IDC_LEFT, m_layout.leftMargin);
    } else if ((m_nDragState & DRAG_RIGHT) != 0) {
        m_layout.rightMargin = l.width - at.x;
        SetValue(IDC_RIGHT, m_layout.rightMargin);
    }
    RefreshPreview();
}

// Takes up the margins found by the last hover move; the press itself does not search for any.
void CPageTemplateSettings::PreviewButtonDown(CPoint point)
{
    CRect client;
    m_preview.GetClientRect(&client);
    m_bDragging = m_nDragState != 0 && client.PtInRect(point) != FALSE;
}

void CPageTemplateSettings::PreviewButtonUp(CPoint point)
{
    m_bDragging = false;
    CRect client;
    m_preview.GetClientRect(&client);
    if (client.PtInRect(point) == FALSE)
        m_nDragState = 0;
}

// The combinations listed are the ones PreviewMouseMove can produce: a single line, or a corner
// where a side meets top or bottom. The diagonal follows the corner, so top left and bottom right
// share one shape.
Qt::CursorShape CPageTemplateSettings::DragCursor() const
{
    switch (m_nDragState) {
    case DRAG_TOP:
    case DRAG_BOTTOM: return Qt::SizeVerCursor;
    case DRAG_LEFT:
    case DRAG_RIGHT: return Qt::SizeHorCursor;
    case DRAG_LEFT | DRAG_TOP:
    case DRAG_RIGHT | DRAG_BOTTOM: return Qt::SizeFDiagCursor;
    case DRAG_RIGHT | DRAG_TOP:
    case DRAG_LEFT | DRAG_BOTTOM: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

void CPageTemplateSettings::OnOK()
{
    // The name is the one value not yet in m_layout. It is fetched before the base class ends the
    // dialog.
    GetDlgItemText(IDC_NAME, m_strName);
    m_layout.name = m_strName;
    CDialog::OnOK();
}

} // namespace qv
