// Command targets and message maps: the static tables that bind commands,
// command-update requests, control notifications and window messages to member
// functions, and the routing of a command through an object's chain of maps.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Collections/Lists.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QAction;

namespace qv {

class CCmdTarget;

// Window messages that command maps use.
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_COMMAND = 0x0111;
// Notifications reflected back to the control that sent them carry this base
// plus the number of the message its parent received.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// The code that marks a command-update request in OnCmdMsg and in map entries.
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
inline constexpr int CN_COMMAND = 0;

// A member function of a command target, stored under one type; the entry's
// signature code says which type it really has.
using AFX_PMSG = void (CCmdTarget::*)();

// Signature codes of command entries. Window-message entries use 1 to 52 and
// 65 (window dispatch); 0 ends an entry array.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv = 16,           // void ()
    AfxSigCmd_v = 53,         // void (), then the cursor is refreshed
    AfxSigCmd_b = 54,         // BOOL ()
    AfxSigCmd_RANGE = 55,     // void (UINT id)
    AfxSigCmd_EX = 56,        // BOOL (UINT id)
    AfxSigNotify_v = 57,      // void (NMHDR*, LRESULT*)
    AfxSigNotify_b = 58,      // BOOL (NMHDR*, LRESULT*)
    AfxSigNotify_RANGE = 59,  // void (UINT id, NMHDR*, LRESULT*)
    AfxSigNotify_EX = 60,     // BOOL (UINT id, NMHDR*, LRESULT*)
    AfxSigCmdUI = 61,         // void (CCmdUI*)
    AfxSigCmdUI_RANGE = 62,   // void (CCmdUI*, UINT id)
    AfxSigCmd_v_pv = 63,      // void (void* extra)
    AfxSigCmd_b_pv = 64,      // BOOL (void* extra)
};

// A handler is stored under AFX_PMSG and called back as the type it was
// stored from, which the entry's signature code names; the round trip through
// another member-function type keeps the pointer intact.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <typename TMember>
AFX_PMSG AfxStoreHandler(TMember pfn)
{
    return reinterpret_cast<AFX_PMSG>(pfn);
}
template <typename TMember>
TMember AfxHandlerAs(AFX_PMSG pfn)
{
    return reinterpret_cast<TMember>(pfn);
}
#pragma GCC diagnostic pop

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;    // WM_COMMAND for commands and updates, WM_NOTIFY, a reflected or a window message
    int nCode;        // 0 plain command, -1 command update, else a control notification code
    UINT nID;         // first id of the range
    UINT nLastID;     // last id of the range
    UINT_PTR nSig;    // signature code; 0 ends the array
    AFX_PMSG pfn;     // the handler, adjusted to the class's command-target part
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap;          // the base class's map; null at the root
    const AFX_MSGMAP_ENTRY* lpEntries;   // ends with an entry of signature 0
};

// Filled by a probing OnCmdMsg instead of running the handler.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// The header every control notification starts with.
struct NMHDR {
    HWND hwndFrom;
    UINT idFrom;
    UINT code;
};

// The extra argument of notification commands.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// The first entry of one array, up to its end marker, with this message and
// code whose id range holds nID; null when there is none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, int nCode, UINT nID);

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Offers a command to this object's maps, most derived class first; TRUE
    // when a handler took it (or, with pHandlerInfo, when one would).
    // nCode is 0 for a plain command, CN_UPDATE_COMMAND_UI (pExtra then points
    // to the CCmdUI), or a notification: its message in the high 16 bits and
    // the control's code in the low 16 bits.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Run once a window's widget is created or attached; nothing to install here.
    virtual void InstallEventFilters();
    // Run before a window's widget is destroyed or detached.
    virtual void OnDetachWidget();
    // Marks the Qt event being handled as handled or not; windows override it.
    virtual void SetEventHandled(BOOL bHandled);

    // Ask the application to show or drop the wait cursor.
    void BeginWaitCursor();
    void EndWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();

private:
    CPtrList m_list; // kept for the class's shape; nothing uses it yet
};

} // namespace qv

// ------------------------------------------------------------- map macros
//
// In the class:          DECLARE_MESSAGE_MAP()
// In the source file:    BEGIN_MESSAGE_MAP(CMyView, CView)
//                            ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
//                            ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
//                        END_MESSAGE_MAP()
// A handler named in an entry must have the entry's type exactly; another type
// does not compile.

#define DECLARE_MESSAGE_MAP()                                                      \
protected:                                                                         \
    static const ::qv::AFX_MSGMAP* GetThisMessageMap();                            \
    const ::qv::AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
    const ::qv::AFX_MSGMAP* theClass::GetMessageMap() const                        \
    {                                                                              \
        return GetThisMessageMap();                                                \
    }                                                                              \
    const ::qv::AFX_MSGMAP* theClass::GetThisMessageMap()                          \
    {                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                               \
        using TheBaseClass [[maybe_unused]] = baseClass;                           \
        static const ::qv::AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                          \
            {0, 0, 0, 0, ::qv::AfxSig_end, nullptr}};                              \
        static const ::qv::AFX_MSGMAP messageMap = {                               \
            TheBaseClass::GetThisMessageMap(), &_messageEntries[0]};               \
        return &messageMap;                                                        \
    }

// One entry: the handler is checked against the function type it is called as,
// then stored under the common type.
#define QV_MSGMAP_ENTRY(message, code, id, lastId, sig, pfnType, memberFxn)        \
    {::qv::UINT(message), int(code), ::qv::UINT(id), ::qv::UINT(lastId), ::qv::sig, \
     ::qv::AfxStoreHandler(static_cast<pfnType>(&ThisClass::memberFxn))},

