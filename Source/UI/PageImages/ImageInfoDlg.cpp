/*
 * Runs a dialog that describes one page of an image file, and prepares the page for it.
 * ShowImageInfo loads the file, copies out one page and passes it to ShowPageInfo, which makes a
 * bilevel copy where needed, fills the dialog and runs it. Title, type, folder and page number
 * travel through DoDataExchange, while Refresh writes size, depth and resolution straight into the
 * controls, again after each change of unit. The unit comes from the settings at the start and is
 * stored on OK.
 */
#include "UI/PageImages/ImageInfoDlg.h"

#include "Ids/PropertyIds.h"
#include "Image/ImageDesc.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "UI/WindowsApp.h"

#include "ui_ImageInfoDlg.h"

#include <QtWidgets/QButtonGroup>

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// The unit labels of size and resolution.
constexpr UINT kInfoSizeLabels[] = {24712, 24714, 24715};   // pixels, inches, mm
// Both label arrays are indexed by ImageInfoUnit, so a new unit needs an entry in each. Pixels
// have no resolution unit of their own and share dpi with inches.
constexpr UINT kInfoResolutionLabels[] = {24713, 24713, 24716}; // dpi, dpi, dpmm

// May be null: the callers check, and without settings the unit starts as pixels and is not
// stored.
IPropertiesOwner* InfoSettings()
{
    return GetWindowsAppSettings();
}

CString LoadInfoText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    return strText;
}

} // namespace

IMPLEMENT_DYNAMIC(CImageInfoDlg, CDialog)

BEGIN_MESSAGE_MAP(CImageInfoDlg, CDialog)
END_MESSAGE_MAP()

CImageInfoDlg::CImageInfoDlg(CWnd* pParent) : CDialog(IDD_IMAGE_INFO, pParent)
{
    RegisterFormFactory<Ui::CImageInfoDlg>([this](Ui::CImageInfoDlg& ui, QVQtDialog*) {
        SetControlID(ui.labelTitle, IDC_INFO_TITLE, 0);
        SetControlID(ui.labelPage, IDC_INFO_PAGE, 0);
        SetControlID(ui.labelType, IDC_INFO_TYPE, 0);
        SetControlID(ui.labelFolder, IDC_INFO_FOLDER, 0);
        SetControlID(ui.labelBitsPerPixel, IDC_INFO_BITS, 0);
        SetControlID(ui.labelWidth, IDC_INFO_WIDTH, 0);
        SetControlID(ui.labelWidthUnit, IDC_INFO_WIDTH_UNIT, 0);
        SetControlID(ui.labelHeight, IDC_INFO_HEIGHT, 0);
        SetControlID(ui.labelHeightUnit, IDC_INFO_HEIGHT_UNIT, 0);
        SetControlID(ui.labelHorizontalResolution, IDC_INFO_XRES, 0);
        SetControlID(ui.labelHorizontalResolutionUnit, IDC_INFO_XRES_UNIT, 0);
        SetControlID(ui.labelVerticalResolution, IDC_INFO_YRES, 0);
        SetControlID(ui.labelVerticalResolutionUnit, IDC_INFO_YRES_UNIT, 0);
        // This one ID stands for the whole radio group: DDX_Radio exchanges the index of the
        // chosen button with m_nUnit.
        SetControlID(ui.radioButtonPixel, IDC_INFO_UNIT, kKindGroupRadioButton);
        SetControlID(ui.framePreview, IDC_INFO_PREVIEW, 0);
        ui.framePreview->SetOwner(&m_preview);
        QObject::connect(ui.buttonGroup, &QButtonGroup::buttonClicked, this, [this] { OnUnitChanged(); });
    });
}

CImageInfoDlg::~CImageInfoDlg() = default;

// Only the pointer is kept, so the image must live until the dialog has closed.
void CImageInfoDlg::SetImage(const ImageDesc* pImage)
{
    m_pImage = pImage;
}

// "/scans/suite.v2.tif" gives the folder "/scans", the title "suite.v2" and the type "TIF".
void CImageInfoDlg::SetFile(const CString& strPath, int nPage)
{
    const int nSlash = strPath.ReverseFind('/');
    CString strName = strPath;
    m_strFolder.Empty();
    if (nSlash > 0) {
        m_strFolder = strPath.Left(nSlash);
        strName = strPath.Mid(nSlash + 1);
    }
    const int nDot = strName.ReverseFind('.');
    m_strTitle = strName;
    m_strType.Empty();
    // A dot in first place starts no type: ".scan" stays whole as the title and the type is empty.
    if (nDot > 0) {
        m_strTitle = strName.Left(nDot);
        m_strType = strName.Mid(nDot + 1);
        m_strType.MakeUpper();
    }
    m_nPage = nPage;
}

void CImageInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INFO_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_INFO_TITLE, m_strTitle);
    DDX_TextInt(pDX, IDC_INFO_PAGE, m_nPage);
    DDX_Text(pDX, IDC_INFO_TYPE, m_strType);
    DDX_Text(pDX, IDC_INFO_FOLDER, m_strFolder);
    DDX_Radio(pDX, IDC_INFO_UNIT, m_nUnit);
}

BOOL CImageInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pImage == nullptr)
        return TRUE;
    m_preview.SetImage(m_pImage);
    m_nUnit = InfoSettings() != nullptr ? InfoSettings()->GetInt(PROP_IMAGE_INFO_UNIT) : kInfoUnitPixels;
    // A stored value outside the enum falls back to pixels, as no radio button would match it.
    if (m_nUnit < kInfoUnitPixels || m_nUnit > kInfoUnitMillimetres)
        m_nUnit = kInfoUnitPixels;
    // Needed a second time: the unit was read after the base class set up the dialog, and this
    // moves it to the radio buttons.
    UpdateData(FALSE);
    Refresh();
    return TRUE;
}

// The new choice has to reach m_nUnit before Refresh, which reads the member and not the buttons.
void CImageInfoDlg::OnUnitChanged()
{
    UpdateData(TRUE);
    Refresh();
}

void CImageInfoDlg::OnOK()
{
    if (InfoSettings() != nullptr)
        InfoSettings()->SetInt(PROP_IMAGE_INFO_UNIT, m_nUnit);
    CDialog::OnOK();
}

// Computes everything anew from the DIB header, so it can run any number of times. Without an
// image or header the controls stay as they are.
void CImageInfoDlg::Refresh()
{
    const BITMAPINFOHEADER* pHeader = m_pImage != nullptr ? GetImageDib(m_pImage) : nullptr;
    if (pHeader == nullptr)
        return;
    // The unit indexes the label arrays below, and DDX_Radio yields -1 when no button is chosen.
    const int nUnit = std::clamp(m_nUnit, int(kInfoUnitPixels), int(kInfoUnitMillimetres));
    const LONG nWidth = pHeader->biWidth;
    // A DIB stored top-down has a negative height.
    const LONG nHeight = std::abs(pHeader->biHeight);
    const LONG nXPels = pHeader->biXPelsPerMeter;
    const LONG nYPels = pHeader->biYPelsPerMeter;
    // Pixels per metre to whole dots per inch, rounded: 11811 * 0.0254 + 0.5 = 300.4994, so 300.
    const int nXDpi = int(nXPels * 0.0254 + 0.5);
    const int nYDpi = int(nYPels * 0.0254 + 0.5);
    SetDlgItemInt(IDC_INFO_BITS, UINT(m_nBitsOverride != 0 ? m_nBitsOverride : pHeader->biBitCount), FALSE);
    // Without a resolution a length cannot be told: the size shows as "-".
    CString strWidth = "-";
    CString strHeight = "-";
    switch (nUnit) {
    case kInfoUnitPixels:
        strWidth.Format("%d", int(nWidth));
        strHeight.Format("%d", int(nHeight));
        break;
    case kInfoUnitInches:
        // Divides by the rounded dpi, so the length agrees with the resolution shown: 2480 pixels
        // at 300 dpi give "8.3".
        if (nXDpi > 0)
            strWidth.Format("%.1f", double(nWidth) / nXDpi);
        if (nYDpi > 0)
            strHeight.Format("%.1f", double(nHeight) / nYDpi);
        break;
    default:
        // Works from pixels per metre directly: 2480 / 11811 * 1000 + 0.5 = 210.47, shown as "210"
        // mm.
        if (nXPels > 0)
            strWidth.Format("%d", int(double(nWidth) / nXPels * 1000 + 0.5));
        if (nYPels > 0)
            strHeight.Format("%d", int(double(nHeight) / nYPels * 1000 + 0.5));
        break;
    }
    SetDlgItemText(IDC_INFO_WIDTH, strWidth);
    SetDlgItemText(IDC_INFO_HEIGHT, strHeight);
    if (nUnit == kInfoUnitMillimetres) {
        // Adding 500 rounds to the nearest dot per millimetre: (11811 + 500) / 1000 = 12.
        SetDlgItemInt(IDC_INFO_XRES, UINT((nXPels + 500) / 1000), FALSE);
        SetDlgItemInt(IDC_INFO_YRES, UINT((nYPels + 500) / 1000), FALSE);
    } else {
        SetDlgItemInt(IDC_INFO_XRES, UINT(nXDpi), FALSE);
        SetDlgItemInt(IDC_INFO_YRES, UINT(nYDpi), FALSE);
    }
    const CString strSize = LoadInfoText(kInfoSizeLabels[nUnit]);
    const CString strResolution = LoadInfoText(kInfoResolutionLabels[nUnit]);
    SetDlgItemText(IDC_INFO_WIDTH_UNIT, strSize);
    SetDlgItemText(IDC_INFO_HEIGHT_UNIT, strSize);
    SetDlgItemText(IDC_INFO_XRES_UNIT, strResolution);
    SetDlgItemText(IDC_INFO_YRES_UNIT, strResolution);
}

