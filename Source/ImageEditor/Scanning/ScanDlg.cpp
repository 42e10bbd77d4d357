/*
 * Takes a scan from the device to finished pages: a low-resolution preview, a scan area drawn on
 * it with the mouse, then one or more final scans collected in pages. The device manager's ready
 * signal switches the buttons on and may queue a preview, from which ShowPreview measures the skew
 * and resolution that later scans use. OnFinalScan leads to AcquirePage and on to Finish, which
 * saves the settings; a scan that fails goes to RetryOrEndTheRun. The scan area is kept in picture
 * coordinates and becomes inches when the settings are applied.
 */
#include "ImageEditor/Scanning/ScanDlg.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Image/Gear.h"
#include "Image/ImageDesc.h"
#include "Image/ImageOps.h"
#include "Image/ImageRotate.h"
#include "ImageEditor/Scanning/ScanSelectSourceDlg.h"
#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "ImageEditor/Scanning/StaffSkewDetector.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "ImageEditor/ImageEditorHost.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "UI/CheckedMessageBox.h"

#include "ui_ScanDlg.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Bits of the word stored under PROP_SCAN_OPTIONS. OnInitDialog reads them and SaveSettings writes
// them back, so a changed value would misread settings already saved.
constexpr DWORD kOptionDeskew = 0x2;
constexpr DWORD kOptionAutoPreview = 0x4;
constexpr DWORD kOptionAutoCrop = 0x10;
constexpr DWORD kOptionInvert = 0x20;
constexpr DWORD kOptionAutoResolution = 0x80;
constexpr DWORD kOptionMultiPage = 0x100;
constexpr int kMinResolution = 150;
constexpr int kMaxResolution = 600;
constexpr int kPreviewDpi = 100;
constexpr int kDefaultResolution = 300;
constexpr int kDefaultBrightness = -25;
// After two accepted suggestions in a row the next page is taken as it is, which keeps a page from
// being rescanned without end.
constexpr int kMaxSuggestionsInARow = 2;
// In dpi: for a 300 dpi page a suggestion of 310 is not offered, one of 311 is.
constexpr int kSuggestionTolerance = 10;

// Cursors of the scan area (the system cursors' ids).
constexpr int kCursorArrow = 32512;
constexpr int kCursorCross = 32515;
constexpr int kCursorSizeNwse = 32642;
constexpr int kCursorSizeNesw = 32643;
constexpr int kCursorSizeWe = 32644;
constexpr int kCursorSizeNs = 32645;

// Scroll codes of a horizontal bar.
constexpr UINT kLineLeft = 0;
constexpr UINT kLineRight = 1;
constexpr UINT kPageLeft = 2;
constexpr UINT kPageRight = 3;
constexpr UINT kThumbPosition = 4;
constexpr UINT kThumbTrack = 5;
constexpr UINT kLeftEnd = 6;
constexpr UINT kRightEnd = 7;

// The context must be the one the texts are filed under in the translations; without a match Qt
// returns the text unchanged.
QString DialogText(const char* pszText)
{
    return QCoreApplication::translate("CScanDlg", pszText);
}

QString StringText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    return strText.ToQString();
}

// Can be null; the callers then fall back on their own defaults or save nothing.
IPropertiesOwner* ScanSettingsStore()
{
    return GetImageEditorSettings();
}

Qt::CursorShape CursorShapeOf(int nCursor)
{
    switch (nCursor) {
    case kCursorSizeWe:
        return Qt::SizeHorCursor;
    case kCursorSizeNs:
        return Qt::SizeVerCursor;
    case kCursorSizeNwse:
        return Qt::SizeFDiagCursor;
    case kCursorSizeNesw:
        return Qt::SizeBDiagCursor;
    case kCursorCross:
        return Qt::CrossCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Slider actions not named here, dragging among them, count as thumb tracking, for which
// ScrolledValue takes the position as it is.
UINT ScrollCodeOf(int nAction)
{
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub:
        return kLineLeft;
    case QAbstractSlider::SliderSingleStepAdd:
        return kLineRight;
    case QAbstractSlider::SliderPageStepSub:
        return kPageLeft;
    case QAbstractSlider::SliderPageStepAdd:
        return kPageRight;
    case QAbstractSlider::SliderToMinimum:
        return kLeftEnd;
    case QAbstractSlider::SliderToMaximum:
        return kRightEnd;
    default:
        return kThumbTrack;
    }
}

// The dragged edges of the area move to the point; a new area (no edges)
// moves its bottom-right corner.
void MoveDraggedEdges(CRect& area, int nEdges, CPoint point)
{
    if (nEdges == 0)
        nEdges = 4 | 8;
    // The bits are those HitTestScanArea returns: 1 left, 2 top, 4 right, 8 bottom, so 3 moves the
    // top-left corner. Edges may pass each other here; OnLButtonUp puts them in order when the
    // drag ends.
    if ((nEdges & 1) != 0)
        area.left = point.x;
    if ((nEdges & 2) != 0)
        area.top = point.y;
    if ((nEdges & 4) != 0)
        area.right = point.x;
    if ((nEdges & 8) != 0)
        area.bottom = point.y;
}

// A scroll code's step from the value: single steps of one, page steps by
// the page function, the thumb's position as it is.
template <typename PageStep>
int ScrolledValue(int nValue, UINT nCode, int nPos, PageStep pageStep)
{
    // The result is not limited here: OnScrollBar clamps it to the range of its control. The page
    // function gets true for up and false for down.
    switch (nCode) {
    case kLineLeft:
    case kLeftEnd:
        return nValue - 1;
    case kLineRight:
    case kRightEnd:
        return nValue + 1;
    case kPageLeft:
        return pageStep(nValue, false);
    case kPageRight:
        return pageStep(nValue, true);
    case kThumbPosition:
    case kThumbTrack:
        return nPos;
    default:
        return nValue;
    }
}

// Zero is handled apart because "%+d" would print it as "+0".
QString BrightnessText(int nBrightness)
{
    return nBrightness == 0 ? QStringLiteral("0") : QString::asprintf("%+d %%", nBrightness);
}

} // namespace

