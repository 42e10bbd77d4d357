/*
 * Connects the Win32-style clipboard calls to Qt's system clipboard. The adapter class forwards
 * each interface call to a free function, and those functions share one lazily created record of
 * two flags. The queries refresh that record before they answer, and the getters go through the
 * queries, so a read starts from the clipboard's present contents. The setters write to the
 * clipboard first and then mark their own flag.
 */
#include "Mac/MacMFC/WinApi/ClipboardAccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QString>

#include <memory>

namespace qv {

namespace {

// Freed at exit by the unique_ptr; never released while the program runs.
std::unique_ptr<ClipboardState>& StateSlot()
{
    static std::unique_ptr<ClipboardState> s_pState;
    return s_pState;
}

QClipboard* SystemClipboard()
{
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication, as in a console program; QGuiApplication::clipboard() needs a GUI
    // application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::clipboard()
                                                                                 : nullptr;
}

// Reads what the clipboard offers into the record; both flags are 0 when it
// offers nothing.
void Refresh(ClipboardState& state)
{
    QClipboard* pClipboard = SystemClipboard();
    const QMimeData* pData = pClipboard != nullptr ? pClipboard->mimeData(QClipboard::Clipboard) : nullptr;
    state.bHasText = pData != nullptr && pData->hasText() ? 1 : 0;
    state.bHasImage = pData != nullptr && pData->hasImage() ? 1 : 0;
}

// The record, created on first use (a format query opens the clipboard too).
ClipboardState& State()
{
    std::unique_ptr<ClipboardState>& pState = StateSlot();
    if (pState == nullptr) {
        pState = std::make_unique<ClipboardState>();
        // Without a clipboard both flags simply become 0, so the record can exist even where there
        // is nothing to read.
        Refresh(*pState);
    }
    return *pState;
}

class CQtClipboardAccess final : public IClipboardAccess {
public:
    BOOL IsOpen() override { return GetClipboardState() != nullptr; }
    BOOL Open() override { return ClipboardOpen(); }
    BOOL Empty() override { return ClipboardEmpty(); }
    BOOL HasText() override { return ClipboardHasText(); }
    BOOL HasImage() override { return ClipboardHasImage(); }
    QString* GetText() override { return ClipboardGetText(); }
    QPixmap* GetImage() override { return ClipboardGetImage(); }
    BOOL SetText(const QString* pText) override { return ClipboardSetText(pText); }
    BOOL SetImage(const QPixmap& image) override { return ClipboardSetImage(image); }
};

} // namespace

const ClipboardState* GetClipboardState()
{
    return StateSlot().get();
}

BOOL ClipboardOpen()
{
    // Without an application there is no system clipboard to open.
    if (StateSlot() != nullptr || SystemClipboard() == nullptr)
        return FALSE;
    // A query or a setter may have created the record before this call; ClipboardHasText followed
    // by ClipboardOpen therefore gives FALSE.
    State();
    return TRUE;
}

BOOL ClipboardEmpty()
{
    if (QClipboard* pClipboard = SystemClipboard())
        pClipboard->clear(QClipboard::Clipboard);
    return TRUE;
}

BOOL ClipboardHasText()
{
    ClipboardState& state = State();
    Refresh(state);
    return state.bHasText;
}

BOOL ClipboardHasImage()
{
    ClipboardState& state = State();
    Refresh(state);
    return state.bHasImage;
}

QString* ClipboardGetText()
{
    if (!ClipboardHasText())
        return nullptr;
    // The clipboard pointer needs no test here: the query above answers 1 only after Refresh has
    // found a clipboard. The same holds for the image getter.
    return new QString(SystemClipboard()->text(QClipboard::Clipboard));
}

QPixmap* ClipboardGetImage()
{
    if (!ClipboardHasImage())
        return nullptr;
    return new QPixmap(SystemClipboard()->pixmap(QClipboard::Clipboard));
}

BOOL ClipboardSetText(const QString* pText)
{
    QClipboard* pClipboard = SystemClipboard();
    if (pText == nullptr || pClipboard == nullptr)
        return FALSE;
    pClipboard->setText(*pText, QClipboard::Clipboard);
    // Marks the text flag alone; the image flag keeps its last value until a query refreshes both.
    State().bHasText = 1;
    return TRUE;
}

BOOL ClipboardSetImage(const QPixmap& pixmap)
{
    QClipboard* pClipboard = SystemClipboard();
    if (pClipboard == nullptr)
        return FALSE;
    pClipboard->setPixmap(pixmap, QClipboard::Clipboard);
    State().bHasImage = 1;
    return TRUE;
}

IClipboardAccess& QtClipboardAccess()
{
    static CQtClipboardAccess s_access;
    return s_access;
}

} // namespace qv
