/*
 * Converts colours, splits command texts, and adjusts splitters, MDI areas, radio groups and lists
 * through calls on the Qt widgets themselves. State lives in the widgets, apart from one shared
 * hook table through which the MDI functions read and store application properties. The
 * arrangement functions pass through one common test, so a tabbed or empty area is left alone;
 * rows and columns share one layout routine that differs only in direction. A painter obtained
 * from BeginImagePainter has to be handed back to EndImagePainter.
 */
#include "Mac/MacMFC/Qt/QtUtilities.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QSplitter>

namespace qv {

// ------------------------------------------------------------ colours

COLORREF ToCOLORREF(const QColor& color)
{
    // The top byte is inverted alpha, so a plain RGB value with a zero top byte means opaque.
    // Opaque red gives 0x000000FF; red with alpha 128 gives 0x7F0000FF, since 255 - 128 = 127.
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16)
           | (COLORREF(255 - color.alpha()) << 24);
}

QColor FromCOLORREF(COLORREF cr)
{
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF), 255 - int((cr >> 24) & 0xFF));
}

// ------------------------------------------------------------ commands

std::pair<CString, CString> GetCommandStrings(UINT nID)
{
    CString strText;
    if (!strText.LoadString(nID))
        return {};
    // For "Open a file\nOpen" the break is at 11: the prompt is the 11 characters before it, the
    // name starts at 12.
    const int nBreak = strText.Find('\n');
    CString strPrompt = nBreak < 0 ? CString() : strText.Left(nBreak);
    CString strShortName = nBreak < 0 ? strText : strText.Mid(nBreak + 1);
    // At most one of these two fallbacks changes something: "\nOpen" fills the prompt from the
    // name, "Open\n" the name from the prompt.
    if (strPrompt.IsEmpty())
        strPrompt = strShortName;
    if (strShortName.IsEmpty())
        strShortName = strPrompt;
    return {strPrompt, strShortName};
}

QShortcut* CreateShortcut(const QKeySequence& key, QWidget* pParent, std::function<void()> fnActivated,
                          Qt::ShortcutContext context)
{
    if (pParent == nullptr) {
        LOG(WARNING) << "Shortcut " << key.toString().toStdString() << " has no window to belong to";
        return nullptr;
    }
    auto* pShortcut = new QShortcut(key, pParent);
    pShortcut->setContext(context);
    // The shortcut is also the connection's context object, so the callback and whatever it
    // captures go away with the shortcut, which pParent deletes.
    QObject::connect(pShortcut, &QShortcut::activated, pShortcut, std::move(fnActivated), Qt::DirectConnection);
    return pShortcut;
}

// ------------------------------------------------------------ splitters

void SetSplitterLayout(QSplitter* pSplitter, int nMode)
{
    if (pSplitter == nullptr || (nMode != 1 && nMode != 2))
        return;
    const Qt::Orientation orientation = nMode == 1 ? Qt::Vertical : Qt::Horizontal;
    // Returning here keeps repeated calls with the same mode from swapping the panes each time.
    if (pSplitter->orientation() == orientation)
        return;
    pSplitter->setOrientation(orientation);
    // Inserting a widget the splitter already holds moves it, so the second pane becomes the
    // first. Changing back to the former orientation swaps them again and restores the order.
    if (pSplitter->count() >= 2)
        pSplitter->insertWidget(0, pSplitter->widget(1));
}

float GetSplitterRatio(const QSplitter* pSplitter)
{
    if (pSplitter == nullptr)
        return 1.0f;
    const QList<int> sizes = pSplitter->sizes();
    const int nFirst = sizes.isEmpty() ? 0 : sizes[0];
    // Only the first two panes count: sizes 300 and 100 give 0.75. A zero sum would divide by
    // zero, hence the 1 below.
    const int nSum = nFirst + (sizes.size() > 1 ? sizes[1] : 0);
    return nSum == 0 ? 1.0f : float(nFirst) / float(nSum);
}

