// CVstDevice: the fifth built-in sound device, "VST Device". It receives the
// same open, close, reset and short-message calls as the FluidSynth devices
// and plays them through its own plug-in host; it can record what it plays
// into a WAV file, and shows a plug-in's own editor in a CVstEditorWnd.
//
// Device and window operations run on the GUI thread; short messages may
// come from the playback timer's thread and only queue into the engine.
#pragma once

#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"

#include "Mac/MacMFC/Dialogs/Dialog.h"

#include <memory>

namespace qv {

class CVstEffectEditor;

class CVstDevice : public CNativeSoundsDevice {
public:
    CVstDevice();
    ~CVstDevice() override;

    // Host Init, then the engine timer.
    bool Open() override;
    // Editor windows closed, engine timer stopped, host shut down.
    bool Close() override;
    // The engine timer stopped and started again.
    bool Reset() override;
    // No volume control.
    std::pair<bool, DWORD> GetVolume() override;
    bool SetVolume(DWORD dwVolume) override;
    // A WAV recorder for the path, attached to the engine's wave device.
    void StartRecording(const CString& strPath) override;
    // Detaches (finishing it) and deletes the recorder.
    void StopRecording() override;
    CAudioFileWriter* GetRecorder() override;
    bool SendShortMessage(DWORD dwMessage) override;
    // A hidden window with the plug-in's editor open in it, or null for an
    // index beyond the loaded plug-ins, a plug-in without an editor or one
    // that refuses to open it.
    CWnd* CreateEditorWindow(int nPluginIndex) override;

    CVstHost& GetHost() { return *m_pHost; }

private:
    std::unique_ptr<CVstHost> m_pHost;
};

// The window a plug-in draws its editor into. While it is shown the editor
// gets an idle call every 20 ms; closing it only hides it.
class CVstEditorWnd : public CDialog {
    Q_OBJECT
public:
    static constexpr UINT kTemplateId = 354;
    static constexpr UINT_PTR kIdleTimer = 24;

    explicit CVstEditorWnd(CWnd* pParentWnd = nullptr);
    ~CVstEditorWnd() override;

    // Builds the window under the parent with a client area of the
    // rectangle's size (800 x 400 where it is empty) and opens the editor in
    // it.
    bool OpenEditor(CVstEffectEditor* pEditor, const CRect& rect, CWnd* pParentWnd);
    // Makes the client area nWidth x nHeight.
    void ResizeClient(int nWidth, int nHeight);
    // The native window the plug-in's editor is embedded in.
    void* GetNativeWindow() const;

    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    // Hides the window; the editor stays open.
    void OnClose() override;
    void OnCancel() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CVstEffectEditor* m_pEditor = nullptr;
};

} // namespace qv