CScanDlg::CScanDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_rcPreview.SetRectEmpty();
    m_rcScanArea.SetRectEmpty();
    // Posted work holds the weak pointer and finds nothing once the dialog
    // has gone; the dialog itself lives on its caller's stack.
    m_pSelf = std::shared_ptr<CScanDlg>(this, [](CScanDlg*) {});
    // PostLater copies this weak pointer. The shared pointer above has a deleter that does
    // nothing, so resetting it in the destructor expires the copies without freeing the dialog.
    m_self = m_pSelf;
    RegisterFormFactory<Ui::CScanDlg>([this](Ui::CScanDlg& ui, QVQtDialog* pDialog) {
        SetControlID(ui.previewFrame, IDC_PREVIEW, 0);
        ui.previewFrame->SetOwner(&m_preview);
        SetControlID(ui.label2, IDC_RESOLUTION_TEXT, 0);
        SetControlID(ui.labelStatus, IDC_STATUS, 0);
        SetControlID(ui.labelBrightnessValue, IDC_BRIGHTNESS_TEXT, 0);
        SetControlID(ui.pushButton1, IDC_FINAL_SCAN, 0);
        SetControlID(ui.pushButton2, IDC_PREVIEW_BUTTON, 0);
        SetControlID(ui.pushButton3, IDC_RESET, 0);
        SetControlID(ui.selectScanner, IDC_SELECT_SCANNER, 0);
        QObject::connect(ui.pushButton1, &QPushButton::clicked, this, [this] { OnFinalScan(); });
        QObject::connect(ui.pushButton2, &QPushButton::clicked, this, [this] { OnPreview(); });
        QObject::connect(ui.pushButton3, &QPushButton::clicked, this, [this] { OnResetToDefault(); });
        QObject::connect(ui.selectScanner, &QPushButton::clicked, this, [this] { OnSelectScanner(); });
        // toggled also fires when the program sets a box, not just on a click. Code that sets
        // these boxes therefore blocks the signal where the handler must not run.
        QObject::connect(ui.checkBox1, &QCheckBox::toggled, this, [this] { OnDeskewChanged(); });
        QObject::connect(ui.checkBox3, &QCheckBox::toggled, this, [this] { OnCroppingChanged(); });
        QObject::connect(ui.checkBox4, &QCheckBox::toggled, this, [this] { OnInvertChanged(); });
        QObject::connect(ui.checkBox6, &QCheckBox::toggled, this, [this] { OnAutoResolutionChanged(); });
        for (const auto& [pBar, nId] : {std::pair{ui.scrollBar2, IDC_RESOLUTION}, {ui.scrollBarBrightness, IDC_BRIGHTNESS}}) {
            // Plain copies, because in C++17 a lambda cannot capture the names of a structured
            // binding.
            QScrollBar* pScrollBar = pBar;
            const int nControlId = nId;
            // Qt emits actionTriggered when the slider position has moved but the value has not
            // yet followed. OnScrollBar works from the dialog's own value and then sets both, so
            // its steps count and not the bar's.
            QObject::connect(pScrollBar, &QScrollBar::actionTriggered, this, [this, pScrollBar, nControlId](int nAction) {
                OnScrollBar(nControlId, ScrollCodeOf(nAction), pScrollBar->sliderPosition());
            });
        }
        // The brightness controls are out of sight, yet m_nBrightness is still loaded, saved and
        // sent to the scanner.
        for (QWidget* pHidden : std::initializer_list<QWidget*>{ui.labelBrightness, ui.labelBrightnessValue, ui.labelDarkness,
                                                               ui.staticBrightness, ui.scrollBarBrightness})
            pHidden->hide();
        // The scan area is drawn on the preview with the mouse; on a resize
        // the preview is shown again at its new size.
        ui.previewFrame->setMouseTracking(true);
        // Moves must arrive without a button held too, or the cursor would not change over the
        // edges of the area.
        pDialog->setMouseTracking(true);
        auto* pFilter = new LambdaEventFilter(pDialog);
        QWidget* pFrame = ui.previewFrame;
        const auto mouse = [this, pFrame, pDialog](QObject*, QEvent* pEvent) {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            // The event's position is relative to the frame, while the mouse handlers and
            // PreviewRect work in dialog coordinates.
            const QPoint at = pFrame->mapTo(pDialog, pMouse->position().toPoint());
            // On a release, buttons() no longer contains the button let go, so OnLButtonUp is
            // called with no left-button flag.
            const UINT nFlags = (pMouse->buttons() & Qt::LeftButton) != 0 ? MK_LBUTTON : 0;
            if (pEvent->type() == QEvent::MouseButtonPress && pMouse->button() == Qt::LeftButton)
                OnLButtonDown(nFlags, CPoint(at.x(), at.y()));
            else if (pEvent->type() == QEvent::MouseButtonRelease && pMouse->button() == Qt::LeftButton)
                OnLButtonUp(nFlags, CPoint(at.x(), at.y()));
            else if (pEvent->type() == QEvent::MouseMove)
                OnMouseMove(nFlags, CPoint(at.x(), at.y()));
            // The event goes on to the frame itself; the handler just listens.
            return false;
        };
        for (const int nType : {int(QEvent::MouseButtonPress), int(QEvent::MouseButtonRelease), int(QEvent::MouseMove)})
            pFilter->SetHandler(nType, mouse);
        pFrame->installEventFilter(pFilter);
        auto* pResize = new LambdaEventFilter(pDialog);
        pResize->SetHandler(int(QEvent::Resize), [this, pFrame, pDialog](QObject*, QEvent*) {
            const QRect frame(pFrame->mapTo(pDialog, QPoint(0, 0)), pFrame->size());
            // QRect::right() is the last pixel inside, CRect's right edge the first one outside: a
            // frame at 10 and 100 wide has right() 109 and is stored as 110.
            m_rcPreview = CRect(frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1);
            if (m_bHasPreview && m_pShownPreview)
                m_preview.SetImageHandle(m_pShownPreview->GetImage(), TRUE);
            return false;
        });
        pFrame->installEventFilter(pResize);
    });
}

CScanDlg::~CScanDlg()
{
    // The signal handlers go first, so that nothing the manager emits while disconnecting reaches
    // a dialog being destroyed.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    // The scanner is let go whenever the dialog goes.
    CScannerDeviceManager::Instance().Disconnect();
    // From here on lock() fails in tasks still waiting, and they return without touching the
    // dialog.
    m_pSelf.reset();
}

void CScanDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
}

// Null as long as there is no dialog widget, which is why the callers test the result before they
// use a control.
Ui::CScanDlg* CScanDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CScanDlg>() : nullptr;
}

// The weak pointer is tested when the task runs, not when it is posted. Callers use this to let
// the current handler return before the next step, such as a new scan or the closing of the
// dialog, begins.
template <typename F>
void CScanDlg::PostLater(F fn)
{
    PostTask([self = m_self, fn]() mutable {
        if (self.lock())
            fn();
    });
}

// At 8, also the value without a settings store, OnPreview and AcquirePage threshold the picture
// themselves.
int CScanDlg::ScanDepth() const
{
    return ScanSettingsStore() != nullptr ? ScanSettingsStore()->GetInt(PROP_SCAN_DEPTH) : 8;
}

