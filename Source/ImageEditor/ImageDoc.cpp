/*
 * Holds the pages of one scanned document in memory and carries out the editor's commands on them:
 * opening, saving, selecting, cropping, rotating, inverting and thresholding. The document owns an
 * array of page images, one cut-out piece, one undo image and one redo image, each handed on by
 * swapping pointers. An edit first calls PrepareUndo, then changes the current page's slot, sets
 * the modified flag and has the views redraw. Saving runs from DoSave through the format check and
 * the file dialog to OnSaveDocument, which writes the pages in the format held in m_nFormat. Tool,
 * pen and raster settings are read from the editor settings when a document is built and written
 * back when it goes.
 */
#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "ImageEditor/ImageDoc.h"

#include "Image/Gear.h"
#include "Image/ImageFiles.h"
#include "Image/ImageOps.h"
#include "Image/ImageRotate.h"
#include "Image/QImageConversion.h"
#include "ImageEditor/ImageEditorHost.h"
#include "ImageEditor/ImageView.h"
#include "ImageEditor/RotateDlg.h"
#include "ImageEditor/ThresholdDlg.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/PageImages/ImageInfoDlg.h"
#include "UI/PageImages/PdfToTiff.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>

#include <cmath>
#include <memory>
#include <vector>

namespace qv {

namespace {

// The compression LoadImagePages reports for a compressed bitmap file.
constexpr std::uint16_t kCompressedBitmap = 1025;

// Indexed by the command ID minus ID_PEN_WIDTH_FIRST, so the order here must match the order of
// the width commands: offset 5 gives width 7.
constexpr int kPenWidths[] = {1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50};

// The save dialog's filters and the formats they stand for.
struct SaveFilter {
    int nFormat;
    int nFilter;
};
constexpr SaveFilter kSaveFilters[] = {
    {kFormatTiffRaw, FILE_FILTER_TIFF_UNCOMPRESSED},
    {kFormatTiffPackBits, FILE_FILTER_TIFF_PACKBITS},
    {kFormatTiffG4, FILE_FILTER_TIFF_G4},
    {kFormatBmp, FILE_FILTER_BITMAP},
};
// Has to name the same filters as kSaveFilters: a filter offered by the dialog but absent from the
// table comes back from FormatOfFilter as 0.
constexpr int kSaveFilterMask =
    FILE_FILTER_TIFF_UNCOMPRESSED | FILE_FILTER_TIFF_PACKBITS | FILE_FILTER_TIFF_G4 | FILE_FILTER_BITMAP;

// Used to preselect the dialog's filter. A format without an entry in the table falls back to
// uncompressed TIFF, so the dialog still opens with a valid choice.
int FilterOfFormat(int nFormat)
{
    for (const SaveFilter& filter : kSaveFilters) {
        if (filter.nFormat == nFormat)
            return filter.nFilter;
    }
    return FILE_FILTER_TIFF_UNCOMPRESSED;
}

// Gives 0 for a filter that is not in the table. FormatProblem has no case for that in its list of
// accepted formats, so DoSave then asks again.
int FormatOfFilter(int nFilter)
{
    for (const SaveFilter& filter : kSaveFilters) {
        if (filter.nFilter == nFilter)
            return filter.nFormat;
    }
    return 0;
}

// Accepts null and answers false for it, which lets callers pass GetCurrentPage() without checking
// whether there is a page.
bool IsBilevel(const ImageDesc* pImage)
{
    return pImage != nullptr && GetImageType(pImage) == kImageBilevel;
}

// Can be null, so callers test the result before reading or writing a setting.
IPropertiesOwner* Settings()
{
    return GetImageEditorSettings();
}

CStatusBarMac* ShownStatusBar()
{
    IImageEditorHost* pHost = GetImageEditorHost();
    return pHost != nullptr ? pHost->GetShownStatusBar() : nullptr;
}

// Ties command IDs to handler and update-handler pairs. For the ranges, the handler receives the
// ID and works out its choice by subtracting the first ID of the range, or by comparing it, as
// OnRotate does.
void DocumentCommandTable(CommandRegistry& registry)
{
    using D = CImageDoc;
    constexpr int L = kCommandLevelDocument;
    registry.AddCommand<D>(ID_DELETE_PAGE, L, &D::OnDeletePage, &D::OnUpdateDeletePage);
    registry.AddCommand<D>(ID_NEXT_PAGE, L, &D::OnNextPage, &D::OnUpdateNextPage);
    registry.AddCommand<D>(ID_PREV_PAGE, L, &D::OnPrevPage, &D::OnUpdatePrevPage);
    registry.AddCommand<D>(ID_EDIT_UNDO, L, &D::OnUndo, &D::OnUpdateUndo);
    registry.AddCommand<D>(ID_EDIT_REDO, L, &D::OnRedo, &D::OnUpdateRedo);
    registry.AddCommand<D>(ID_INVERT, L, &D::OnInvert, &D::OnUpdateNoSelection);
    registry.AddCommandRange<D>(ID_ROTATE_ANY, ID_ROTATE_RIGHT, L, &D::OnRotate, &D::OnUpdateNoSelection);
    registry.AddCommandRange<D>(ID_IMAGE_TOOL_FIRST, ID_IMAGE_TOOL_LAST, L, &D::OnTool, &D::OnUpdateTool);
    registry.AddCommand<D>(ID_BLACK_PEN, L, &D::OnBlackPen, &D::OnUpdateBlackPen);
    registry.AddCommand<D>(ID_WHITE_PEN, L, &D::OnWhitePen, &D::OnUpdateWhitePen);
    registry.AddCommand<D>(ID_PEN_TOGGLE, L, &D::OnPenToggle, &D::OnUpdatePenToggle);
    registry.AddCommand<D>(ID_TRANSPARENT, L, &D::OnTransparent, &D::OnUpdateTransparent);
    registry.AddCommand<D>(ID_OPAQUE, L, &D::OnOpaque, &D::OnUpdateOpaque);
    registry.AddCommand<D>(ID_IMAGE_INFO, L, &D::OnImageInfo);
    registry.AddCommand<D>(ID_CONVERT_TO_BW, L, &D::OnConvertToBW, &D::OnUpdateConvertToBW);
    registry.AddCommandRange<D>(ID_PEN_WIDTH_FIRST, ID_PEN_WIDTH_LAST, L, &D::OnPenWidth, &D::OnUpdatePenWidth);
}

// The initialiser of this constant runs the registration during static initialisation. The comma
// expression exists to give the call, whose own result is not used, a value of true to store.
const bool s_bImageDocCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::ImageDoc, DocumentCommandTable), true);

} // namespace