#define QV_PFN_V void (::qv::CCmdTarget::*)()
#define QV_PFN_B ::qv::BOOL (::qv::CCmdTarget::*)()
#define QV_PFN_V_U void (::qv::CCmdTarget::*)(::qv::UINT)
#define QV_PFN_B_U ::qv::BOOL (::qv::CCmdTarget::*)(::qv::UINT)
#define QV_PFN_NOTIFY void (::qv::CCmdTarget::*)(::qv::NMHDR*, ::qv::LRESULT*)
#define QV_PFN_NOTIFY_B ::qv::BOOL (::qv::CCmdTarget::*)(::qv::NMHDR*, ::qv::LRESULT*)
#define QV_PFN_NOTIFY_RANGE void (::qv::CCmdTarget::*)(::qv::UINT, ::qv::NMHDR*, ::qv::LRESULT*)
#define QV_PFN_NOTIFY_EX ::qv::BOOL (::qv::CCmdTarget::*)(::qv::UINT, ::qv::NMHDR*, ::qv::LRESULT*)
#define QV_PFN_CMDUI void (::qv::CCmdTarget::*)(::qv::CCmdUI*)
#define QV_PFN_CMDUI_RANGE void (::qv::CCmdTarget::*)(::qv::CCmdUI*, ::qv::UINT)
#define QV_PFN_V_PV void (::qv::CCmdTarget::*)(void*)
#define QV_PFN_B_PV ::qv::BOOL (::qv::CCmdTarget::*)(void*)

// Commands.
#define ON_COMMAND(id, memberFxn)                                                  \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_COMMAND, id, id, AfxSigCmd_v, QV_PFN_V, memberFxn)
#define ON_COMMAND_EX(id, memberFxn)                                               \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_COMMAND, id, id, AfxSigCmd_EX, QV_PFN_B_U, memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                    \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_COMMAND, id, idLast, AfxSigCmd_RANGE, QV_PFN_V_U, memberFxn)
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                 \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_COMMAND, id, idLast, AfxSigCmd_EX, QV_PFN_B_U, memberFxn)
// A command whose handler receives OnCmdMsg's extra argument.
#define ON_COMMAND_EXTRA(id, memberFxn)                                            \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_COMMAND, id, id, AfxSigCmd_v_pv, QV_PFN_V_PV, memberFxn)
#define ON_COMMAND_EXTRA_EX(id, memberFxn)                                         \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_COMMAND, id, id, AfxSigCmd_b_pv, QV_PFN_B_PV, memberFxn)

// Command-update requests.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                        \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_UPDATE_COMMAND_UI, id, id, AfxSigCmdUI, QV_PFN_CMDUI, memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                          \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::CN_UPDATE_COMMAND_UI, id, idLast, AfxSigCmdUI_RANGE,           \
                    QV_PFN_CMDUI_RANGE, memberFxn)

// Control notifications sent as commands. Routing compares the low 16 bits of
// a notification code, so entries keep only those.
#define ON_CONTROL(code, id, memberFxn)                                            \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::WORD(code), id, id, AfxSigCmd_v, QV_PFN_V, memberFxn)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                              \
    QV_MSGMAP_ENTRY(::qv::WM_COMMAND, ::qv::WORD(code), id, idLast, AfxSigCmd_RANGE, QV_PFN_V_U, memberFxn)

// Common-control notifications.
#define ON_NOTIFY(code, id, memberFxn)                                             \
    QV_MSGMAP_ENTRY(::qv::WM_NOTIFY, ::qv::WORD(code), id, id, AfxSigNotify_v, QV_PFN_NOTIFY, memberFxn)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                               \
    QV_MSGMAP_ENTRY(::qv::WM_NOTIFY, ::qv::WORD(code), id, idLast, AfxSigNotify_RANGE, QV_PFN_NOTIFY_RANGE, memberFxn)
#define ON_NOTIFY_EX(code, id, memberFxn)                                          \
    QV_MSGMAP_ENTRY(::qv::WM_NOTIFY, ::qv::WORD(code), id, id, AfxSigNotify_EX, QV_PFN_NOTIFY_EX, memberFxn)
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                            \
    QV_MSGMAP_ENTRY(::qv::WM_NOTIFY, ::qv::WORD(code), id, idLast, AfxSigNotify_EX, QV_PFN_NOTIFY_EX, memberFxn)

// Notifications a control handles itself (reflected to it by its parent).
#define ON_CONTROL_REFLECT(code, memberFxn)                                        \
    QV_MSGMAP_ENTRY(::qv::WM_REFLECT_BASE + ::qv::WM_COMMAND, ::qv::WORD(code), 0, 0, AfxSigCmd_v, QV_PFN_V, memberFxn)
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                     \
    QV_MSGMAP_ENTRY(::qv::WM_REFLECT_BASE + ::qv::WM_COMMAND, ::qv::WORD(code), 0, 0, AfxSigCmd_b, QV_PFN_B, memberFxn)
#define ON_NOTIFY_REFLECT(code, memberFxn)                                         \
    QV_MSGMAP_ENTRY(::qv::WM_REFLECT_BASE + ::qv::WM_NOTIFY, ::qv::WORD(code), 0, 0, AfxSigNotify_v, QV_PFN_NOTIFY, memberFxn)
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                      \
    QV_MSGMAP_ENTRY(::qv::WM_REFLECT_BASE + ::qv::WM_NOTIFY, ::qv::WORD(code), 0, 0, AfxSigNotify_b, QV_PFN_NOTIFY_B, memberFxn)
