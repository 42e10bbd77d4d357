#include "Shell/JukeboxFloating.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include "ui_JukeboxFloating.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace qv {

namespace {

// "Pause" and "Resume", the player's button as it toggles.
constexpr UINT kJukeboxPauseText = 24615;
constexpr UINT kJukeboxResumeText = 57355;
constexpr UINT kJukeboxSpaceKey = 32;
constexpr int kJukeboxShowLabel = 5; // SW_SHOW
// What a name box shows without a file.
constexpr const char* kJukeboxNoName = "----";

} // namespace

void CJukeboxButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == kJukeboxSpaceKey)
        return;
    CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

CJukeboxFloating* CJukeboxFloating::s_pInstance = nullptr;

CJukeboxFloating* CJukeboxFloating::GetInstance(bool bCreate, CWnd* pParentWnd)
{
    if (s_pInstance != nullptr || !bCreate)
        return s_pInstance;
    auto* pPlayer = new CJukeboxFloating(pParentWnd);
    if (!pPlayer->Create(IDD, pParentWnd)) {
        delete pPlayer;
        return nullptr;
    }
    s_pInstance = pPlayer;
    return pPlayer;
}

CJukeboxFloating::CJukeboxFloating(CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd), m_strCurrent(kJukeboxNoName), m_strNext(kJukeboxNoName)
{
    RegisterFormFactory<Ui::CJukeboxFloating>([this](Ui::CJukeboxFloating& ui, QVQtDialog* pWidget) {
        // Fitted to its controls the player is half as wide and the name
        // boxes cut longer file names: it keeps the width of its form.
        if (pWidget != nullptr)
            pWidget->setMinimumWidth(std::max(pWidget->minimumWidth(), pWidget->width()));
        SetControlID(ui.next, IDC_NEXT, 0);
        SetControlID(ui.current, IDC_CURRENT, 0);
        SetControlID(ui.loadingStatic, IDC_LOADING, 0);
        SetControlID(ui.pause, IDC_PAUSE, 0);
        if (QPushButton* pCancel = ui.buttonBox->button(QDialogButtonBox::Cancel))
            SetControlID(pCancel, IDCANCEL, 0);
        QObject::connect(ui.pause, &QPushButton::clicked, this, [this] { OnPause(); });
    });
}

CJukeboxFloating::~CJukeboxFloating()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
    // A player that goes without being closed (at exit) stops the music.
    if (CJukebox* pJukebox = GetJukebox(false); pJukebox != nullptr && m_bListening)
        pJukebox->RemoveListener(this);
    DestroyWindow();
}

Ui::CJukeboxFloating* CJukeboxFloating::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CJukeboxFloating>() : nullptr;
}

void CJukeboxFloating::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CURRENT, m_strCurrent);
    DDX_Text(pDX, IDC_NEXT, m_strNext);
    DDX_Control(pDX, IDC_LOADING, m_loading);
    DDX_Control(pDX, IDC_PAUSE, m_pause);
    DDX_Control(pDX, IDCANCEL, m_cancel);
}

BOOL CJukeboxFloating::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (QWidget* pWidget = GetSafeHwnd())
        pWidget->setWindowFlags(pWidget->windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    InstallEventFilter({QEvent::KeyPress, QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                        QEvent::Show, QEvent::Hide});
    // The main window's Play-Pause answers the space bar too, and a tool
    // window's keys reach its owner's shortcuts: the player claims the
    // space bar first, so that it pauses the jukebox (or, on a player
    // button, nothing) and not the score the main window shows.
    if (QWidget* pWidget = GetSafeHwnd()) {
        auto* pSpaceFilter = new LambdaEventFilter(pWidget);
        pSpaceFilter->SetHandler(QEvent::ShortcutOverride, [](QObject*, QEvent* pEvent) {
            const auto* pKey = static_cast<QKeyEvent*>(pEvent);
            if (pKey->key() != Qt::Key_Space || pKey->modifiers() != Qt::NoModifier)
                return false;
            pEvent->accept();
            return true;
        });
        pWidget->installEventFilter(pSpaceFilter);
    }
    for (CJukeboxButton* pButton : {&m_pause, &m_cancel})
        if (pButton->GetSafeHwnd() != nullptr)
            pButton->InstallEventFilter({QEvent::KeyPress});
    return TRUE;
}