// ---------------------------------------------------------------- WaitStatus

WaitStatus::WaitStatus(const char* lpszText)
{
    // Qt keeps override cursors on a stack, so this call must be paired with the restore in the
    // destructor. Nested waits, such as RotatePage inside another wait, then unwind in order.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (CStatusBarMac* pBar = ShownStatusBar()) {
        // A caller's own text goes to the position pane; without one the standard wait text goes
        // to the wait pane, which is the pane the destructor empties.
        if (lpszText != nullptr) {
            pBar->SetPaneText(kImagePanePosition, lpszText);
        } else {
            CString strWait;
            strWait.LoadString(IDS_PLEASE_WAIT);
            pBar->SetPaneText(kImagePaneWait, strWait);
        }
    }
}

WaitStatus::~WaitStatus()
{
    // The bar is looked up afresh and not remembered from the constructor, since the shown status
    // bar may have changed or gone in the meantime.
    if (CStatusBarMac* pBar = ShownStatusBar())
        pBar->SetPaneText(kImagePaneWait, "");
    QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- the document

IMPLEMENT_DYNCREATE(CImageDoc, CDocument)

CImageDoc::CImageDoc()
{
    // Without settings the members keep the values they were initialised with. The destructor
    // writes the same four values back, so with several documents the one destroyed last decides
    // what the next one starts with.
    if (IPropertiesOwner* pSettings = Settings()) {
        m_nTool = pSettings->GetInt(PROP_IMAGE_TOOL);
        m_nPenWidth = pSettings->GetInt(PROP_IMAGE_PEN_WIDTH);
        m_crPen = pSettings->GetDword(PROP_IMAGE_PEN_COLOR);
        m_dwRop = pSettings->GetDword(PROP_IMAGE_ROP);
    }
}

CImageDoc::~CImageDoc()
{
    if (IPropertiesOwner* pSettings = Settings()) {
        pSettings->SetInt(PROP_IMAGE_TOOL, m_nTool);
        pSettings->SetInt(PROP_IMAGE_PEN_WIDTH, m_nPenWidth);
        pSettings->SetDword(PROP_IMAGE_PEN_COLOR, m_crPen);
        pSettings->SetDword(PROP_IMAGE_ROP, m_dwRop);
    }
    DeletePages();
}

// Walks the whole array, not just the first m_nPages slots, so slots beyond the count must hold
// null or an image the document owns.
void CImageDoc::DeletePages()
{
    for (ImageDesc*& pPage : m_pPages) {
        DeleteImage(pPage);
        pPage = nullptr;
    }
    // Loops over the addresses of the three members, so that setting *ppImage to null clears the
    // member itself and leaves no dangling pointer behind.
    for (ImageDesc** ppImage : {&m_pSelection, &m_pUndo, &m_pRedo}) {
        DeleteImage(*ppImage);
        *ppImage = nullptr;
    }
    m_nPages = 0;
    m_nCurPage = 0;
}

void CImageDoc::DeleteContents()
{
    DeletePages();
    CDocument::DeleteContents();
}

ImageDesc* CImageDoc::GetCurrentPage() const
{
    return GetPage(m_nCurPage);
}

// Gives the address of the slot, for edits that replace the image and not just its pixels. Null
// when there is no current page. The address stays tied to the index, so it must be fetched again
// after the current page changes.
ImageDesc** CImageDoc::GetCurrentPageSlot()
{
    return m_nCurPage >= 0 && m_nCurPage < m_nPages ? &m_pPages[std::size_t(m_nCurPage)] : nullptr;
}

// The bounds check makes this usable as a test: MoveToPage passes an index that may be -1 or
// m_nPages and takes null as "no such page".
ImageDesc* CImageDoc::GetPage(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nPages ? m_pPages[std::size_t(nIndex)] : nullptr;
}

// On 1 the document owns the image and will free it. On 0, for a null image or a full document,
// ownership stays with the caller.
int CImageDoc::AddPage(ImageDesc* pImage)
{
    if (pImage == nullptr || m_nPages >= kImageDocMaxPages)
        return 0;
    m_pPages[std::size_t(m_nPages++)] = pImage;
    return 1;
}

// Inverts the bilevel pages and gives them the white and black palette; grey pages pass untouched.
// It stops with 0 at the first empty slot or failed inversion, and pages before that one stay
// inverted, so it must not simply be run again after a failure.
int CImageDoc::RenderPagesThroughBitmaps()
{
    for (int i = 0; i < m_nPages; ++i) {
        ImageDesc* pPage = m_pPages[std::size_t(i)];
        if (pPage == nullptr)
            return 0;
        if (!IsBilevel(pPage))
            continue;
        // The scan dialog has made the paper the set bits, however much of
        // the page is ink: counting which bits are the majority here would
        // turn a mostly dark page into its negative.
        if (Invert(pPage) != kImageOk)
            return 0;
        SetWhiteBlackPalette(pPage);
    }
    return 1;
}

// Changes the index alone: it neither redraws the views nor drops the undo image, unlike
// MoveToPage.
int CImageDoc::SetCurrentPage(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nPages)
        return 0;
    m_nCurPage = nIndex;
    return 1;
}

