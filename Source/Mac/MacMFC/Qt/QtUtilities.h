// Free functions on Qt widgets that the window layer's windows, controls and
// forms share: colour references, command texts and shortcuts, two-pane
// splitters, the arrangement of MDI sub-windows, painting into a caller's
// pixel buffer, radio-button groups and list editing.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>

#include <functional>
#include <utility>

class QAbstractButton;
class QComboBox;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QShortcut;
class QSplitter;
class QWidget;

namespace qv {

// ------------------------------------------------------------ colours
// A colour reference holds red, green and blue in bits 0-7, 8-15 and 16-23
// and 255 minus the alpha in bits 24-31 (0 for an opaque colour).
COLORREF ToCOLORREF(const QColor& color);
QColor FromCOLORREF(COLORREF cr);

// ------------------------------------------------------------ commands
// The status prompt and short name of a command, from its text "prompt\nname".
// A text without line feed is the short name; an empty part takes the other
// part's text; both are empty when the id has no text.
std::pair<CString, CString> GetCommandStrings(UINT nID);

// A shortcut owned by pParent that runs fnActivated; null, with a warning,
// without a parent.
QShortcut* CreateShortcut(const QKeySequence& key, QWidget* pParent, std::function<void()> fnActivated,
                          Qt::ShortcutContext context);

// ------------------------------------------------------------ splitters
// Mode 1 puts the two panes one above the other, mode 2 side by side; a
// change of orientation swaps the panes.
void SetSplitterLayout(QSplitter* pSplitter, int nMode);
// The first pane's share of both panes; 1 when both are empty.
float GetSplitterRatio(const QSplitter* pSplitter);
void SetSplitterRatio(QSplitter* pSplitter, float fRatio);

// Access to the application's property set. The property store fills these
// in; without it no arrangement is stored and none is applied.
struct AppPropertyHooks {
    int (*pfnGetInt)(UINT nPropertyId) = nullptr; // -1 when absent
    void (*pfnSetBool)(UINT nPropertyId, bool bValue) = nullptr;
};
AppPropertyHooks& GetAppPropertyHooks();

// At least one sub-window, and the area is not tabbed.
bool HasArrangeableSubWindows(const QMdiArea* pArea);
QList<QMdiSubWindow*> VisibleSubWindows(const QMdiArea* pArea);
// The visible sub-windows in full-width rows or full-height columns of equal size.
void StackSubWindows(QMdiArea* pArea);
void SideBySideSubWindows(QMdiArea* pArea);
void TileSubWindows(QMdiArea* pArea);
void CascadeSubWindows(QMdiArea* pArea);
// The arrangement stored in the application settings.
void ArrangeSubWindows(QMdiArea* pArea);
bool IsTabbedView(const QMdiArea* pArea);
void SetTabbedView(QMdiArea* pArea, bool bTabbed);

// ------------------------------------------------------------ pixel buffers
// A painter on a caller's buffer of 32-bit premultiplied ARGB pixels; the
// buffer must outlive it.
class ImagePainter {
public:
    ImagePainter(uchar* pBits, int nWidth, int nHeight);
    ImagePainter(const ImagePainter&) = delete;
    ImagePainter& operator=(const ImagePainter&) = delete;
    ~ImagePainter();

    QPainter& Painter() { return m_painter; }

private:
    QImage m_image;
    QPainter m_painter;
};
ImagePainter* BeginImagePainter(uchar* pBits, int nWidth, int nHeight);
void EndImagePainter(ImagePainter* pPainter);

// ------------------------------------------------------------ radio groups
// The position of the checked button in the button's group, -1 when none is
// checked or the button has no group.
int GetCheckedRadioIndex(const QAbstractButton* pButton);
// Checks the button at that position; nothing for a position outside the group.
void SetCheckedRadioIndex(QAbstractButton* pButton, int nIndex);

// ------------------------------------------------------------ lists
void MoveCurrentRowUp(QListWidget* pList);
void MoveCurrentRowDown(QListWidget* pList);
void RemoveCurrentRow(QListWidget* pList);

// Lets an editable combo box's background show through its line edit.
void MakeComboEditTransparent(QComboBox* pCombo);

} // namespace qv