void CJukeboxFloating::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // The first showing starts the list; showing the player again (after
    // it was minimised) leaves the music as it is.
    CJukebox* pJukebox = GetJukebox(false);
    if (!bShow || pJukebox == nullptr || m_bListening || IsJukeboxPlaying())
        return;
    m_bListening = true;
    pJukebox->AddListener(this);
}

void CJukeboxFloating::OnJukeboxNotice(int nCode)
{
    switch (nCode) {
    case CJukeboxListener::kNoticeState:
        OnJukeboxChanged();
        break;
    case CJukeboxListener::kNoticeLoading:
        OnLoadingStarted();
        break;
    case CJukeboxListener::kNoticeLoaded:
        OnLoadingFinished();
        break;
    default:
        break;
    }
}

void CJukeboxFloating::UpdateNames()
{
    const CJukebox* pJukebox = GetJukebox(false);
    if (pJukebox == nullptr)
        return;
    const int nCurrent = pJukebox->GetCurrentIndex();
    const int nCount = int(pJukebox->m_playList.size());
    m_strCurrent = nCurrent >= 0 && nCurrent < nCount ? pJukebox->GetTitle(nCurrent) : CString(kJukeboxNoName);
    m_strNext = nCurrent >= -1 && nCurrent + 1 < nCount ? pJukebox->GetTitle(nCurrent + 1) : CString(kJukeboxNoName);
}

void CJukeboxFloating::OnJukeboxChanged()
{
    UpdateNames();
    UpdateData(FALSE);
}

void CJukeboxFloating::OnLoadingStarted()
{
    if (m_loading.GetSafeHwnd() != nullptr)
        m_loading.ShowWindow(kJukeboxShowLabel);
}

void CJukeboxFloating::OnLoadingFinished()
{
    if (m_loading.GetSafeHwnd() != nullptr)
        m_loading.ShowWindow(SW_HIDE);
}

void CJukeboxFloating::OnPause()
{
    CJukebox* pJukebox = GetJukebox(false);
    if (pJukebox == nullptr)
        return;
    // The toggle is posted: the caption follows the state before it.
    const bool bPausing = pJukebox->PostTogglePause();
    CString strCaption;
    strCaption.LoadString(bPausing ? kJukeboxResumeText : kJukeboxPauseText);
    if (m_pause.GetSafeHwnd() != nullptr)
        m_pause.SetWindowText(strCaption);
    ReleaseCapture();
}

void CJukeboxFloating::OnKeyDown(UINT nChar, UINT, UINT)
{
    // Any other key stops here: none of them means anything to the player.
    if (nChar == kJukeboxSpaceKey)
        OnPause();
}

void CJukeboxFloating::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (GetCapture() == nullptr) {
        ClientToScreen(&point);
        m_dragOrigin = point;
        SetCapture();
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CJukeboxFloating::OnMouseMove(UINT nFlags, CPoint point)
{
    if (GetCapture() == this) {
        ClientToScreen(&point);
        CRect rect;
        GetWindowRect(&rect);
        rect.OffsetRect(point.x - m_dragOrigin.x, point.y - m_dragOrigin.y);
        MoveWindow(&rect);
        m_dragOrigin = point;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CJukeboxFloating::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (GetCapture() == this)
        ReleaseCapture();
    CDialog::OnLButtonUp(nFlags, point);
}

void CJukeboxFloating::OnCancel()
{
    CJukebox* pJukebox = GetJukebox(false);
    if (pJukebox == nullptr || m_bClosing)
        return;
    // The window may be closing from inside its own button's click: the
    // object goes once that has returned.
    m_bClosing = true;
    m_bListening = false;
    pJukebox->RemoveListener(this);
    if (s_pInstance == this)
        s_pInstance = nullptr;
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_JUKEBOX);
    CDialog::OnCancel();
    DestroyWindow();
    deleteLater();
}

} // namespace qv