void SetSplitterRatio(QSplitter* pSplitter, float fRatio)
{
    if (pSplitter == nullptr)
        return;
    // The total includes the handle, but QSplitter distributes the difference by relative size, so
    // only the proportion matters: 400 at 0.75 asks for 300 and 100.
    const int nTotal = pSplitter->orientation() == Qt::Horizontal ? pSplitter->width() : pSplitter->height();
    const int nFirst = int(float(nTotal) * fRatio);
    pSplitter->setSizes({nFirst, nTotal - nFirst});
}

// ------------------------------------------------------------ MDI sub-windows

namespace {

// Places the visible sub-windows one after the other, each of equal share of
// the area along one direction and of the area's full extent along the other.
void LineUpSubWindows(QMdiArea* pArea, Qt::Orientation direction)
{
    if (!HasArrangeableSubWindows(pArea))
        return;
    const QList<QMdiSubWindow*> windows = VisibleSubWindows(pArea);
    // The test above also counts hidden sub-windows, so the visible list can still be empty;
    // nCount would then be a zero divisor.
    if (windows.isEmpty())
        return;
    const QSize area = pArea->viewport()->size();
    const int nCount = int(windows.size());
    // Integer division leaves the remainder free at the far edge: a height of 1000 for three
    // windows gives rows of 333 and one spare pixel.
    const int nStep = (direction == Qt::Vertical ? area.height() : area.width()) / nCount;
    for (int i = 0; i < nCount; ++i) {
        QMdiSubWindow* pWindow = windows[i];
        // A maximized or minimized window has to return to its normal state first, so that the
        // geometry set next applies to it.
        pWindow->showNormal();
        if (direction == Qt::Vertical)
            pWindow->setGeometry(0, i * nStep, area.width(), nStep);
        else
            pWindow->setGeometry(i * nStep, 0, nStep, area.height());
    }
}

} // namespace

AppPropertyHooks& GetAppPropertyHooks()
{
    // Created on first call, so hooks can be installed even during static initialization. Callers
    // must test the pointers, which start out null.
    static AppPropertyHooks s_hooks;
    return s_hooks;
}

bool HasArrangeableSubWindows(const QMdiArea* pArea)
{
    return pArea != nullptr && !pArea->subWindowList().isEmpty() && pArea->viewMode() != QMdiArea::TabbedView;
}

QList<QMdiSubWindow*> VisibleSubWindows(const QMdiArea* pArea)
{
    QList<QMdiSubWindow*> visible;
    if (pArea == nullptr)
        return visible;
    for (QMdiSubWindow* pWindow : pArea->subWindowList()) {
        if (pWindow->isVisible())
            visible.append(pWindow);
    }
    return visible;
}

void StackSubWindows(QMdiArea* pArea)
{
    LineUpSubWindows(pArea, Qt::Vertical);
}

void SideBySideSubWindows(QMdiArea* pArea)
{
    LineUpSubWindows(pArea, Qt::Horizontal);
}

void TileSubWindows(QMdiArea* pArea)
{
    if (HasArrangeableSubWindows(pArea))
        pArea->tileSubWindows();
}

void CascadeSubWindows(QMdiArea* pArea)
{
    if (HasArrangeableSubWindows(pArea))
        pArea->cascadeSubWindows();
}

void ArrangeSubWindows(QMdiArea* pArea)
{
    auto pfnGetInt = GetAppPropertyHooks().pfnGetInt;
    // A missing hook and an absent property both yield -1, which falls to the default case and
    // leaves the windows where they are.
    switch (pfnGetInt != nullptr ? pfnGetInt(PROP_MDI_ARRANGEMENT) : -1) {
    case 0:
        SideBySideSubWindows(pArea);
        break;
    case 1:
        StackSubWindows(pArea);
        break;
    case 2:
        TileSubWindows(pArea);
        break;
    case 3:
        CascadeSubWindows(pArea);
        break;
    default:
        break;
    }
}

bool IsTabbedView(const QMdiArea* pArea)
{
    return pArea != nullptr && pArea->viewMode() == QMdiArea::TabbedView;
}