// The order matters: the settings are read before the controls are filled, the signals are
// connected before a device is selected, and the slider gets its range before its value. The
// device comes last because connecting it may bring the ready signal, which needs the rest in
// place.
BOOL CScanDlg::OnInitDialog()
{
    // Used without a settings store: 406 is 0x196, that is deskew, automatic preview, automatic
    // crop, automatic resolution and multiple pages on, and invert off.
    DWORD nOptions = 406;
    if (IPropertiesOwner* pSettings = ScanSettingsStore()) {
        m_nResolution = m_nManualResolution = pSettings->GetInt(PROP_SCAN_RESOLUTION);
        m_nBrightness = pSettings->GetInt(PROP_SCAN_BRIGHTNESS);
        nOptions = pSettings->GetDword(PROP_SCAN_OPTIONS);
    }
    m_bDeskew = (nOptions & kOptionDeskew) != 0;
    m_bAutoResolution = (nOptions & kOptionAutoResolution) != 0;
    m_bMultiPage = (nOptions & kOptionMultiPage) != 0;
    m_nPagesToScan = 1;
    m_nDisplayedResolution = m_nResolution;
    m_dSkewAngle = 0;
    m_pScannedPreview.reset();
    m_pDisplayPreview.reset();
    m_pShownPreview.reset();
    pages.clear();

    CDialog::OnInitDialog();
    Ui::CScanDlg* pForm = Form();
    if (pForm == nullptr)
        return TRUE;
    for (const auto& [pCheck, nBit] : {std::pair{pForm->checkBox2, kOptionAutoPreview}, {pForm->checkBox3, kOptionAutoCrop},
                                       {pForm->checkBox4, kOptionInvert}}) {
        // Ticking the crop or invert box would otherwise run its handler while the dialog is still
        // being set up.
        const QSignalBlocker blocker(pCheck);
        pCheck->setChecked((nOptions & nBit) != 0);
    }
    {
        const QSignalBlocker deskew(pForm->checkBox1);
        pForm->checkBox1->setChecked(m_bDeskew);
        // OnAutoResolutionChanged reads the slider, whose range and value are set further down, so
        // it must not run yet.
        const QSignalBlocker resolution(pForm->checkBox6);
        pForm->checkBox6->setChecked(m_bAutoResolution);
    }

    // The device manager reports from the transfer's thread too: its texts
    // reach the label through the dialog's own thread.
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    if (CScannerSignals* pSignals = manager.GetSignals()) {
        m_connections.push_back(QObject::connect(pSignals, &CScannerSignals::status, this, [this](const CString& strText) {
            VLOG(2) << "Status: " << strText.GetString();
            if (Ui::CScanDlg* pStatusForm = Form())
                pStatusForm->labelStatus->setText(strText.ToQString());
        }));
        m_connections.push_back(QObject::connect(pSignals, &CScannerSignals::ready, this, [this] {
            EnableScanButtons(true);
            if (Ui::CScanDlg* pReadyForm = Form(); pReadyForm != nullptr && pReadyForm->checkBox2->isChecked())
                RequestAutomaticPreview();
        }));
        m_connections.push_back(
            QObject::connect(pSignals, &CScannerSignals::unready, this, [this] { EnableScanButtons(false); }));
        // The signal brings just the id; the name is looked up in the device list and stays empty
        // if the id is not there.
        m_connections.push_back(QObject::connect(pSignals, &CScannerSignals::deviceChanged, this, [this](const CString& id) {
            CString strName;
            for (const ScannerDeviceInfo& device : CScannerDeviceManager::Instance().GetDevices())
                if (device.id == id)
                    strName = device.name;
            VLOG(3) << "Device is changed. New device: [" << id.GetString() << "][" << strName.GetString() << "]";
            if (Ui::CScanDlg* pDeviceForm = Form())
                pDeviceForm->labelDevice->setText(pDeviceForm->labelDevice->fontMetrics().elidedText(
                    strName.ToQString(), Qt::ElideRight, pDeviceForm->labelDevice->width()));
        }));
        // Between a request to the device and its answer no other scanner can be chosen.
        m_connections.push_back(
            QObject::connect(pSignals, &CScannerSignals::deviceRequested, this, [this](CScannerSignals::Request request) {
                VLOG(3) << "Device requested [" << int(request) << "]";
                if (Ui::CScanDlg* pRequestForm = Form())
                    pRequestForm->selectScanner->setEnabled(false);
            }));
        m_connections.push_back(
            QObject::connect(pSignals, &CScannerSignals::deviceAnswered, this, [this](CScannerSignals::Request request) {
                VLOG(3) << "Device answered [" << int(request) << "]";
                if (Ui::CScanDlg* pAnswerForm = Form())
                    pAnswerForm->selectScanner->setEnabled(true);
            }));
    }
    // Twice a second OnTimer moves the dots at the end of the status text.
    SetTimer(kDotsTimer, 500, nullptr);
    // The first show starts the automatic preview.
    InstallEventFilter({int(QEvent::Show)});
    ShowBrightness();

    const QRect frame(pForm->previewFrame->mapTo(GetDialogWidget(), QPoint(0, 0)), pForm->previewFrame->size());
    m_rcPreview = CRect(frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1);
    m_bHasPreview = false;
    m_rcScanArea.SetRectEmpty();
    m_bDragging = false;

    OnDeskewChanged();
    // Cropping needs a picture to measure, so the box stays off until ShowPreview has one.
    pForm->checkBox3->setEnabled(false);
    m_bFirstShow = true;
    m_bPageRun = false;
    // A scroll bar limits its value to its range, which is 0 to 99 at first: set before the range,
    // 300 would end up as 99.
    pForm->scrollBar2->setRange(kMinResolution, kMaxResolution);
    pForm->scrollBar2->setPageStep(25);
    pForm->scrollBar2->setValue(m_nDisplayedResolution);
    OnAutoResolutionChanged();
    // Done before the device is selected, so that a ready signal arriving during the connection is
    // not undone. The signal turns the buttons on.
    EnableScanButtons(false);
    // With no saved device, or one that cannot be connected, the user is asked for a scanner at
    // once.
    if (!SelectSavedDevice())
        OnSelectScanner();
    return TRUE;
}

// Cancel is switched together with the scan buttons, so each path that turns them off needs one
// that turns them on again: the ready signal, the end of a scan or a failure.
void CScanDlg::EnableScanButtons(bool bEnable)
{
    Ui::CScanDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    pForm->pushButton1->setEnabled(bEnable);
    pForm->pushButton2->setEnabled(bEnable);
    pForm->pushButton3->setEnabled(bEnable);
    if (QPushButton* pCancel = pForm->buttonBox->button(QDialogButtonBox::Cancel))
        pCancel->setEnabled(bEnable);
}

void CScanDlg::SetStatus(const QString& strText)
{
    VLOG(4) << strText.toStdString();
    if (Ui::CScanDlg* pForm = Form())
        pForm->labelStatus->setText(strText);
}

// Shows m_nDisplayedResolution on the slider and the label. OnFinalScan reads the resolution back
// from the slider, so a new value must be shown before the next scan starts.
void CScanDlg::ShowResolution()
{
    if (Ui::CScanDlg* pForm = Form()) {
        pForm->scrollBar2->setSliderPosition(m_nDisplayedResolution);
        pForm->scrollBar2->setValue(m_nDisplayedResolution);
        pForm->label2->setText(QString::asprintf("%u dpi", unsigned(m_nDisplayedResolution)));
    }
}