void CImageDoc::SetTool(int nTool)
{
    m_nTool = nTool;
    UpdateAllViews(nullptr);
}

// Called after commands that change the page or the pen, so that the next mouse action edits:
// deskew gives way to select and zoom to the brush. Other tools stay chosen. The views are not
// redrawn here.
void CImageDoc::ResetTransientTool()
{
    if (m_nTool == kImageToolDeskew)
        m_nTool = kImageToolSelect;
    else if (m_nTool == kImageToolZoom)
        m_nTool = kImageToolBrush;
}

// TRUE for a document without pages as well, since no page contradicts it. The save code relies on
// this answer to choose between Group 4 and PackBits.
BOOL CImageDoc::AllPagesBilevel() const
{
    for (int i = 0; i < m_nPages; ++i) {
        if (!IsBilevel(m_pPages[std::size_t(i)]))
            return FALSE;
    }
    return TRUE;
}

BOOL CImageDoc::IsCurrentPageBilevel() const
{
    return IsBilevel(GetCurrentPage()) ? TRUE : FALSE;
}

// Must run before the page is changed, because it copies the page as it stands. There is one undo
// level: the previous undo and redo images are freed first, and they stay gone even when the copy
// then fails. On FALSE the caller should leave the page alone.
BOOL CImageDoc::PrepareUndo()
{
    // A new edit makes the old redo image meaningless, as it continued from a state the page no
    // longer has.
    DeleteImage(m_pRedo);
    m_pRedo = nullptr;
    DeleteImage(m_pUndo);
    m_pUndo = nullptr;
    ImageDesc* pPage = GetCurrentPage();
    if (pPage == nullptr)
        return FALSE;
    ImageDesc* pCopy = NewImageDesc();
    if (pCopy == nullptr || CopyImage(pCopy, pPage) != kImageOk) {
        DeleteImage(pCopy);
        return FALSE;
    }
    m_pUndo = pCopy;
    return TRUE;
}

// Cuts the piece under the rectangle into m_pSelection, replacing an earlier piece. The rectangle
// may be drawn in either direction and reach outside the page. FALSE means there is no piece
// afterwards.
BOOL CImageDoc::SelectRect(const CRect& rect)
{
    ImageDesc* pPage = GetCurrentPage();
    if (pPage == nullptr)
        return FALSE;
    DeleteImage(m_pSelection);
    m_pSelection = nullptr;
    // A piece moved away later changes the page: it needs the page kept.
    if (!PrepareUndo())
        return FALSE;
    CRect clipped(rect);
    clipped.NormalizeRect();
    // On a page of 1000 by 1400, a rectangle from (-5, -5) to (2000, 900) becomes (0, 0) to (1000,
    // 900). One lying wholly beside the page ends with left not below right, and the empty test
    // refuses it.
    clipped.left = std::max(0L, long(clipped.left));
    clipped.top = std::max(0L, long(clipped.top));
    // Right and bottom are exclusive: clipping them to the last pixel lost
    // the last column and row, so Select All and Crop shrank the page.
    clipped.right = std::min(long(clipped.right), long(GetImageWidth(pPage)));
    clipped.bottom = std::min(long(clipped.bottom), long(GetImageHeight(pPage)));
    if (clipped.IsRectEmpty())
        return FALSE;
    ImageDesc* pSelection = NewImageDesc();
    if (pSelection == nullptr
        || ExtractImageRect(pSelection, pPage, int(clipped.left), int(clipped.top), int(clipped.Width()),
                            int(clipped.Height()))
               != kImageOk) {
        DeleteImage(pSelection);
        return FALSE;
    }
    m_pSelection = pSelection;
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    return TRUE;
}

// Makes the cut-out piece the new page. A piece that already exists is used as it is, and the
// rectangle then only has to be non-empty; otherwise SelectRect cuts one from it.
BOOL CImageDoc::CropPage(const CRect& rect, BOOL bPrepareUndo)
{
    if (rect.IsRectEmpty() || GetCurrentPage() == nullptr)
        return FALSE;
    if (bPrepareUndo && !PrepareUndo())
        return FALSE;
    // SelectRect calls PrepareUndo itself and redraws the views, so code running in a view can act
    // on the document before this call returns.
    if (m_pSelection == nullptr && !SelectRect(rect))
        return FALSE;
    // A view may have dropped the piece while it was being made.
    if (m_pSelection == nullptr)
        return FALSE;
    // The piece passes from m_pSelection to the page slot. Clearing m_pSelection afterwards keeps
    // one owner for the image; otherwise it would be freed twice.
    ImageDesc** ppSlot = GetCurrentPageSlot();
    DeleteImage(*ppSlot);
    *ppSlot = m_pSelection;
    m_pSelection = nullptr;
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    return TRUE;
}

BOOL CImageDoc::DropSelection()
{
    if (m_pSelection == nullptr)
        return FALSE;
    DeleteImage(m_pSelection);
    m_pSelection = nullptr;
    UpdateAllViews(nullptr);
    return TRUE;
}