void SetTabbedView(QMdiArea* pArea, bool bTabbed)
{
    // The choice is stored before the null check, so it is recorded even when there is no area to
    // switch.
    if (auto pfnSetBool = GetAppPropertyHooks().pfnSetBool)
        pfnSetBool(PROP_MDI_TABBED_VIEW, bTabbed);
    if (pArea == nullptr)
        return;
    if (bTabbed) {
        pArea->setViewMode(QMdiArea::TabbedView);
        pArea->setTabsClosable(true);
    } else {
        pArea->setViewMode(QMdiArea::SubWindowView);
    }
}

// ------------------------------------------------------------ pixel buffers

ImagePainter::ImagePainter(uchar* pBits, int nWidth, int nHeight)
    : m_image(pBits, nWidth, nHeight, QImage::Format_ARGB32_Premultiplied), m_painter(&m_image)
{
}

ImagePainter::~ImagePainter()
{
    // The painter may already have been ended through Painter(). It must finish before the image
    // goes; member order ensures this too, as m_painter is declared last.
    if (m_painter.isActive())
        m_painter.end();
}

ImagePainter* BeginImagePainter(uchar* pBits, int nWidth, int nHeight)
{
    return new ImagePainter(pBits, nWidth, nHeight);
}

void EndImagePainter(ImagePainter* pPainter)
{
    delete pPainter;
}

// ------------------------------------------------------------ radio groups

int GetCheckedRadioIndex(const QAbstractButton* pButton)
{
    QButtonGroup* pGroup = pButton != nullptr ? pButton->group() : nullptr;
    if (pGroup == nullptr)
        return -1;
    // Positions follow the order of the group's button list, not the button ids;
    // SetCheckedRadioIndex uses the same order, so the two match.
    const QList<QAbstractButton*> buttons = pGroup->buttons();
    for (int i = 0; i < int(buttons.size()); ++i) {
        if (buttons[i]->isChecked())
            return i;
    }
    return -1;
}

void SetCheckedRadioIndex(QAbstractButton* pButton, int nIndex)
{
    QButtonGroup* pGroup = pButton != nullptr ? pButton->group() : nullptr;
    if (pGroup == nullptr)
        return;
    const QList<QAbstractButton*> buttons = pGroup->buttons();
    // In an exclusive group this unchecks the previous button. An index of -1 changes nothing, so
    // it does not clear the selection.
    if (nIndex >= 0 && nIndex < int(buttons.size()))
        buttons[nIndex]->setChecked(true);
}

// ------------------------------------------------------------ lists

void MoveCurrentRowUp(QListWidget* pList)
{
    if (pList == nullptr)
        return;
    const int nRow = pList->currentRow();
    if (nRow <= 0)
        return;
    // takeItem gives up the list's ownership, so the item must be inserted again. Removal also
    // shifts the current row, which is why it is set afterwards.
    QListWidgetItem* pItem = pList->takeItem(nRow);
    pList->insertItem(nRow - 1, pItem);
    pList->setCurrentRow(nRow - 1);
}

void MoveCurrentRowDown(QListWidget* pList)
{
    if (pList == nullptr)
        return;
    const int nRow = pList->currentRow();
    if (nRow < 0 || nRow >= pList->count() - 1)
        return;
    QListWidgetItem* pItem = pList->takeItem(nRow);
    // After removal the following item has moved up to nRow, so nRow + 1 lands behind it: in A, B,
    // C, moving A gives B, A, C.
    pList->insertItem(nRow + 1, pItem);
    pList->setCurrentRow(nRow + 1);
}

void RemoveCurrentRow(QListWidget* pList)
{
    if (pList == nullptr || pList->currentRow() < 0)
        return;
    // The list no longer owns a taken item, so it has to be deleted here.
    delete pList->takeItem(pList->currentRow());
}

void MakeComboEditTransparent(QComboBox* pCombo)
{
    if (pCombo != nullptr && pCombo->isEditable() && pCombo->lineEdit() != nullptr)
        pCombo->lineEdit()->setStyleSheet("QLineEdit { background: transparent; }");
}

} // namespace qv