void CScanDlg::ShowBrightness()
{
    if (Ui::CScanDlg* pForm = Form()) {
        // The range has to come first here too: with the bar's first range a brightness of -25
        // would be raised to 0.
        pForm->scrollBarBrightness->setRange(-100, 100);
        pForm->scrollBarBrightness->setSliderPosition(m_nBrightness);
        pForm->scrollBarBrightness->setValue(m_nBrightness);
        pForm->labelBrightnessValue->setText(BrightnessText(m_nBrightness));
    }
}

// Returns false if no device is saved or the connection fails; the label is then empty.
// OnInitDialog takes false as the sign to ask for a scanner.
bool CScanDlg::SelectSavedDevice()
{
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    // The text travels through the manager's own status signal, so it reaches the label by the
    // handler connected in OnInitDialog.
    if (CScannerSignals* pSignals = manager.GetSignals())
        emit pSignals->status(CString(DialogText("Selecting device...")));
    const ScannerDeviceInfo device = CScannerDeviceManager::LoadSavedDevice();
    const bool bConnected = !device.id.IsEmpty() && manager.ConnectDevice(device.id);
    if (Ui::CScanDlg* pForm = Form())
        pForm->labelDevice->setText(bConnected ? device.name.ToQString() : QString());
    return bConnected;
}

void CScanDlg::OnSelectScanner()
{
    // The choice is not handed over directly: SelectSavedDevice reads it back from the saved
    // device.
    if (SelectScannerSource(this))
        SelectSavedDevice();
}

// bFullArea counts for a final scan alone, since a preview takes the whole bed in any case. A
// final scan without it is cut to the drawn area, if there is one.
void CScanDlg::ApplyScanSettings(bool bPreview, bool bFullArea)
{
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    // Starting from the manager's current settings keeps the fields that are not set below.
    ScanSettings settings = manager.GetSettings();
    const int nDepth = ScanDepth();
    settings.brightness = float(std::clamp(m_nBrightness, -100, 100));
    settings.contrast = 0;
    if (nDepth >= 2)
        settings.mode = 1;
    settings.bitDepth = nDepth;
    settings.rangeMin = -100.0f;
    settings.rangeMax = 100.0f;
    settings.cropLeft = settings.cropTop = 0;
    // The whole bed is the default; GetScanAreaInches replaces it below for a final scan.
    settings.cropRight = settings.cropBottom = kScanFullBed;
    if (bPreview) {
        settings.xResolution = settings.yResolution = float(kPreviewDpi);
    } else {
        settings.xResolution = settings.yResolution = float(m_nResolution);
        if (!bFullArea)
            GetScanAreaInches(&settings.cropLeft, &settings.cropTop, &settings.cropRight, &settings.cropBottom);
    }
    manager.SetSettings(settings);
    manager.ApplySettings();
}

void CScanDlg::RequestAutomaticPreview()
{
    // The ready signal and the first show both ask for a preview as the
    // dialog opens: one preview serves both.
    if (m_bPreviewQueued || m_bScanning)
        return;
    m_bPreviewQueued = true;
    PostLater([this] {
        // Cleared before the preview starts, so that a later ready signal can queue another one.
        m_bPreviewQueued = false;
        OnPreview();
    });
}

void CScanDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    Ui::CScanDlg* pForm = Form();
    if (bShow && m_bFirstShow && pForm != nullptr && pForm->checkBox2->isChecked()) {
        // Without a scanner there is nothing to preview: the dialog opens
        // with its buttons off rather than with "Scanner not ready.".
        if (CScannerDeviceManager::Instance().IsDeviceSelected())
            RequestAutomaticPreview();
        m_bFirstShow = false;
    }
}

// With the device ready, scans at once and shows the result. Otherwise the old preview is dropped
// and a timer waits for the device; OnTimer then calls this method again, and that call takes the
// first path.
void CScanDlg::OnPreview()
{
    VLOG(6) << "Starting scan preview";
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    // A call that comes while Scan is still running is dropped.
    if (m_bScanning)
        return;
    if (manager.IsTransferReady()) {
        ApplyScanSettings(true, true);
        VLOG(6) << "Acquire image";
        m_bScanning = true;
        CImage scanned = manager.Scan();
        m_bScanning = false;
        // Null means that no picture came; the buttons then go back on and the preview shown
        // before stays.
        if (ImageDesc* pImage = scanned.GetImage()) {
            ConvertToGrey8(pImage);
            VLOG(6) << "Image acquisition successfull";
            if (ScanDepth() == 8) {
                // Override cursors form a stack in Qt, so each one set needs its restore.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                ThresholdInPlace(pImage, ComputeGreyThreshold(pImage));
                InvertImage(pImage);
                QApplication::restoreOverrideCursor();
            }
            EnableScanButtons(true);
            // The picture moves into the shared pointer, where it stays as the unrotated version
            // that OnDeskewChanged can go back to.
            m_pScannedPreview = std::make_shared<CImage>(std::move(scanned));
            ShowPreview();
        } else {
            VLOG(6) << "Image acquisition failed";
            EnableScanButtons(true);
        }
        return;
    }
    VLOG(6) << "Transfer is not ready";
    // The old skew angle goes with the old pictures, or the next page would be turned by an angle
    // measured on another one.
    m_pScannedPreview.reset();
    m_pDisplayPreview.reset();
    m_dSkewAngle = 0;
    if (m_bHasPreview)
        ClearPreview();
    SetStatus(StringText(IDS_INITIALIZING_SCANNER));
    SetStatus(StringText(IDS_PRESCANNING));
    EnableScanButtons(false);
    ApplyScanSettings(true, true);
    if (manager.IsDeviceSelected()) {
        // Asks four times a second whether the transfer is ready.
        SetTimer(kRetryPreviewTimer, 250, nullptr);
        return;
    }
    VLOG(6) << "Device is not selected";
    // A transfer the user cancelled needs no message that the scanner is not ready.
    if (manager.IsCancelled()) {
        VLOG(6) << "Transfer was cancelled";
    } else {
        AfxMessageBox(IDS_SCANNER_NOT_READY, MB_ICONINFORMATION);
        VLOG(6) << "Transfer was not cancelled";
    }
    EnableScanButtons(true);
}

// m_rcScanArea keeps its value, but without a preview GetScanAreaInches ignores it and gives the
// full bed.
void CScanDlg::ClearPreview()
{
    // The control gives up the picture before m_pShownPreview, which holds it, is released.
    m_preview.SetImageHandle(nullptr, FALSE);
    m_preview.m_rcFrame.SetRectEmpty();
    m_preview.Invalidate();
    m_pShownPreview.reset();
    m_bHasPreview = false;
}

