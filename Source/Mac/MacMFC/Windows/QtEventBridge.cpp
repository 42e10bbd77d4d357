/*
 * Translates Qt events into calls of window handlers and tells Qt whether a widget should still
 * see them. Qt2MfcEventFilter passes an event of a listed type to Dispatch, which calls the
 * owner's handler, and m_bHandled, which that handler can clear through CWnd::Default, becomes the
 * filter's answer. Mouse moves, key presses and committed input-method text post a second event to
 * the same widget; it comes back through the same filter as OnSetCursor or OnChar, so its type has
 * to be listed too. Separate from this, PostTaskEvent and GlobalEventFilter carry closures to the
 * application object, and LambdaEventFilter runs closures for plain Qt widgets.
 */
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace qv {

namespace {

// Each held button or key adds its own bit: the left button with Shift gives 0x0001 | 0x0004 =
// 0x0005. On macOS Qt by default reports the Command key as ControlModifier and the Control key as
// MetaModifier, so MK_CONTROL then stands for Command and MK_META for Control.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT nFlags = 0;
    if (buttons.testFlag(Qt::LeftButton))
        nFlags |= MK_LBUTTON;
    if (buttons.testFlag(Qt::RightButton))
        nFlags |= MK_RBUTTON;
    if (buttons.testFlag(Qt::MiddleButton))
        nFlags |= MK_MBUTTON;
    if (modifiers.testFlag(Qt::ShiftModifier))
        nFlags |= MK_SHIFT;
    if (modifiers.testFlag(Qt::ControlModifier))
        nFlags |= MK_CONTROL;
    if (modifiers.testFlag(Qt::MetaModifier))
        nFlags |= MK_META;
    return nFlags;
}

UINT VirtualKeyOf(const QKeyEvent* pKeyEvent)
{
    return QtKeyToVirtualKey(pKeyEvent->key());
}

UINT RepeatCount(const QKeyEvent* pKeyEvent)
{
    // Keeps the low 15 bits, so a handler gets a count from 0 to 32767; a plain key press gives 1.
    return UINT(pKeyEvent->count()) & 0x7FFF;
}

// The handlers of one mouse-button event, by button.
struct ButtonHandlers {
    // A pointer to a virtual member function is resolved by the object's real class, so the tables
    // below name CWnd's handlers and still reach overrides in derived windows.
    void (CWnd::*pfnLeft)(UINT, CPoint);
    void (CWnd::*pfnRight)(UINT, CPoint);
    void (CWnd::*pfnMiddle)(UINT, CPoint);
};
constexpr ButtonHandlers kButtonDownHandlers{&CWnd::OnLButtonDown, &CWnd::OnRButtonDown, &CWnd::OnMButtonDown};
constexpr ButtonHandlers kButtonUpHandlers{&CWnd::OnLButtonUp, &CWnd::OnRButtonUp, &CWnd::OnMButtonUp};
constexpr ButtonHandlers kDoubleClickHandlers{&CWnd::OnLButtonDblClk, &CWnd::OnRButtonDblClk, &CWnd::OnMButtonDblClk};

// Calls the handler of the event's button, with the flags of the buttons held
// after the event; other buttons call nothing.
void CallButtonHandler(CWnd* pWnd, const QMouseEvent* pMouse, const ButtonHandlers& handlers)
{
    void (CWnd::*pfnHandler)(UINT, CPoint) = nullptr;
    switch (pMouse->button()) {
    case Qt::LeftButton:
        pfnHandler = handlers.pfnLeft;
        break;
    case Qt::RightButton:
        pfnHandler = handlers.pfnRight;
        break;
    case Qt::MiddleButton:
        pfnHandler = handlers.pfnMiddle;
        break;
    // Returning here for side buttons keeps the call below from going through the null pointer.
    // Dispatch still counts the event as dispatched.
    default:
        return;
    }
    (pWnd->*pfnHandler)(MouseFlags(pMouse->buttons(), pMouse->modifiers()), CPoint(pMouse->position().toPoint()));
}

// Event types after which command states are not refreshed.
bool RefreshesCommands(int nType)
{
    // The listed types can arrive in long streams, as while the mouse moves or a window is
    // dragged; a refresh of all actions after each of them would be costly. Posted text falls
    // under the default, so typing does refresh the commands.
    switch (nType) {
    case QEvent::MouseMove:
    case QEvent::Leave:
    case QEvent::Move:
    case QEvent::Resize:
    case kSetCursorEventType:
        return false;
    default:
        return true;
    }
}

} // namespace