// The caller keeps pPage, which is not changed; the copies made here are deleted before returning.
BOOL ShowPageInfo(const ImageDesc* pPage, const CString& strPath, int nPageNumber)
{
    if (pPage == nullptr || pPage->dib == nullptr)
        return FALSE;
    // The preview shows bilevel pages: a grey page through a thresholded copy.
    ImageDesc* pBilevel = nullptr;
    if (GetImageType(pPage) != kImageBilevel) {
        // A colour page of a file is thresholded through its grey.
        ImageDesc* pGrey = nullptr;
        if (GetImageType(pPage) != kImageGrey) {
            // A crop to the full size serves as a copy, because ConvertToGrey8 works on the image
            // it is given.
            pGrey = CropImage(pPage, 0, 0, GetImageWidth(pPage), GetImageHeight(pPage));
            if (pGrey == nullptr || ConvertToGrey8(pGrey) != kImageOk) {
                DeleteImage(pGrey);
                return FALSE;
            }
        }
        // For a page that is already grey pGrey is null and the page itself is the source.
        const ImageDesc* pSource = pGrey != nullptr ? pGrey : pPage;
        pBilevel = NewImageDesc();
        if (pBilevel == nullptr || ThresholdImage(pBilevel, pSource, ComputeGreyThreshold(pSource)) != kImageOk) {
            DeleteImage(pBilevel);
            pBilevel = nullptr;
        }
        DeleteImage(pGrey);
        if (pBilevel == nullptr)
            return FALSE;
    }
    CImageInfoDlg dialog;
    // Taken from the page and not from the bilevel copy, so a 24-bit page shows 24 and not 1.
    dialog.m_nBitsOverride = GetImageDib(pPage)->biBitCount;
    dialog.SetImage(pBilevel != nullptr ? pBilevel : pPage);
    dialog.SetFile(strPath, nPageNumber);
    dialog.DoModal();
    // Only now, since the dialog used the copy through a plain pointer while it ran.
    DeleteImage(pBilevel);
    return TRUE;
}

void ShowImageInfo(const CString& strFileName, int nPageIndex)
{
    if (strFileName.IsEmpty() || nPageIndex < 0)
        return;
    std::uint16_t nCompression = 0;
    ImageShell* pShell = LoadImagePages(strFileName.GetString(), &nCompression);
    if (pShell == nullptr)
        return;
    ImageDesc* pPage = nullptr;
    if (nPageIndex < pShell->count) {
        const ImageDesc* pRead = GetShellImage(pShell, nPageIndex);
        // The page belongs to the shell, so a copy is taken before the shell is freed; the other
        // pages then need not stay loaded while the dialog is open.
        pPage = CropImage(pRead, 0, 0, GetImageWidth(pRead), GetImageHeight(pRead));
    }
    FreeImageShell(pShell);
    if (pPage == nullptr)
        return;
    // The index counts from 0, the number shown from 1.
    ShowPageInfo(pPage, strFileName, nPageIndex + 1);
    DeleteImage(pPage);
}

} // namespace qv