// Needs m_pScannedPreview to be set. The scan itself stays untouched; skew and stave spacing are
// measured on a copy, which is straightened and kept as the second version. If the copy cannot be
// made, both versions are the scan.
void CScanDlg::ShowPreview()
{
    m_pDisplayPreview = m_pScannedPreview;
    const ImageDesc* pScanned = m_pScannedPreview->GetImage();
    ImageDesc* pCopy = nullptr;
    if (NewGearImage(GetImageHeight(pScanned), GetImageWidth(pScanned), pScanned->dib, &pCopy) == 0 && pCopy != nullptr) {
        // Stands if the suggestion below does not differ from the resolution of the copy.
        m_nDetectedResolution = m_nResolution;
        int nSpacing = 0;
        // Gives the angle as its result and the stave spacing through nSpacing, from which the
        // next line works out a resolution.
        m_dSkewAngle = DetectStaffSkew(pCopy, true, nSpacing);
        const int nSuggested = ResolutionForSpacing(nSpacing, GetXRes(pCopy), GetYRes(pCopy));
        Ui::CScanDlg* pForm = Form();
        if (nSuggested != GetYRes(pCopy)) {
            m_nDetectedResolution = nSuggested;
            if (pForm != nullptr)
                pForm->checkBox6->setEnabled(true);
        } else {
            if (pForm != nullptr)
                pForm->checkBox6->setEnabled(false);
            // The scan already has the suggested resolution, so there is nothing to switch to and
            // the box is cleared and disabled.
            m_bAutoResolution = false;
        }
        if (pForm != nullptr) {
            // The handler is called directly below when the option is on; the blocked signal keeps
            // it from running a second time.
            const QSignalBlocker blocker(pForm->checkBox6);
            pForm->checkBox6->setChecked(m_bAutoResolution);
        }
        if (m_bAutoResolution)
            OnAutoResolutionChanged();
        if (m_dSkewAngle != 0)
            RotateImage(pCopy, m_dSkewAngle, 0);
        m_pDisplayPreview = std::make_shared<CImage>(pCopy);
    }
    m_pShownPreview = m_bDeskew ? m_pDisplayPreview : m_pScannedPreview;
    m_preview.SetImageHandle(m_pShownPreview->GetImage(), TRUE);
    m_bHasPreview = true;
    if (QWidget* pDialog = GetDialogWidget()) {
        // The mouse may already rest over the preview, and without a move no event would set the
        // cross.
        const QPoint at = pDialog->mapFromGlobal(QCursor::pos());
        UpdateMouseInPreview(CPoint(at.x(), at.y()));
        if (m_bMouseInPreview) {
            m_nEdgeCursor = kCursorCross;
            ApplyEdgeCursor();
        }
    }
    // Finds the content of the new picture if the crop box is ticked, and otherwise clears an area
    // left from the picture before.
    OnCroppingChanged();
    if (Ui::CScanDlg* pForm = Form())
        pForm->checkBox3->setEnabled(true);
}

// The controls are read first, as their state decides how the page is scanned. If the device is
// ready AcquirePage does the rest; if not, the run of pages is prepared and the user is asked
// whether to try again.
void CScanDlg::OnFinalScan()
{
    Ui::CScanDlg* pForm = Form();
    if (pForm != nullptr) {
        m_nResolution = pForm->scrollBar2->value();
        m_bDeskew = pForm->checkBox1->isChecked();
        m_bAutoResolution = pForm->checkBox6->isChecked();
    }
    VLOG(6) << "Starting scan...";
    if (m_nPagesToScan < 1 || m_nPagesToScan > kMaxPages) {
        VLOG(6) << "Invalid page number";
        return;
    }
    SetStatus(StringText(IDS_INITIALIZING_SCANNER));
    ApplyScanSettings(false, false);
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    if (manager.IsTransferReady()) {
        AcquirePage();
        return;
    }
    EnableScanButtons(false);
    // The first attempt of a run empties the list; a retry finds the flag set and keeps the pages
    // it already has.
    if (!m_bPageRun) {
        pages.clear();
        m_nTargetPages = m_nPagesToScan;
        m_bPageRun = true;
    }
    // With 2 pages held and 1 to scan the target is 3. The limit of kMaxPages may lower it, and
    // the next line then cuts the number still to scan to match.
    m_nTargetPages = std::min(int(pages.size()) + m_nPagesToScan, kMaxPages);
    m_nPagesToScan = m_nTargetPages - int(pages.size());
    if (m_nTargetPages < 2) {
        SetStatus(StringText(IDS_SCANNING_IMAGE));
    } else {
        // The page being scanned is the one after those held, hence the + 1.
        SetStatus(QString::asprintf(StringText(IDS_SCANNING_PAGE_OF).toUtf8().constData(), unsigned(pages.size() + 1),
                                    unsigned(m_nTargetPages)));
    }
    ApplyScanSettings(false, false);
    if (pForm != nullptr)
        pForm->checkBox3->setEnabled(m_bHasPreview);
    RetryOrEndTheRun(true);
}

// Without bAsk the run ends at once, as after a scan the user cancelled. Retry keeps the pages
// scanned so far, while ending drops them and closes the dialog. Both follow-ups are posted, so
// the caller can return first.
void CScanDlg::RetryOrEndTheRun(bool bAsk)
{
    if (bAsk && AfxMessageBox(IDS_SCANNER_NOT_READY, MB_RETRYCANCEL | MB_ICONINFORMATION) == IDRETRY) {
        EnableScanButtons(true);
        PostLater([this] { OnFinalScan(); });
        return;
    }
    m_bPageRun = false;
    pages.clear();
    EnableScanButtons(true);
    PostLater([this] { OnCancel(); });
}