void PostTaskEvent(QVQtTaskEvent* pEvent)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp == nullptr) {
        // The event was not handed to Qt, so it still belongs to this function; deleting it also
        // frees the closure and what it captured.
        delete pEvent;
        return;
    }
    // postEvent may be called from any thread and delivers in the thread the application object
    // lives in. Tasks share one priority, so they run in the order they were posted.
    QCoreApplication::postEvent(pApp, pEvent, Qt::NormalEventPriority);
}

bool GlobalEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Type 1000 alone does not make a task: only our own task events run.
    if (pEvent->type() != kTaskEventType)
        return QObject::eventFilter(pWatched, pEvent);
    auto* pTask = dynamic_cast<QVQtTaskEvent*>(pEvent);
    if (pTask == nullptr)
        return QObject::eventFilter(pWatched, pEvent);
    // The closure's result is dropped here; a task that has something to report must do so through
    // what it captured.
    pTask->Run();
    // True ends the delivery, so the receiver's own event handling does not see the task. Qt
    // deletes the posted event afterwards.
    return true;
}

Qt2MfcEventFilter::Qt2MfcEventFilter(CWnd* pOwner) : m_pOwner(pOwner) {}

void Qt2MfcEventFilter::Watch(QObject* pWidget)
{
    // One filter serves one object at a time. A second call does nothing while the first object
    // exists; once that is destroyed the QPointer reads null and another object can be watched.
    if (pWidget == nullptr || m_pWatched != nullptr)
        return;
    m_pWatched = pWidget;
    pWidget->installEventFilter(this);
}

void Qt2MfcEventFilter::Unwatch()
{
    // The QPointer is null when the widget was destroyed first; Qt has then dropped the filter
    // itself.
    if (m_pWatched != nullptr)
        m_pWatched->removeEventFilter(this);
    m_pWatched = nullptr;
}

bool Qt2MfcEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const int nType = int(pEvent->type());
    if (m_pOwner == nullptr || m_eventTypes.count(nType) == 0)
        return QObject::eventFilter(pWatched, pEvent);

    // Each event starts out as handled, and a handler gives it back by calling CWnd::Default.
    // Without this reset the answer to the previous event would carry over.
    m_bHandled = true;
    bool bRefresh = RefreshesCommands(nType);
    if (!Dispatch(pWatched, pEvent, &bRefresh))
        return QObject::eventFilter(pWatched, pEvent);

    // A window that let go of its widget while handling the event (closing
    // by default destroys the window) leaves nothing for Qt to do with it,
    // whatever the handlers on the way said. Only this filter's own state is
    // read from here on: the window may be gone, the filter lives on until
    // the event loop deletes it.
    if (m_pOwner == nullptr)
        m_bHandled = true;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Qt offers an ignored mouse or key event to the parent widget. Marking a handled event
        // accepted, along with returning true, stops it from travelling up.
        pEvent->setAccepted(m_bHandled);
        break;
    case QEvent::Close:
        // Close works the other way round: accepting it lets Qt close the widget. A handled close
        // is therefore ignored and the widget stays as the handler left it, while a handler that
        // calls Default gets Qt's own closing.
        pEvent->setAccepted(!m_bHandled);
        break;
    default:
        break;
    }
    // Copied before the refresh, so that the answer given to Qt does not depend on what
    // UpdateAllActions may cause in this filter.
    const bool bHandled = m_bHandled;
    if (bRefresh && AfxGetMainWnd() != nullptr)
        GetCommandRegistry().UpdateAllActions();
    return bHandled;
}