// Copies the existing piece whole if there is one, and otherwise the part of the page under the
// rectangle. Neither the page nor the selection changes.
BOOL CImageDoc::CopySelectionToClipboard(const CRect& rect)
{
    const ImageDesc* pPage = GetCurrentPage();
    if (pPage == nullptr || rect.IsRectEmpty())
        return FALSE;
    const ImageDesc* pSource = m_pSelection;
    ImageDesc* pTemporary = nullptr;
    // Without a piece, a temporary image is cropped and freed at the end. pTemporary stays null
    // when the source is the selection, so the document's own image is not freed here.
    if (pSource == nullptr) {
        CRect clipped(rect);
        clipped.NormalizeRect();
        clipped &= CRect(0, 0, GetImageWidth(pPage), GetImageHeight(pPage));
        pTemporary = clipped.IsRectEmpty() ? nullptr
                                           : CropImage(pPage, int(clipped.left), int(clipped.top),
                                                       int(clipped.Width()), int(clipped.Height()));
        if (pTemporary == nullptr)
            return FALSE;
        pSource = pTemporary;
    }
    CBitmap bitmap;
    BOOL bCopied = CImageView::RenderImageToBitmap(&bitmap, pSource) && bitmap.GetPixmap() != nullptr;
    if (bCopied && OpenClipboard(nullptr)) {
        EmptyClipboard();
        QPixmap pixmap(*bitmap.GetPixmap());
        bCopied = SetClipboardData(CF_BITMAP, &pixmap) != nullptr;
        CloseClipboard();
    } else {
        bCopied = FALSE;
    }
    DeleteImage(pTemporary);
    return bCopied;
}

// Puts the clipboard picture into m_pSelection as a floating piece and switches to the select
// tool. The page itself is not changed, and the views are not redrawn here, unlike in SelectRect.
BOOL CImageDoc::PasteFromClipboard(CWnd* pTarget)
{
    if (pTarget == nullptr || GetCurrentPage() == nullptr)
        return FALSE;
    // The old piece has to go before m_pSelection is overwritten further down, or its image would
    // be lost without being freed.
    if (m_pSelection != nullptr)
        DropSelection();
    if (!IsClipboardFormatAvailable(CF_BITMAP) || !OpenClipboard(nullptr))
        return FALSE;
    // The unique_ptr takes ownership of the pixmap, so the early returns below free it too. The
    // clipboard can be closed before the pixmap is used.
    const std::unique_ptr<QPixmap> pPixmap(static_cast<QPixmap*>(GetClipboardData(CF_BITMAP)));
    CloseClipboard();
    if (pPixmap == nullptr || pPixmap->isNull())
        return FALSE;
    // The piece takes the kind of the page it goes into: black stays black.
    QImage image = IsCurrentPageBilevel()
                       ? pPixmap->toImage().convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither)
                       : pPixmap->toImage().convertToFormat(QImage::Format_Grayscale8);
    ImageDesc* pSelection = ImageFromQImage(&image);
    if (pSelection == nullptr)
        return FALSE;
    m_pSelection = pSelection;
    m_nTool = kImageToolSelect;
    return TRUE;
}

