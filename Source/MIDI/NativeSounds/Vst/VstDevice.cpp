/*
 * Connects the sound device interface to a plug-in host and gives a plug-in's editor a Qt-backed
 * window. Opening, recording and short messages go through the host to its engine, while
 * CreateEditorWindow asks a module's effect for its editor and size and returns a hidden
 * CVstEditorWnd. That window turns Qt show and hide events into a timer that drives the editor's
 * idle calls. It keeps a plain pointer to an editor it does not own, so Close and the destructor
 * both close the windows before the host goes.
 */
#include "MIDI/NativeSounds/Vst/VstDevice.h"

#include "MIDI/NativeSounds/Vst/VstPlugin.h"
#include "MIDI/NativeSounds/WaveFileWriter.h"

#include "ui_VstEditorWnd.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace qv {

CVstDevice::CVstDevice() : CNativeSoundsDevice(kVstDeviceIndex), m_pHost(std::make_unique<CVstHost>())
{
}

CVstDevice::~CVstDevice()
{
    // The editor windows hold the plug-in's editors: they go before it.
    CloseEditorWindows();
    m_pHost.reset();
}

bool CVstDevice::Open()
{
    // Init shuts the host down by itself when a step fails; the timer starts only once the engine
    // runs.
    return m_pHost->Init() && m_pHost->GetEngine().StartTimer();
}

bool CVstDevice::Close()
{
    CloseEditorWindows();
    if (!m_pHost->GetEngine().StopTimer())
        return false;
    return m_pHost->Shutdown();
}

bool CVstDevice::Reset()
{
    return m_pHost->GetEngine().StopTimer() && m_pHost->GetEngine().StartTimer();
}

std::pair<bool, DWORD> CVstDevice::GetVolume()
{
    return {false, 0xFFFFFFFF};
}

bool CVstDevice::SetVolume(DWORD)
{
    return true;
}

void CVstDevice::StartRecording(const CString& strPath)
{
    m_pHost->GetEngine().SetRecorder(new CWaveFileWriter(strPath));
}

void CVstDevice::StopRecording()
{
    CWaveFileWriter* pRecorder = m_pHost->GetEngine().GetRecorder();
    if (pRecorder == nullptr)
        return;
    // Detached before the delete, so the engine is not left holding a pointer to a freed writer.
    m_pHost->GetEngine().SetRecorder(nullptr);
    delete pRecorder;
}

CAudioFileWriter* CVstDevice::GetRecorder()
{
    return m_pHost->GetEngine().GetRecorder();
}

bool CVstDevice::SendShortMessage(DWORD dwMessage)
{
    return m_pHost->GetEngine().QueueMidiMessage(dwMessage);
}

CWnd* CVstDevice::CreateEditorWindow(int nPluginIndex)
{
    auto pWindow = std::make_unique<CVstEditorWnd>();
    CVstPluginImpl* pModule = m_pHost->GetModule(nPluginIndex);
    if (pModule == nullptr)
        return nullptr;
    CVstEffect& effect = pModule->GetEffect();
    CVstEffectEditor* pEditor = effect.GetEditor();
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    // On an early return the unique_ptr deletes the window, which has no editor yet.
    if (!effect.HasEditor() || pEditor == nullptr || !pEditor->GetRect(nLeft, nTop, nRight, nBottom))
        return nullptr;
    CRect rect(nLeft, nTop, nRight, nBottom);
    rect.OffsetRect(100, 100);
    const bool bOpened = pWindow->OpenEditor(pEditor, rect, nullptr);
    CString strName;
    effect.GetEffectName(strName);
    if (!bOpened)
        return nullptr;
    pWindow->SetWindowText(strName);
    pWindow->GetSafeHwnd()->hide();
    // From here the caller owns the window.
    return pWindow.release();
}

// ------------------------------------------------------------ editor window

CVstEditorWnd::CVstEditorWnd(CWnd* pParentWnd) : CDialog(kTemplateId, pParentWnd)
{
    RegisterFormFactory<Ui::CVstEditorWnd>([](Ui::CVstEditorWnd&, QVQtDialog* pDialog) {
        pDialog->setWindowFlag(Qt::Tool);
    });
}

// An editor that is by now open in another window is left alone.
CVstEditorWnd::~CVstEditorWnd()
{
    // The plug-in's editor lives in this window: it closes first.
    if (m_pEditor != nullptr && m_pEditor->GetWindow() == this)
        m_pEditor->Close();
}

bool CVstEditorWnd::OpenEditor(CVstEffectEditor* pEditor, const CRect& rect, CWnd* pParentWnd)
{
    if (pEditor == nullptr)
        return false;
    // Each side falls back on its own: a 0 x 300 rectangle gives 800 x 300.
    const int nWidth = rect.Width() == 0 ? 800 : rect.Width();
    const int nHeight = rect.Height() == 0 ? 400 : rect.Height();
    if (!Create(kTemplateId, pParentWnd) || GetSafeHwnd() == nullptr)
        return false;
    // Needs the widget that Create made, and gives it its size before the editor is embedded.
    ResizeClient(nWidth, nHeight);
    // Set before Open runs: should Open fail, the destructor can still ask the editor whether it
    // holds this window.
    m_pEditor = pEditor;
    return pEditor->Open(this);
}

void CVstEditorWnd::ResizeClient(int nWidth, int nHeight)
{
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return;
    // Qt sizes the client area itself; the frame follows.
    pWidget->setMinimumSize(0, 0);
    pWidget->resize(nWidth, nHeight);
}

void* CVstEditorWnd::GetNativeWindow() const
{
    QWidget* pWidget = GetSafeHwnd();
    // winId() makes Qt create the native window if there is none yet.
    return pWidget != nullptr ? reinterpret_cast<void*>(pWidget->winId()) : nullptr;
}

BOOL CVstEditorWnd::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (QWidget* pWidget = GetSafeHwnd())
        pWidget->installEventFilter(this);
    return TRUE;
}

bool CVstEditorWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == GetSafeHwnd() && (pEvent->type() == QEvent::Show || pEvent->type() == QEvent::Hide))
        OnShowWindow(pEvent->type() == QEvent::Show, 0);
    return CDialog::eventFilter(pWatched, pEvent);
}

void CVstEditorWnd::OnShowWindow(BOOL bShow, UINT)
{
    if (bShow)
        SetTimer(kIdleTimer, 20, nullptr);
    else
        KillTimer(kIdleTimer);
}

void CVstEditorWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kIdleTimer && m_pEditor != nullptr)
        m_pEditor->Idle();
}

void CVstEditorWnd::OnClose()
{
    // Hiding raises the Hide event, which stops the idle timer through eventFilter. m_pEditor is
    // kept, so showing the window again resumes the idle calls.
    if (QWidget* pWidget = GetSafeHwnd())
        pWidget->hide();
}

void CVstEditorWnd::OnCancel()
{
    OnClose();
}

} // namespace qv
