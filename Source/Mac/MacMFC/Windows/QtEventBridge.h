// Qt events and window objects. A window object is no Qt object: the event
// filter it installs on its widget turns Qt mouse, keyboard, geometry and
// close events into calls of its handler operations, with Win32-shaped
// arguments, and lets Qt go on with an event only when the handler asked for
// the widget's own behaviour (CWnd::Default). Deferred work travels as a
// posted task: a closure in a Qt event of type 1000, run on the GUI thread by
// the application-wide GlobalEventFilter. Posting a task is the one operation
// here that other threads may use.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <any>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <type_traits>
#include <utility>

class QAbstractSpinBox;
class QWidget;

namespace qv {

class CWnd;

// The library's own Qt event types.
inline constexpr QEvent::Type kTaskEventType = QEvent::Type(1000);      // a posted task
inline constexpr QEvent::Type kSetCursorEventType = QEvent::Type(1001); // set the cursor after a mouse move
inline constexpr QEvent::Type kCharEventType = QEvent::Type(1002);      // typed text for OnChar

// Mouse key-state flags passed to mouse handlers.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;
inline constexpr UINT MK_META = 0x4000;
inline constexpr UINT MK_HWHEEL = 0x8000; // only in OnMouseWheel calls for the horizontal wheel

class QVQtEvent : public QEvent {
public:
    explicit QVQtEvent(QEvent::Type type) : QEvent(type) {}
};

// A posted task; Run calls its closure and hands back the result, type-erased
// (empty for a closure without result).
class QVQtTaskEvent : public QVQtEvent {
public:
    QVQtTaskEvent() : QVQtEvent(kTaskEventType) {}
    virtual std::any Run() = 0;
};

template <typename R>
class QVQtTaskEventTmpl : public QVQtTaskEvent {
public:
    explicit QVQtTaskEventTmpl(std::function<R()> task) : m_task(std::move(task)) {}

    std::any Run() override
    {
        if (!m_task)
            return {};
        if constexpr (std::is_void_v<R>) {
            m_task();
            return {};
        } else {
            return std::any(m_task());
        }
    }

private:
    std::function<R()> m_task;
};

// Posts a task event to the application object; Qt owns it from then on.
// Without an application object the task is dropped.
void PostTaskEvent(QVQtTaskEvent* pEvent);

// Runs fn later on the GUI thread. Any thread may call this.
template <typename F>
void PostTask(F&& fn)
{
    using R = std::invoke_result_t<std::decay_t<F>&>;
    PostTaskEvent(new QVQtTaskEventTmpl<R>(std::function<R()>(std::forward<F>(fn))));
}

class QVQtSetCursorEvent : public QVQtEvent {
public:
    explicit QVQtSetCursorEvent(const QPoint& ptScreen) : QVQtEvent(kSetCursorEventType), m_ptScreen(ptScreen) {}
    QPoint GetScreenPos() const { return m_ptScreen; }

private:
    QPoint m_ptScreen;
};

class QVQtCharEvent : public QVQtEvent {
public:
    explicit QVQtCharEvent(const QString& strText) : QVQtEvent(kCharEventType), m_strText(strText) {}
    const QString& GetText() const { return m_strText; }

private:
    QString m_strText;
};

// Installed by the application object on itself: runs every posted task.
class GlobalEventFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};

// One per widget a window listens on; the window owns it.
class Qt2MfcEventFilter : public QObject {
    Q_OBJECT
public:
    explicit Qt2MfcEventFilter(CWnd* pOwner);

    template <typename Iterator>
    void AddEventTypes(Iterator first, Iterator last)
    {
        m_eventTypes.insert(first, last);
    }
    void AddEventTypes(std::initializer_list<int> types) { AddEventTypes(types.begin(), types.end()); }
    const std::set<int>& GetEventTypes() const { return m_eventTypes; }

    // Installs the filter on pWidget; a widget watched before is left.
    void Watch(QObject* pWidget);
    // Removes the filter from its widget, when that still exists.
    void Unwatch();
    QObject* GetWatched() const { return m_pWatched.data(); }

    void SetHandled(BOOL bHandled) { m_bHandled = bHandled != FALSE; }
    BOOL IsHandled() const { return m_bHandled ? TRUE : FALSE; }
    CWnd* GetOwner() const { return m_pOwner; }
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Calls the owner's handler of an event of a listed type; FALSE when the
    // type has no handler here. *pbRefresh tells whether command states are
    // refreshed afterwards.
    bool Dispatch(QObject* pWatched, QEvent* pEvent, bool* pbRefresh);

    std::set<int> m_eventTypes;
    bool m_bHandled = true;
    CWnd* m_pOwner = nullptr;
    QPointer<QObject> m_pWatched;
};

// A filter that runs one closure per event type.
class LambdaEventFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QObject* pWatched, QEvent* pEvent)>;

    explicit LambdaEventFilter(QObject* pParent);
    // Keeps the first handler of a type: FALSE when the type has one already.
    bool SetHandler(int nType, Handler handler);
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    std::map<int, Handler> m_handlers;
};

// Steps a spin box by the wheel and the Up and Down keys of whatever widget it
// is installed on.
class QVQtStepSpinFilter : public LambdaEventFilter {
    Q_OBJECT
public:
    QVQtStepSpinFilter(QAbstractSpinBox* pSpinBox, QObject* pParent);
};

// Keeps pChild as large as pWatched: a filter, child of pWatched, installed on it.
LambdaEventFilter* InstallResizeHandler(QObject* pWatched, QWidget* pChild);

} // namespace qv