// Replaces the image in *ppSlot by one made from the bitmap, of the same kind as the current page.
// The old image is freed at the start, so on FALSE, once the arguments have passed, the slot is
// null.
BOOL CImageDoc::ImageFromBitmap(ImageDesc** ppSlot, const CBitmap* pBitmap, LONG nXPelsPerMeter,
                                LONG nYPelsPerMeter)
{
    if (ppSlot == nullptr || pBitmap == nullptr)
        return FALSE;
    DeleteImage(*ppSlot);
    *ppSlot = nullptr;
    const CSize size = pBitmap->GetBitsSize();
    if (size.cx <= 0 || size.cy <= 0)
        return FALSE;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = size.cx;
    header.biHeight = size.cy;
    header.biPlanes = 1;
    // The depth follows the current page: 1 bit for a bilevel page, otherwise 24 bits, turned into
    // grey below. The row size and so the buffer size depend on this choice.
    header.biBitCount = IsCurrentPageBilevel() ? 1 : 24;
    header.biXPelsPerMeter = nXPelsPerMeter;
    header.biYPelsPerMeter = nYPelsPerMeter;
    std::vector<BYTE> pixels;
    // The size comes from the bitmap and can be large; running out of memory is reported as a
    // plain failure instead of leaving as an exception.
    try {
        pixels.resize(std::size_t(DibRowBytes(size.cx, header.biBitCount)) * std::size_t(size.cy));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    if (!pBitmap->GetDIBits(&header, pixels.data()))
        return FALSE;
    ImageDesc* pImage = ImageFromDib(&header, nullptr, pixels.data());
    if (pImage == nullptr)
        return FALSE;
    if (header.biBitCount == 1) {
        // The bitmap sets its light pixels; the page sets its ink.
        Invert(pImage);
    } else {
        pImage = ConvertRgbToGrey(pImage);
        if (pImage == nullptr)
            return FALSE;
    }
    *ppSlot = pImage;
    return TRUE;
}

// Turns the current page in place. With bExpand the page takes the size of the canvas the rotation
// produces; without it the page is cropped back around the middle. Callers that have already kept
// the page pass FALSE for bPrepareUndo.
BOOL CImageDoc::RotatePage(double dAngle, BOOL bExpand, BOOL bPrepareUndo)
{
    ImageDesc** ppSlot = GetCurrentPageSlot();
    if (ppSlot == nullptr)
        return FALSE;
    WaitStatus wait;
    // Without the page kept for undo the change could not be taken back.
    if (bPrepareUndo && !PrepareUndo())
        return FALSE;
    ImageDesc* pPage = *ppSlot;
    // The size has to be read before the rotation, which changes it in the same image.
    const int nWidth = GetImageWidth(pPage);
    const int nHeight = GetImageHeight(pPage);
    // The two rotation routines turn bilevel and grey pages in opposite
    // directions: the signs make both turn the page the same way.
    const double dTurn = IsBilevel(pPage) ? dAngle : -dAngle;
    if (RotateImageInPlace(pPage, dTurn) != kImageOk)
        return FALSE;
    if (!bExpand) {
        // The page keeps its size: the middle of the grown canvas.
        const int nRotatedWidth = GetImageWidth(pPage);
        const int nRotatedHeight = GetImageHeight(pPage);
        // A 1000 by 1400 page whose canvas grew to 1100 by 1480 is cut from x = 50, y = 40 at its
        // old size. If a quarter turn makes the canvas 1400 by 1000, x is 200, y is held at 0, and
        // the result is 1000 by 1000.
        const int x = std::max(0, (nRotatedWidth - nWidth) / 2);
        const int y = std::max(0, (nRotatedHeight - nHeight) / 2);
        // Clipped to the canvas, not to one pixel inside it: a canvas that
        // grew by less than two pixels would lose the page's last column.
        const int cx = std::min(nWidth, nRotatedWidth - x);
        const int cy = std::min(nHeight, nRotatedHeight - y);
        if (cx > 0 && cy > 0) {
            // When the crop fails, the slot keeps the rotated page at its grown size, which is
            // still a valid page.
            if (ImageDesc* pMiddle = CropImage(pPage, x, y, cx, cy)) {
                DeleteImage(pPage);
                *ppSlot = pMiddle;
            }
        }
    }
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    return TRUE;
}

// Takes a line drawn along something that should be level and turns the page by its slope, keeping
// the page size.
BOOL CImageDoc::DeskewByLine(CPoint a, CPoint b)
{
    // A vertical line would divide by zero below and a horizontal one needs no turn. The redraw
    // removes the drawn line from the views.
    if (a.x == b.x || a.y == b.y) {
        UpdateAllViews(nullptr);
        return FALSE;
    }
    if (!PrepareUndo())
        return FALSE;
    // From (0, 0) to (100, 10) the slope is 0.1, about 5.71 degrees, and the angle passed on is
    // -354.29, the same turn as 5.71. Drawing the line from the other end flips both differences
    // and gives the same slope.
    const double dSlope = double(b.y - a.y) / double(b.x - a.x);
    RotatePage(-(360.0 - std::atan(dSlope) * 180.0 / M_PI), FALSE, FALSE);
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    return TRUE;
}

// ---------------------------------------------------------------- opening and saving

BOOL CImageDoc::OnOpenDocument(const char* lpszPathName)
{
    const CString strPath(lpszPathName);
    const int nDot = strPath.ReverseFind('.');
    // The comparison ignores case. Left(nDot + 1) keeps the dot, so "score.pdf" becomes
    // "score.tif" in the same folder. FALSE is returned even when the conversion works, because
    // this document stays empty.
    if (nDot >= 0 && strPath.Mid(nDot + 1).CompareNoCase("pdf") == 0) {
        const CString strTiff = strPath.Left(nDot + 1) + "tif";
        if (ConvertPdfToTiff(strPath, strTiff, nullptr)) {
            // The TIFF file opens as a document of its own once this open
            // has ended: the PDF file itself makes none.
            PostTask([strTiff] {
                if (CWinApp* pApp = AfxGetApp())
                    pApp->OpenDocumentFile(strTiff);
            });
        }
        return FALSE;
    }
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;

    std::uint16_t nCompression = 0;
    ImageShell* pShell = LoadImagePages(lpszPathName, &nCompression);
    // What the loader reports becomes the save format. A code that FormatProblem does not list
    // makes a later save ask for another format.
    m_nFormat = nCompression;
    bool bCopied = pShell != nullptr && pShell->count > 0;
    const int nCount = pShell != nullptr ? std::min(pShell->count, kImageDocMaxPages) : 0;
    for (int i = 0; i < nCount && bCopied; ++i) {
        // The page read is handed over, not copied: a copy of every page of a
        // long grey scan doubled the memory the opening touched.
        ImageDesc* pPage = GetShellImage(pShell, i);
        // The shell must let go of the page before it is freed below, since the document, or the
        // DeleteImage in this loop, now answers for it.
        pShell->items[i] = nullptr;
        // Colour pages are edited and written as grey pages.
        bCopied = pPage != nullptr && pPage->dib != nullptr
                  && (GetImageType(pPage) <= kImageGrey || ConvertToGrey8(pPage) == kImageOk);
        if (bCopied)
            AddPage(pPage);
        else
            DeleteImage(pPage);
    }
    FreeImageShell(pShell);
    // One page that cannot be used refuses the whole file, so pages already added are freed again.
    // An empty or unreadable file ends here as well.
    if (!bCopied) {
        DeletePages();
        AfxMessageBox(nCompression == kCompressedBitmap ? IDS_COMPRESSED_BITMAP : IDS_CANNOT_OPEN_IMAGE,
                      MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The transparent mode is offered for bilevel pages alone, so a mode remembered from the
    // settings is reset when the first page is grey.
    if (!IsCurrentPageBilevel())
        m_dwRop = kImageRopOpaque;
    SetModifiedFlag(FALSE);
    if (IImageEditorHost* pHost = GetImageEditorHost())
        pHost->SetActiveDocumentKind(32, FALSE);
    return TRUE;
}

// Writes to the path in m_nFormat without checking that the pages fit the format; DoSave settles
// that beforehand. The modified flag is cleared only after a successful write.
BOOL CImageDoc::OnSaveDocument(const char* lpszPathName)
{
    if (SaveImagesAs(lpszPathName, m_pPages.data(), m_nPages, m_nFormat) != kImageOk)
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Gives 0 when the pages can be stored in the format, otherwise a format that can take them.
// *pnMessage is set when there is something to tell the user: three grey pages as BMP give
// PackBits and IDS_MULTIPAGE_AS_BMP, while an unknown format gives a fallback with no message.
int CImageDoc::FormatProblem(int nFormat, UINT* pnMessage) const
{
    *pnMessage = 0;
    const int nFallback = AllPagesBilevel() ? kFormatTiffG4 : kFormatTiffPackBits;
    switch (nFormat) {
    case kFormatTiffRaw:
    case kFormatTiffPackBits:
        return 0;
    case kFormatTiffG4:
        if (AllPagesBilevel())
            return 0;
        *pnMessage = IDS_GREY_AS_G4;
        return nFallback;
    case kFormatBmp:
        if (m_nPages == 1)
            return 0;
        *pnMessage = IDS_MULTIPAGE_AS_BMP;
        return nFallback;
    default:
        return nFallback;
    }
}

// True means that the format was replaced and the user has to confirm a file again; false means
// that m_nFormat can be written as it is.
bool CImageDoc::AdjustSaveFormat()
{
    UINT nMessage = 0;
    const int nFormat = FormatProblem(m_nFormat, &nMessage);
    if (nMessage != 0)
        AfxMessageBox(nMessage, MB_ICONEXCLAMATION);
    if (nFormat == 0)
        return false;
    m_nFormat = nFormat;
    return true;
}

// An empty path stands for a document that has no file yet and leads to the dialog. FALSE covers
// no page, a cancelled dialog and a failed write.
BOOL CImageDoc::DoSave(const char* lpszPathName, BOOL bReplace)
{
    if (GetCurrentPage() == nullptr)
        return FALSE;
    CString strPath(lpszPathName);
    bool bAsk = strPath.IsEmpty();
    if (bAsk)
        m_nFormat = AllPagesBilevel() ? kFormatTiffG4 : kFormatTiffPackBits;
    else
        bAsk = AdjustSaveFormat();
    // Repeats until the chosen format suits the pages or the user cancels. Choosing Group 4 with a
    // grey page, for example, shows the message, sets PackBits and opens the dialog again with
    // that filter.
    while (bAsk) {
        if (!ChooseSaveFile(strPath, TRUE))
            return FALSE;
        bAsk = AdjustSaveFormat();
    }

    if (!OnSaveDocument(strPath)) {
        // The image library leaves the old file as it was.
        CString strMessage;
        strMessage.LoadString(IDS_FILE_SAVE_FAILED);
        AfxMessageBox(strMessage + strPath, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Without bReplace the file is written as a copy and the document keeps its own path.
    if (bReplace)
        SetPathName(strPath, TRUE);
    return TRUE;
}

// Makes the extension agree with the chosen filter. "page.TIF" and "page.tiff" stay as typed for a
// TIFF filter; "page.png" becomes "page.bmp" for the bitmap filter and "page.tif" for the others.
CString MakeImageFileName(const CString& strChosen, int nFilter)
{
    const QFileInfo chosen(strChosen.ToQString());
    const QString strExtension = nFilter == FILE_FILTER_BITMAP ? QStringLiteral("bmp") : QStringLiteral("tif");
    const QString strSuffix = chosen.completeSuffix().toLower();
    if (strSuffix == strExtension || (nFilter != FILE_FILTER_BITMAP && strSuffix == QLatin1String("tiff")))
        return strChosen;
    return CString(chosen.absolutePath() + QLatin1Char('/') + chosen.baseName() + QLatin1Char('.') + strExtension);
}

// On success it sets the path, m_nFormat and the remembered folder together; when the user
// cancels, all three stay as they were.
BOOL CImageDoc::ChooseSaveFile(CString& rstrPath, BOOL bUseTitle)
{
    // The default name: the file name of the path, without folder and extension.
    CString strName = rstrPath.IsEmpty() ? GetPathName() : rstrPath;
    // "/scans/score.tif" becomes "score.tif" here and "score" below. Without a slash ReverseFind
    // gives -1, so Mid(0) keeps the whole name.
    strName = strName.Mid(strName.ReverseFind('/') + 1);
    const int nDot = strName.ReverseFind('.');
    if (nDot >= 0)
        strName = strName.Left(nDot);
    if (strName.IsEmpty() && bUseTitle)
        strName = GetTitle();

    const CString strFolder = Settings() != nullptr ? Settings()->GetString(PROP_IMAGE_FOLDER) : CString();
    const QString strStart = strFolder.ToQString() + QLatin1Char('/') + strName.ToQString();
    int nChosen = 0;
    const QString strChosen =
        QVQtFileDialog::GetSaveFileName(kSaveFilterMask, FilterOfFormat(m_nFormat), strStart, &nChosen);
    if (strChosen.isEmpty())
        return FALSE;
    if (Settings() != nullptr)
        Settings()->SetString(PROP_IMAGE_FOLDER, CString(QFileInfo(strChosen).absolutePath()));
    m_nFormat = FormatOfFilter(nChosen);
    rstrPath = MakeImageFileName(CString(strChosen), nChosen);
    return TRUE;
}

// ---------------------------------------------------------------- page commands

void CImageDoc::ResetViewsEditing()
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        if (auto* pView = dynamic_cast<CImageView*>(GetNextView(pos)))
            pView->ResetEditing();
    }
}

void CImageDoc::OnUpdateDeletePage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nPages >= 2);
}

// Refuses to remove the last remaining page, the same limit the update handler shows in the menu.
void CImageDoc::OnDeletePage()
{
    if (m_nPages < 2)
        return;
    DeleteImage(m_pPages[std::size_t(m_nCurPage)]);
    for (int i = m_nCurPage; i + 1 < m_nPages; ++i)
        m_pPages[std::size_t(i)] = m_pPages[std::size_t(i + 1)];
    // After the shift the last image stands in two slots. Clearing the second one keeps
    // DeletePages, which walks the whole array, from freeing it twice.
    m_pPages[std::size_t(--m_nPages)] = nullptr;
    // Deleting the page at the end moves to the first page: with three pages and index 2, the
    // count falls to 2 and the index becomes 0. Elsewhere the index stays and shows the page that
    // moved up.
    if (m_nCurPage >= m_nPages)
        m_nCurPage = 0;
    // The undo image belonged to the page that went.
    DeleteImage(m_pUndo);
    m_pUndo = nullptr;
    DeleteImage(m_pRedo);
    m_pRedo = nullptr;
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    ResetTransientTool();
}

// Does nothing when the target does not exist. A floating piece survives the move and can be put
// down on another page, so the views' editing state is reset only when there is none.
void CImageDoc::MoveToPage(int nOffset)
{
    WaitStatus wait;
    const int nTarget = m_nCurPage + nOffset;
    if (GetPage(nTarget) == nullptr)
        return;
    if (m_pSelection == nullptr)
        ResetViewsEditing();
    // The undo and redo images do not record which page they came from. Kept across the move, they
    // would be put into the slot of the wrong page.
    DeleteImage(m_pUndo);
    m_pUndo = nullptr;
    DeleteImage(m_pRedo);
    m_pRedo = nullptr;
    m_nCurPage = nTarget;
    if (!IsCurrentPageBilevel())
        m_dwRop = kImageRopOpaque;
    UpdateAllViews(nullptr);
}

void CImageDoc::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nCurPage + 1 < m_nPages);
}