bool Qt2MfcEventFilter::Dispatch(QObject* pWatched, QEvent* pEvent, bool* pbRefresh)
{
    CWnd* pWnd = m_pOwner;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
        // Runs ahead of the button handler on each press, whichever button it is. The return value
        // is not used, so it cannot hold back the click.
        pWnd->OnMouseActivate(pWnd->FindParentFrameWnd(), 0, 0);
        CallButtonHandler(pWnd, static_cast<QMouseEvent*>(pEvent), kButtonDownHandlers);
        return true;
    case QEvent::MouseButtonRelease:
        CallButtonHandler(pWnd, static_cast<QMouseEvent*>(pEvent), kButtonUpHandlers);
        return true;
    case QEvent::MouseButtonDblClick:
        CallButtonHandler(pWnd, static_cast<QMouseEvent*>(pEvent), kDoubleClickHandlers);
        return true;
    case QEvent::MouseMove: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        pWnd->OnMouseMove(MouseFlags(pMouse->buttons(), pMouse->modifiers()), CPoint(pMouse->position().toPoint()));
        // Posted rather than called, so the cursor is set after Qt has finished with the move
        // itself, including whatever the widget does with it.
        QCoreApplication::postEvent(pWatched, new QVQtSetCursorEvent(pMouse->globalPosition().toPoint()));
        return true;
    }
    case QEvent::KeyPress: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        pWnd->OnKeyDown(VirtualKeyOf(pKey), RepeatCount(pKey), 0);
        // The text follows as its own event, also when it is empty.
        QCoreApplication::postEvent(pWatched, new QVQtCharEvent(pKey->text()));
        return true;
    }
    case QEvent::KeyRelease: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        pWnd->OnKeyUp(VirtualKeyOf(pKey), RepeatCount(pKey), 0);
        return true;
    }
    case QEvent::Leave:
        pWnd->OnMouseLeave();
        return true;
    case QEvent::Move: {
        const QPoint pos = static_cast<QMoveEvent*>(pEvent)->pos();
        pWnd->OnMove(pos.x(), pos.y());
        return true;
    }
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(pEvent)->size();
        // The first argument is 0 for each resize, so handlers must go by width and height and
        // cannot tell a maximised window from it.
        pWnd->OnSize(0, size.width(), size.height());
        return true;
    }
    case QEvent::Show:
        pWnd->OnShowWindow(TRUE, 0);
        return true;
    case QEvent::Hide:
        pWnd->OnShowWindow(FALSE, 0);
        return true;
    case QEvent::Close:
        pWnd->OnClose();
        return true;
    case QEvent::Wheel: {
        auto* pWheel = static_cast<QWheelEvent*>(pEvent);
        const UINT nFlags = MouseFlags(pWheel->buttons(), pWheel->modifiers());
        const QPointF global = pWheel->globalPosition();
        // Wheel handlers get screen coordinates, whereas button and move handlers get points
        // relative to the widget. lround rounds halves away from zero: 10.5 becomes 11 and -10.5
        // becomes -11.
        const CPoint point(int(std::lround(global.x())), int(std::lround(global.y())));
        const QPoint delta = pWheel->angleDelta();
        // A diagonal scroll makes two calls, the horizontal one first and told apart by MK_HWHEEL.
        // A delta of (0, 120) makes one vertical call, and (0, 0) makes none.
        if (delta.x() != 0)
            pWnd->OnMouseWheel(nFlags | MK_HWHEEL, short(delta.x()), point);
        if (delta.y() != 0)
            pWnd->OnMouseWheel(nFlags, short(delta.y()), point);
        return true;
    }
    case QEvent::ContextMenu: {
        auto* pMenuEvent = static_cast<QContextMenuEvent*>(pEvent);
        pWnd->OnContextMenu(pWnd, CPoint(pMenuEvent->globalPos()));
        return true;
    }
    case QEvent::InputMethod: {
        // Text still being composed has an empty commit string and posts nothing. As no handler
        // runs here to call Default, the event counts as handled and is kept from the widget.
        const QString strCommit = static_cast<QInputMethodEvent*>(pEvent)->commitString();
        if (!strCommit.isEmpty())
            QCoreApplication::postEvent(pWatched, new QVQtCharEvent(strCommit));
        return true;
    }
    default:
        break;
    }

    // Type numbers in Qt's user range can be used by other code as well, so the class is checked
    // too. A foreign event of type 1001 ends in the FALSE return below and goes on to the widget.
    if (pEvent->type() == kSetCursorEventType && dynamic_cast<QVQtSetCursorEvent*>(pEvent) != nullptr) {
        pWnd->OnSetCursor(pWnd, HTCLIENT, 0);
        return true;
    }
    if (pEvent->type() == kCharEventType) {
        if (auto* pCharEvent = dynamic_cast<QVQtCharEvent*>(pEvent)) {
            // toUcs4 joins surrogate pairs, so a character outside the basic plane makes one call
            // with its full code point: U+1F600 arrives as 0x1F600, not as two halves. Empty text,
            // as from an arrow key, makes no call.
            for (char32_t codePoint : pCharEvent->GetText().toUcs4())
                pWnd->OnChar(UINT(codePoint), 0, 0);
            return true;
        }
    }
    *pbRefresh = false;
    return false;
}