// Scans one page and brings it to its final form: threshold, check of the resolution, deskew,
// inversion, dpi. Then it asks for the next page or finishes. The page can leave this path early,
// when it did not come or when it is to be scanned again.
void CScanDlg::AcquirePage()
{
    VLOG(6) << "Acquire Image";
    CScannerDeviceManager& manager = CScannerDeviceManager::Instance();
    // While this is set, OnPreview and RequestAutomaticPreview refuse to start.
    m_bScanning = true;
    CImage scanned = manager.Scan();
    m_bScanning = false;
    // From here the page belongs to this method: it is either deleted before a new scan or handed
    // to pages further down.
    ImageDesc* pPage = scanned.Detach();
    Ui::CScanDlg* pForm = Form();
    if (pPage != nullptr) {
        ConvertToGrey8(pPage);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Scanning at 8 bits, the program thresholds: the page becomes
        // bilevel with the paper as its set bits, as the holders keep pages.
        // The scanner's dark is the ink, however much of the page it covers
        // (a negative is what the Invert box is for).
        if (ScanDepth() == 8)
            BinarizeDarkAsInk(&pPage, ComputeGreyThreshold(pPage));
        QApplication::restoreOverrideCursor();
        // The manual choice is what OnAutoResolutionChanged returns to when the option is switched
        // off, so an automatic value must not overwrite it.
        if (!m_bAutoResolution)
            m_nManualResolution = m_nResolution;

        // Music scanned too coarse or too fine for recognition: offer the
        // resolution at which a stave space is 23 pixels.
        int nSuggested = 0;
        if (GetImageType(pPage) == kImageBilevel) {
            nSuggested = SuggestScanResolution(pPage);
        } else if (ImageDesc* pBilevel = NewImageDesc()) {
            // The suggestion needs a bilevel picture; thresholding a copy leaves the page in its
            // grey form.
            CopyImage(pBilevel, pPage);
            if (BinarizeDarkAsInk(&pBilevel, ComputeGreyThreshold(pBilevel)) == 0)
                nSuggested = SuggestScanResolution(pBilevel);
            DeleteImage(pBilevel);
        }
        if (std::abs(nSuggested - GetYRes(pPage)) > kSuggestionTolerance
            && m_nAcceptedSuggestions < kMaxSuggestionsInARow) {
            CString strText;
            strText.Format(StringText(IDS_SCAN_AT).toUtf8().constData(), nSuggested);
            CCheckedMessageBox box;
            if (box.ShowYesNo(IDS_SCANNING_CAPTION, strText.GetString(), IDS_RESET, IDS_IGNORE) == IDYES) {
                // The page is scanned again at the new resolution: this one
                // would only stand twice in the list.
                DeleteImage(pPage);
                m_nResolution = m_nDisplayedResolution = nSuggested;
                ++m_nAcceptedSuggestions;
                // Has to come before the new scan, which takes its resolution from the slider and
                // would otherwise use the old one.
                ShowResolution();
                PostLater([this] { OnFinalScan(); });
                return;
            }
        } else {
            // Reached when the resolution is close enough, and also when two suggestions in a row
            // have been accepted; the count then starts again for the next page.
            m_nAcceptedSuggestions = 0;
        }
    }
    if (pForm != nullptr)
        pForm->checkBox3->setEnabled(m_bHasPreview);

    if (pPage == nullptr) {
        // A page that did not come is never listed, so that Retry leaves
        // nothing empty to save.
        RetryOrEndTheRun(!manager.IsCancelled());
        return;
    }

    // The angle outlives the preview: m_dSkewAngle was measured in ShowPreview and is used just
    // below to turn the page.
    ClearPreview();
    if (m_bDeskew) {
        SetStatus(StringText(IDS_DESKEWING));
        if (m_dSkewAngle != 0)
            RotateImage(pPage, m_dSkewAngle, 0);
    }
    // The page's own pixels change here, whereas OnInvertChanged affects just the way the preview
    // is painted.
    if (pForm != nullptr && pForm->checkBox4->isChecked())
        InvertImage(pPage);
    if (pPage->dib != nullptr) {
        // The page's whole dots per inch, from its pixels per metre rounded:
        // the library's quick dpi (a 39th) is a little high, and written back
        // it made a 300 dpi page 304 dpi.
        pPage->dib->biXPelsPerMeter = DpiToPixelsPerMetre(std::lround(pPage->dib->biXPelsPerMeter * 0.0254));
        // At 300 dpi the header holds 11811 pixels per metre; times 0.0254 that is 299.999, which
        // rounds back to 300.
        pPage->dib->biYPelsPerMeter = DpiToPixelsPerMetre(std::lround(pPage->dib->biYPelsPerMeter * 0.0254));
    }
    // The list takes the page over, so nothing below may delete it.
    pages.emplace_back(pPage);
    if (!m_bMultiPage)
        --m_nPagesToScan;
    ShowResolution();

    // With multiple pages on, the question comes after each page and the user decides when to
    // stop; otherwise it comes until the target is reached.
    if (int(pages.size()) < m_nTargetPages || m_bMultiPage) {
        QMessageBox box(QMessageBox::Warning, DialogText("Scan"),
                        DialogText("Place next page into scanner.\nNumber of pages scanned: %1").arg(pages.size()),
                        QMessageBox::NoButton, AfxGetMainWnd() != nullptr ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
        QPushButton* pNext = box.addButton(DialogText("Next Page"), QMessageBox::AcceptRole);
        QPushButton* pFinish = box.addButton(DialogText("Finish"), QMessageBox::DestructiveRole);
        QPushButton* pCancel = box.addButton(DialogText("Cancel"), QMessageBox::RejectRole);
        box.setObjectName("NextPageBox");
        box.layout()->setSizeConstraint(QLayout::SetFixedSize);
        box.exec();
        // Going on leads to a new preview if the automatic preview box is ticked; if not, the
        // buttons come back and the user starts the next scan.
        if (box.clickedButton() == pNext) {
            if (pForm != nullptr && pForm->checkBox2->isChecked())
                OnPreview();
            else
                EnableScanButtons(true);
        } else if (box.clickedButton() == pCancel) {
            m_bPageRun = false;
            EnableScanButtons(true);
            SetStatus(QString());
            // Cancel throws away the pages of the run but leaves the dialog open for another try.
            pages.clear();
        } else {
            (void)pFinish;
            m_bPageRun = false;
            EnableScanButtons(true);
            SetStatus(QString());
            Finish();
        }
        return;
    }
    m_bPageRun = false;
    EnableScanButtons(true);
    Finish();
}

// The pages stay in the list when the dialog ends with IDOK, while OnCancel empties it. The
// settings are saved before the dialog ends because SaveSettings reads the boxes of the form.
void CScanDlg::Finish()
{
    if (m_bHasPreview)
        ClearPreview();
    m_pScannedPreview.reset();
    m_pDisplayPreview.reset();
    SaveSettings();
    EndDialog(IDOK);
}

void CScanDlg::SaveSettings()
{
    IPropertiesOwner* pSettings = ScanSettingsStore();
    Ui::CScanDlg* pForm = Form();
    if (pSettings == nullptr || pForm == nullptr)
        return;
    // The manual resolution is saved, not the one in use, which may come from the automatic
    // choice.
    pSettings->SetInt(PROP_SCAN_RESOLUTION, m_nManualResolution);
    pSettings->SetInt(PROP_SCAN_BRIGHTNESS, m_nBrightness);
    // Clears the bits this dialog sets and keeps the rest, the multi-page bit among them. A stored
    // 406 leaves 256; with deskew and automatic preview ticked it becomes 262.
    DWORD nOptions = pSettings->GetDword(PROP_SCAN_OPTIONS)
                     & ~(kOptionDeskew | kOptionAutoPreview | kOptionAutoCrop | kOptionInvert | kOptionAutoResolution);
    nOptions |= m_bDeskew ? kOptionDeskew : 0;
    nOptions |= pForm->checkBox2->isChecked() ? kOptionAutoPreview : 0;
    nOptions |= pForm->checkBox3->isChecked() ? kOptionAutoCrop : 0;
    nOptions |= pForm->checkBox4->isChecked() ? kOptionInvert : 0;
    nOptions |= m_bAutoResolution ? kOptionAutoResolution : 0;
    pSettings->SetDword(PROP_SCAN_OPTIONS, nOptions);
}

// Nothing is saved on this way out. RetryOrEndTheRun comes here too when a run is given up.
void CScanDlg::OnCancel()
{
    if (m_bHasPreview)
        ClearPreview();
    m_pScannedPreview.reset();
    m_pDisplayPreview.reset();
    pages.clear();
    KillTimer(kDotsTimer);
    // A timer still waiting for the device would otherwise start a preview in a dialog that is
    // closing.
    KillTimer(kRetryPreviewTimer);
    EndDialog(IDCANCEL);
}

// The defaults go to the dialog alone; the settings store changes when Finish saves.
void CScanDlg::OnResetToDefault()
{
    m_nResolution = m_nDisplayedResolution = kDefaultResolution;
    ShowResolution();
    m_nBrightness = kDefaultBrightness;
    ShowBrightness();
    m_bDeskew = true;
    Ui::CScanDlg* pForm = Form();
    if (pForm != nullptr) {
        // OnDeskewChanged takes its state from the box, so the box is ticked first, with its
        // signal blocked because the handler is called directly below.
        const QSignalBlocker deskew(pForm->checkBox1);
        pForm->checkBox1->setChecked(true);
    }
    OnDeskewChanged();
    if (pForm != nullptr) {
        const QSignalBlocker crop(pForm->checkBox3);
        pForm->checkBox3->setChecked(true);
    }
    OnCroppingChanged();
    m_bMultiPage = true;
    OnAutoResolutionChanged();
}

// Chooses between the two pictures ShowPreview kept, so switching needs neither a new scan nor a
// new rotation. The scan area stays where it was.
void CScanDlg::OnDeskewChanged()
{
    Ui::CScanDlg* pForm = Form();
    if (pForm != nullptr)
        m_bDeskew = pForm->checkBox1->isChecked();
    if (m_bHasPreview && m_pDisplayPreview && m_pScannedPreview) {
        m_pShownPreview = m_bDeskew ? m_pDisplayPreview : m_pScannedPreview;
        m_preview.SetImageHandle(m_pShownPreview->GetImage(), TRUE);
        ShowScanArea();
    }
    m_preview.Invalidate();
}

void CScanDlg::OnCroppingChanged()
{
    // An area drawn by hand is lost here, whether the box is ticked or cleared. If it stays empty,
    // the final scan takes the whole bed.
    m_rcScanArea.SetRectEmpty();
    Ui::CScanDlg* pForm = Form();
    if (m_bHasPreview && pForm != nullptr && pForm->checkBox3->isChecked()) {
        CRect content;
        if (m_preview.FindContentRect(&content))
            m_rcScanArea = content;
    }
    Invalidate();
    ShowScanArea();
}

void CScanDlg::OnInvertChanged()
{
    if (!m_bHasPreview)
        return;
    m_preview.m_bInverted = m_preview.m_bInverted != 0 ? 0 : 1;
    m_preview.Invalidate();
}

void CScanDlg::OnAutoResolutionChanged()
{
    Ui::CScanDlg* pForm = Form();
    if (pForm != nullptr) {
        m_nResolution = pForm->scrollBar2->value();
        m_bAutoResolution = pForm->checkBox6->isChecked();
    }
    // The detected value counts only if the option is on and a preview has given one; until then
    // the manual resolution stays in use.
    const int nResolution = m_bAutoResolution && m_nDetectedResolution > 0 ? m_nDetectedResolution : m_nManualResolution;
    m_nResolution = m_nDisplayedResolution = nResolution;
    ShowResolution();
    if (pForm != nullptr) {
        // The slider can be moved only while the resolution is chosen by hand.
        pForm->scrollBar2->setEnabled(!m_bAutoResolution);
        pForm->label2->setEnabled(!m_bAutoResolution);
    }
}

void CScanDlg::OnScrollBar(int nControlId, UINT nCode, int nPos)
{
    if (nControlId == IDC_RESOLUTION) {
        // Pages go to the next multiple of 25 below or above.
        const int nValue = ScrolledValue(m_nDisplayedResolution, nCode, nPos, [](int n, bool bUp) {
            // From 310 a page up gives 325 and a page down 300. From 300, already a multiple, down
            // gives 275, which is what the n - 1 is for.
            return bUp ? (n / 25 + 1) * 25 : (n - 1) / 25 * 25;
        });
        m_nDisplayedResolution = m_nResolution = std::clamp(nValue, kMinResolution, kMaxResolution);
        // A move of the slider is a choice by hand, so it is also the value that gets saved.
        m_nManualResolution = m_nResolution;
        ShowResolution();
    } else if (nControlId == IDC_BRIGHTNESS) {
        const int nValue =
            ScrolledValue(m_nBrightness, nCode, nPos, [](int n, bool bUp) { return bUp ? n + 10 : n - 10; });
        m_nBrightness = std::clamp(nValue, -100, 100);
        ShowBrightness();
    }
}

void CScanDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kRetryPreviewTimer) {
        if (CScannerDeviceManager::Instance().IsTransferReady()) {
            // Stopped before the preview starts, so that it does not fire again during the scan.
            KillTimer(kRetryPreviewTimer);
            OnPreview();
        }
    } else if (nIDEvent == kDotsTimer) {
        // The label's text is the only state of the animation, so a new status is picked up at the
        // next tick.
        if (Ui::CScanDlg* pForm = Form())
            pForm->labelStatus->setText(AnimateTrailingDots(CString(pForm->labelStatus->text()), 6).ToQString());
    }
    CDialog::OnTimer(nIDEvent);
}