void CImageDoc::OnNextPage()
{
    MoveToPage(1);
}

void CImageDoc::OnUpdatePrevPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nCurPage > 0 && m_nPages > 0);
}

void CImageDoc::OnPrevPage()
{
    MoveToPage(-1);
}

void CImageDoc::OnUpdateUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pUndo != nullptr);
}

// Swaps pointers without copying: the page goes to m_pRedo and the kept image into the slot.
// OnRedo does the reverse, so the two can alternate without limit until the next edit calls
// PrepareUndo.
void CImageDoc::OnUndo()
{
    ImageDesc** ppSlot = GetCurrentPageSlot();
    if (m_pUndo == nullptr || ppSlot == nullptr)
        return;
    DeleteImage(m_pRedo);
    m_pRedo = *ppSlot;
    *ppSlot = m_pUndo;
    m_pUndo = nullptr;
    UpdateAllViews(nullptr);
}

void CImageDoc::OnUpdateRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pRedo != nullptr);
}

void CImageDoc::OnRedo()
{
    ImageDesc** ppSlot = GetCurrentPageSlot();
    if (m_pRedo == nullptr || ppSlot == nullptr)
        return;
    DeleteImage(m_pUndo);
    m_pUndo = *ppSlot;
    *ppSlot = m_pRedo;
    m_pRedo = nullptr;
    UpdateAllViews(nullptr);
}

