// One instrument plug-in library loaded into the process (CVstPluginImpl)
// with the one effect its entry point creates (CVstEffect). The effect sends
// the plug-in its opcodes, owns the channel buffers that processing reads and
// writes, and the handle on the plug-in's own editor. A process-wide map from
// effect record to instance lets the host callback find the calling
// instance.
//
// A plug-in runs inside the program: one that crashes while it loads or
// plays takes the program with it. Only libraries the user chose are loaded
// (see Modules.h).
#pragma once

#include "MIDI/NativeSounds/Vst/VstInterface.h"

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Threads/SyncObjects.h"
#include "Mac/MacMFC/WinApi/Modules.h"

#include <memory>
#include <vector>

namespace qv {

class CVstEditorWnd;
class CVstEffect;

// The callback a probed plug-in gets: version 2400 for audioMasterVersion,
// 0 for everything else.
intptr_t CVstProbeCallback(vst::AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                           float fOpt);

// The instance bound to an effect record, or null.
CVstEffect* FindVstEffect(const vst::AEffect* pEffect);

// The channel pointers handed to the plug-in's processing. Each of the
// effect's outputs owns a cleared buffer of 24000 floats; with one output the
// second channel is the first buffer again. Inputs beyond those the engine
// gives read silence.
class CVstChannelBuffers {
public:
    static constexpr int kBufferFloats = 24000;

    // FALSE (and nothing kept) when a buffer cannot be allocated.
    bool Allocate(const vst::AEffect& effect);
    bool Free();
    void SetInput(int nIndex, float* pChannel);
    // Null beyond the outputs.
    float* GetOutput(int nIndex) const;
    int GetInputCount() const { return int(m_inputs.size()); }
    int GetOutputCount() const { return int(m_outputs.size()); }
    float** GetInputs() { return m_inputs.data(); }
    float** GetOutputs() { return m_outputs.data(); }
    float* GetSilence() { return m_silence.data(); }
    void Lock() { m_lock.Lock(); }
    bool Unlock() { return m_lock.Unlock() != FALSE; }

private:
    CCriticalSection m_lock;
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
    std::vector<std::vector<float>> m_owned;
    std::vector<float> m_silence;
};

// The plug-in's editor, open in one of our windows or closed.
class CVstEffectEditor {
public:
    explicit CVstEffectEditor(CVstEffect* pEffect) : m_pEffect(pEffect) {}
    ~CVstEffectEditor();

    // The editor's rectangle as left, top, right, bottom; FALSE when the
    // plug-in gives none.
    bool GetRect(int& nLeft, int& nTop, int& nRight, int& nBottom);
    // Opens the editor in the window's native window.
    bool Open(CVstEditorWnd* pWindow);
    void Close();
    void Idle();
    CVstEditorWnd* GetWindow() const { return m_pWindow; }
    CVstEffect* GetEffect() const { return m_pEffect; }

private:
    CVstEffect* m_pEffect;
    CVstEditorWnd* m_pWindow = nullptr;
};

class CVstEffect {
public:
    CVstEffect() = default;
    CVstEffect(const CVstEffect&) = delete;
    CVstEffect& operator=(const CVstEffect&) = delete;
    ~CVstEffect();

    // Takes the effect when its magic is right: maps it to this instance,
    // allocates the channel buffers and, for a plug-in with an editor, the
    // editor handle.
    bool Bind(vst::AEffect* pEffect);
    // Closes the editor, frees the buffers, forgets the mapping; TRUE when
    // the mapping was found.
    bool Release();

    // Each send answers FALSE without an effect, else TRUE whatever the
    // plug-in answered.
    bool Open();
    bool Close();
    bool SetSampleRate(float fRate);
    bool SetBlockSize(int nFrames);
    bool Resume();
    bool Suspend();
    bool GetParamName(int nIndex, CString& strName);
    bool GetEffectName(CString& strName);
    bool GetPlugCategory(int& nCategory);
    // The plug-in answers effCanDo "bypass" with exactly 1.
    bool CanDoBypass();
    bool SetBypass(bool bOn);
    bool ProcessEvents(vst::VstEvents* pEvents);
    bool CanReplacing() const;
    bool HasEditor() const;
    bool Dispatch(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt,
                  intptr_t* pResult = nullptr);

    // One block: the events, then processing of the given input channels
    // (the plug-in's further inputs read silence) into cleared outputs.
    bool Process(float* const* ppInputs, int nFrames, int nChannels, vst::VstEvents* pEvents, bool bReplacing);

    vst::AEffect* GetEffect() const { return m_pEffect; }
    CVstEffectEditor* GetEditor() const { return m_pEditor.get(); }
    CVstChannelBuffers& GetBuffers() { return m_buffers; }

    // Set by the host when the plug-in switches its bypass parameter on and
    // cannot bypass itself; the engine skips the instance meanwhile.
    bool IsBypassedByHost() const { return m_bHostBypass; }
    void SetBypassedByHost(bool bOn) { m_bHostBypass = bOn; }
    int GetBypassParameter() const { return m_nBypassParameter; }
    void SetBypassParameter(int nIndex) { m_nBypassParameter = nIndex; }

private:
    // A text the plug-in writes into a zeroed buffer far larger than the
    // interface's limits, which plug-ins overrun.
    bool GetText(int32_t nOpcode, int32_t nIndex, CString& strText);

    vst::AEffect* m_pEffect = nullptr;
    std::unique_ptr<CVstEffectEditor> m_pEditor;
    CVstChannelBuffers m_buffers;
    bool m_bHostBypass = false;
    int m_nBypassParameter = -1;
};

class CVstPluginImpl {
public:
    CVstPluginImpl() = default;
    CVstPluginImpl(const CVstPluginImpl&) = delete;
    CVstPluginImpl& operator=(const CVstPluginImpl&) = delete;
    virtual ~CVstPluginImpl();

    // Loads the library at the absolute path and finds "VSTPluginMain", else
    // "main"; FALSE, with nothing loaded, otherwise.
    bool Load(const CString& strPath);
    // Calls the entry point with the host's callback (bWithHost) or the
    // probe's; TRUE when it answered an effect that binds.
    bool Instantiate(bool bWithHost);
    bool Unload();

    CVstEffect& GetEffect() { return m_effect; }
    bool IsLoaded() const { return m_hLibrary != nullptr; }

private:
    vst::PluginEntryProc m_pfnEntry = nullptr;
    HMODULE m_hLibrary = nullptr;
    CVstEffect m_effect;
};

} // namespace qv