void CScanDlg::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kDotsTimer);
}

// ---------------------------------------------------------------- the scan area

CRect CScanDlg::PreviewRect() const
{
    // Where the layout put the preview frame now: it moves with the dialog's
    // layout without being resized.
    QVQtDialog* pDialog = GetDialogWidget();
    // Found by its object name, which must match the form. If it is not found, the rectangle noted
    // at the last resize has to do.
    QWidget* pFrame = pDialog != nullptr ? pDialog->findChild<QWidget*>("previewFrame") : nullptr;
    if (pFrame == nullptr)
        return m_rcPreview;
    const QPoint topLeft = pFrame->mapTo(pDialog, QPoint(0, 0));
    return CRect(topLeft.x(), topLeft.y(), topLeft.x() + pFrame->width(), topLeft.y() + pFrame->height());
}

// The point is first held within the preview frame, then made relative to the picture. With the
// frame at 20 and the picture 5 further in, 125 becomes 100; a mouse at 10 is held at 20 and gives
// -5, so points in the margin lie outside the picture.
CPoint CScanDlg::ToPicturePoint(CPoint point) const
{
    const CRect preview = PreviewRect();
    const CPoint origin = m_preview.GetOrigin();
    const long x = std::clamp(long(point.x), long(preview.left), long(preview.right));
    const long y = std::clamp(long(point.y), long(preview.top), long(preview.bottom));
    return CPoint(int(x - preview.left - origin.x), int(y - preview.top - origin.y));
}