// Shared by invert and the rotations, which work on the whole page and are barred while a piece is
// floating over it.
void CImageDoc::OnUpdateNoSelection(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pSelection == nullptr && GetCurrentPage() != nullptr);
}

void CImageDoc::OnInvert()
{
    if (GetCurrentPage() == nullptr || m_pSelection != nullptr)
        return;
    {
        WaitStatus wait;
        if (!PrepareUndo())
            return;
        Invert(GetCurrentPage());
        SetModifiedFlag(TRUE);
        UpdateAllViews(nullptr);
    }
    // Stands outside the block so that the wait cursor and text are gone before the tool changes.
    ResetTransientTool();
}

void CImageDoc::OnRotate(UINT nID)
{
    if (GetCurrentPage() == nullptr || m_pSelection != nullptr)
        return;
    double dAngle = 0.0;
    BOOL bExpand = TRUE;
    if (nID == UINT(ID_ROTATE_ANY)) {
        CRotateDlg dialog;
        if (dialog.DoModal() != IDOK)
            return;
        // The fraction is cut off toward zero: 2.7 turns by 2 and -2.7 by -2, while 0.5 becomes 0
        // and leaves the page and its undo image untouched.
        dAngle = std::trunc(dialog.m_dAngle);
        if (dialog.m_nMode != 0 && dialog.m_nMode != 1)
            return;
        // Mode 0 keeps the page size and mode 1 lets the page grow; the check above has ruled out
        // other values.
        bExpand = dialog.m_nMode;
    } else {
        // A quarter turn, which grows the page. RotatePage turns grey pages
        // the other way for the same angle; quarter turns go the same way for
        // both kinds of page, so the angle's sign follows the kind.
        const double dLeft = IsCurrentPageBilevel() ? 90.0 : -90.0;
        // For a left turn a bilevel page passes 90, and a grey page passes -90, which RotatePage
        // negates to 90. Both therefore reach the rotation routine with the same angle, and a
        // right turn gives -90 for both.
        dAngle = nID == UINT(ID_ROTATE_LEFT) ? dLeft : -dLeft;
    }
    if (dAngle != 0.0)
        RotatePage(dAngle, bExpand, TRUE);
    if (nID != UINT(ID_ROTATE_ANY))
        ResetTransientTool();
}

void CImageDoc::OnUpdateTool(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nTool + ID_IMAGE_TOOL_FIRST == int(pCmdUI->m_nID) ? 1 : 0);
}

void CImageDoc::OnTool(UINT nID)
{
    // Tool numbers are offsets from the first tool command, so the IDs must keep the order of the
    // tool constants. OnUpdateTool adds the same offset back.
    SetTool(int(nID) - ID_IMAGE_TOOL_FIRST);
}