LambdaEventFilter::LambdaEventFilter(QObject* pParent) : QObject(pParent) {}

bool LambdaEventFilter::SetHandler(int nType, Handler handler)
{
    // emplace leaves an existing entry alone, so a type's handler cannot be replaced later; the
    // one passed in is then discarded.
    return m_handlers.emplace(nType, std::move(handler)).second;
}

bool LambdaEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    auto it = m_handlers.find(int(pEvent->type()));
    // An empty std::function counts as no handler, since calling it would throw
    // std::bad_function_call.
    if (it == m_handlers.end() || !it->second)
        return QObject::eventFilter(pWatched, pEvent);
    return it->second(pWatched, pEvent);
}

QVQtStepSpinFilter::QVQtStepSpinFilter(QAbstractSpinBox* pSpinBox, QObject* pParent) : LambdaEventFilter(pParent)
{
    // The closures hold this guarded pointer because the filter may sit on another widget and
    // outlive the spin box. Once the box is gone they return false and the events pass on.
    QPointer<QAbstractSpinBox> pSpin(pSpinBox);
    SetHandler(QEvent::Wheel, [pSpin](QObject*, QEvent* pEvent) {
        if (pSpin == nullptr)
            return false;
        // Only the sign of the vertical delta matters: 15 and 120 both step up once.
        if (static_cast<QWheelEvent*>(pEvent)->angleDelta().y() > 0)
            pSpin->stepUp();
        else
            pSpin->stepDown();
        pEvent->accept();
        return true;
    });
    SetHandler(QEvent::KeyPress, [pSpin](QObject*, QEvent* pEvent) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (pSpin == nullptr || (nKey != Qt::Key_Up && nKey != Qt::Key_Down))
            return false;
        if (nKey == Qt::Key_Up)
            pSpin->stepUp();
        else
            pSpin->stepDown();
        // Accepted and filtered out, so neither the watched widget nor its parents act on the
        // arrow key as well.
        pEvent->accept();
        return true;
    });
}

LambdaEventFilter* InstallResizeHandler(QObject* pWatched, QWidget* pChild)
{
    if (pWatched == nullptr || pChild == nullptr)
        return nullptr;
    auto* pFilter = new LambdaEventFilter(pWatched);
    QPointer<QWidget> pSafeChild(pChild);
    pFilter->SetHandler(QEvent::Resize, [pSafeChild](QObject*, QEvent* pEvent) {
        if (pSafeChild != nullptr) {
            const QSize size = static_cast<QResizeEvent*>(pEvent)->size();
            // The position is in the coordinates of pChild's parent, so the child covers pWatched
            // exactly when it is its direct child.
            pSafeChild->setGeometry(0, 0, size.width(), size.height());
        }
        // False lets the watched widget handle its own resize as usual.
        return false;
    });
    // Nothing is resized at this point; the child keeps its present size until the next resize
    // event.
    pWatched->installEventFilter(pFilter);
    return pFilter;
}

} // namespace qv