int CScanDlg::HitTestScanArea(CPoint point) const
{
    const CRect preview = PreviewRect();
    if (m_rcScanArea.IsRectEmpty())
        return 0;
    const CRect& a = m_rcScanArea;
    const int nSmaller = int(std::min(a.Width(), a.Height()));
    // How far a band reaches to either side of an edge: 8, or a quarter of the smaller side for
    // small areas. At 20 wide it is 5, which leaves the middle free for starting a new area.
    const int m = (nSmaller & ~3) < 32 ? nSmaller / 4 : 8;
    CRect client(0, 0, int(preview.Width()), int(preview.Height()));
    const auto band = [&client](long l, long t, long r, long b) {
        CRect rect{int(l), int(t), int(r), int(b)};
        CRect clipped;
        clipped.IntersectRect(&rect, &client);
        return clipped;
    };
    // The bands run past the corners, so that a point near a corner lies in two of them: close to
    // the top-left one the result is 1 + 2 = 3.
    const CRect left = band(a.left - m, a.top - m, a.left + m, a.bottom + m);
    const CRect top = band(a.left - m, a.top - m, a.right + m, a.top + m);
    const CRect right = band(a.right - m, a.top - m, a.right + m, a.bottom + m);
    const CRect bottom = band(a.left - m, a.bottom - m, a.right + m, a.bottom + m);
    return (left.PtInRect(point) ? 1 : 0) | (top.PtInRect(point) ? 2 : 0) | (right.PtInRect(point) ? 4 : 0)
           | (bottom.PtInRect(point) ? 8 : 0);
}

// Opposite corners share a cursor: 3 is left and top, 12 right and bottom; 6 is top and right, 9
// left and bottom. With no edge the cross shows that a new area can be drawn.
int CScanDlg::CursorForEdges(int nEdges)
{
    switch (nEdges) {
    case 1:
    case 4:
        return kCursorSizeWe;
    case 2:
    case 8:
        return kCursorSizeNs;
    case 3:
    case 12:
        return kCursorSizeNwse;
    case 6:
    case 9:
        return kCursorSizeNesw;
    default:
        return kCursorCross;
    }
}

// Returns false, with the full bed as the result, if there is no preview or no area.
bool CScanDlg::GetScanAreaInches(double* pLeft, double* pTop, double* pRight, double* pBottom) const
{
    if (!m_bHasPreview || m_rcScanArea.IsRectEmpty()) {
        *pLeft = *pTop = 0;
        *pRight = *pBottom = kScanFullBed;
        return false;
    }
    const CSize picture = m_preview.GetPictureSize();
    const int pw = int(picture.cx);
    const int ph = int(picture.cy);
    const int f = m_preview.GetFactor();
    const double e = CScannerDeviceManager::Instance().GetEffectiveResolution();
    // The factor undoes the reduction of the picture: 200 pixels at a factor of 4, scanned at 100
    // dpi, are 8 inches.
    const double W = double(f * pw) / e;
    const double H = double(f * ph) / e;
    // Measures from the middle of the picture: with n = 200 and X = 8 there are 25 pixels to the
    // inch, so a = 50 gives (50 - 100) / 25 + 4 = 2 inches. The limits below catch areas drawn
    // into the margin and the half pixel an odd n adds.
    const auto map = [](long a, int n, double X) { return double(a - (n + 1) / 2) / (double(n) / X) + X / 2; };
    *pLeft = std::max(0.0, map(m_rcScanArea.left, pw, W));
    *pTop = std::max(0.0, map(m_rcScanArea.top, ph, H));
    *pRight = std::min(W, map(m_rcScanArea.right, pw, W));
    *pBottom = std::min(H, map(m_rcScanArea.bottom, ph, H));
    return true;
}

// The frame is a copy, so each change of m_rcScanArea shows only after this call.
void CScanDlg::ShowScanArea()
{
    m_preview.m_rcFrame = m_rcScanArea;
    m_preview.Invalidate();
}

void CScanDlg::UpdateMouseInPreview(CPoint point)
{
    m_bMouseInPreview = PreviewRect().PtInRect(point) != FALSE;
}

void CScanDlg::ApplyEdgeCursor()
{
    Ui::CScanDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    if (m_bMouseInPreview && m_bHasPreview && m_nEdgeCursor != 0)
        pForm->previewFrame->setCursor(CursorShapeOf(m_nEdgeCursor));
    else
        pForm->previewFrame->setCursor(CursorShapeOf(kCursorArrow));
}

// Near an edge the drag changes the area that is there; elsewhere it starts a new one.
void CScanDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    UpdateMouseInPreview(point);
    if (m_bMouseInPreview && m_bHasPreview && !m_bDragging) {
        const CPoint p = ToPicturePoint(point);
        m_nDraggedEdges = HitTestScanArea(p);
        if (m_nDraggedEdges == 0) {
            if (m_rcScanArea.left == 0 && m_rcScanArea.top == 0 && m_rcScanArea.right == 0 && m_rcScanArea.bottom == 0)
                m_preview.m_rcFrame.SetRectEmpty();
            else
                ShowScanArea();
            // The new area starts without size, while the old frame stays in view until the first
            // move. A click without a move leaves it empty, and an empty area means the full bed.
            m_rcScanArea = CRect(p, p);
        }
        m_bDragging = true;
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CScanDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    UpdateMouseInPreview(point);
    if (m_bHasPreview) {
        const CPoint p = ToPicturePoint(point);
        if ((nFlags & MK_LBUTTON) != 0 && m_bDragging) {
            // Outside the preview the cursor kept from the last move stays, but the drag goes on,
            // with the point held at the frame's edge by ToPicturePoint.
            if (m_bMouseInPreview)
                m_nEdgeCursor = CursorForEdges(m_nDraggedEdges);
            MoveDraggedEdges(m_rcScanArea, m_nDraggedEdges, p);
            ShowScanArea();
        } else if (m_bMouseInPreview) {
            m_nEdgeCursor = CursorForEdges(HitTestScanArea(p));
        }
        ApplyEdgeCursor();
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CScanDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    UpdateMouseInPreview(point);
    if (m_bHasPreview && m_bDragging) {
        const CPoint p = ToPicturePoint(point);
        MoveDraggedEdges(m_rcScanArea, m_nDraggedEdges, p);
        // A corner dragged past its opposite leaves the edges crossed, and such a rectangle counts
        // as empty: left 80 and right 30 become 30 and 80.
        m_rcScanArea.NormalizeRect();
        ShowScanArea();
    }
    // Cleared even if the preview went away during the drag, or the next press would be ignored.
    m_bDragging = false;
    CDialog::OnLButtonUp(nFlags, point);
}

} // namespace qv