void CImageDoc::OnUpdatePenWidth(CCmdUI* pCmdUI)
{
    const int nIndex = int(pCmdUI->m_nID) - ID_PEN_WIDTH_FIRST;
    // The range test comes first so that an ID outside the table is not used as an index. A width
    // that is not in the table leaves the whole menu unchecked.
    pCmdUI->SetCheck(nIndex >= 0 && nIndex < int(std::size(kPenWidths)) && kPenWidths[nIndex] == m_nPenWidth ? 1 : 0);
}

void CImageDoc::OnPenWidth(UINT nID)
{
    const int nIndex = int(nID) - ID_PEN_WIDTH_FIRST;
    if (nIndex >= 0 && nIndex < int(std::size(kPenWidths)))
        m_nPenWidth = kPenWidths[nIndex];
    ResetTransientTool();
}

void CImageDoc::OnUpdateBlackPen(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_crPen == 0 ? 1 : 0);
}

void CImageDoc::OnBlackPen()
{
    m_crPen = 0;
    ResetTransientTool();
}

void CImageDoc::OnUpdateWhitePen(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_crPen == 0xFFFFFF ? 1 : 0);
}

void CImageDoc::OnWhitePen()
{
    m_crPen = 0xFFFFFF;
    ResetTransientTool();
}

void CImageDoc::OnUpdatePenToggle(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_crPen != 0 ? 1 : 0);
}

void CImageDoc::OnPenToggle()
{
    // Flips the 24 colour bits, which exchanges black (0) and white (0xFFFFFF). Applied twice, it
    // gives back the colour it started from.
    m_crPen ^= 0xFFFFFF;
    ResetTransientTool();
}

void CImageDoc::OnUpdateTransparent(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsCurrentPageBilevel());
    pCmdUI->SetCheck(m_dwRop == kImageRopTransparent ? 1 : 0);
}

void CImageDoc::OnTransparent()
{
    m_dwRop = kImageRopTransparent;
    UpdateAllViews(nullptr);
}

void CImageDoc::OnUpdateOpaque(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsCurrentPageBilevel());
    pCmdUI->SetCheck(m_dwRop == kImageRopOpaque ? 1 : 0);
}

void CImageDoc::OnOpaque()
{
    m_dwRop = kImageRopOpaque;
    UpdateAllViews(nullptr);
}

void CImageDoc::OnImageInfo()
{
    const ImageDesc* pPage = GetCurrentPage();
    if (pPage == nullptr)
        return;
    // Page indexes start at 0 inside the document; the dialog is given the number counted from 1.
    ShowPageInfo(pPage, GetPathName(), m_nCurPage + 1);
}

void CImageDoc::OnUpdateConvertToBW(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetCurrentPage() != nullptr && !IsCurrentPageBilevel());
}

// Runs the threshold dialog in a loop until the user accepts or cancels. A preview is put into the
// page slot for display while pPage keeps the grey original, so each new preview is made from the
// original and not from the one before.
void CImageDoc::OnConvertToBW()
{
    ImageDesc** ppSlot = GetCurrentPageSlot();
    if (ppSlot == nullptr || IsBilevel(*ppSlot))
        return;
    ImageDesc* const pPage = *ppSlot;
    // Computed from the current page. The value the user settles on is then used for the other
    // pages too when the choice applies to the whole document.
    int nThreshold = ComputeGreyThreshold(pPage);
    ImageDesc* pPreview = nullptr;
    int nResult = 0;
    for (;;) {
        CThresholdDlg dialog;
        dialog.m_bMultiPage = m_nPages > 1 ? 1 : 0;
        dialog.m_nThreshold = nThreshold;
        nResult = int(dialog.DoModal());
        nThreshold = dialog.m_nThreshold;
        const bool bAllPages = dialog.m_bApplyToAll != 0 && m_nPages > 1;
        // The original goes back into the slot before the preview is freed, so the slot does not
        // point at a freed image and the code below finds the grey page there.
        if (pPreview != nullptr) {
            *ppSlot = pPage;
            DeleteImage(pPreview);
            pPreview = nullptr;
            // After a cancel nothing else redraws, so the views are told here. A further preview
            // or an accepted threshold brings its own redraw.
            if (nResult != kThresholdPreview && nResult != IDOK)
                UpdateAllViews(nullptr);
        }
        if (nResult == kThresholdPreview) {
            WaitStatus wait;
            pPreview = NewImageDesc();
            // On failure the slot already holds the original again, so returning leaves the page
            // as it was.
            if (pPreview == nullptr || ThresholdImage(pPreview, pPage, nThreshold) != kImageOk) {
                DeleteImage(pPreview);
                return;
            }
            *ppSlot = pPreview;
            UpdateAllViews(nullptr);
            continue;
        }
        if (nResult != IDOK)
            return;
        // The preview has been taken out by now, so the undo copy is the grey page. It covers the
        // current page alone.
        if (!PrepareUndo())
            return;
        WaitStatus wait;
        // Runs over the whole document or just the current page: with index 2 and no "all pages",
        // i goes from 2 to 2. Pages that are already bilevel are skipped.
        for (int i = bAllPages ? 0 : m_nCurPage; i < (bAllPages ? m_nPages : m_nCurPage + 1); ++i) {
            ImageDesc*& pTarget = m_pPages[std::size_t(i)];
            if (IsBilevel(pTarget))
                continue;
            ImageDesc* pBilevel = NewImageDesc();
            if (pBilevel == nullptr || ThresholdImage(pBilevel, pTarget, nThreshold) != kImageOk) {
                DeleteImage(pBilevel);
                // Pages converted before the failure stay bilevel and the rest stay grey. The code
                // after the loop still marks the document as modified and redraws it.
                break;
            }
            DeleteImage(pTarget);
            pTarget = pBilevel;
        }
        break;
    }
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr);
    ResetTransientTool();
}

} // namespace qv
