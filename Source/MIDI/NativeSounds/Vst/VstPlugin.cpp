/*
 * Loads a VST 2 plug-in library, creates its effect and wraps the calls into it. Load finds the
 * entry function, Instantiate calls it, and Bind checks the effect, allocates its channel buffers
 * and enters it in a map that leads from the plug-in's pointer to the CVstEffect. Control calls go
 * through Dispatch, and Process renders a block into the channel buffers. To end, call Close,
 * which tells the plug-in, then Release or Unload, which only drop this side's hold.
 */
#include "MIDI/NativeSounds/Vst/VstPlugin.h"

#include "MIDI/NativeSounds/Vst/VstDevice.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"

#include "Base/Logging.h"

#include <QtCore/QString>

#include <algorithm>
#include <map>
#include <mutex>
#include <new>

namespace qv {

namespace {

// The effect map: the host callback runs on the render worker and the GUI
// thread while a probe may bind or release another effect, so the map has a
// lock of its own.
std::mutex& VstEffectMapMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// Hold the mutex while using the returned reference: Bind creates the map and Release destroys it
// when it becomes empty, so the pointer itself changes as well as the entries.
std::unique_ptr<std::map<const vst::AEffect*, CVstEffect*>>& VstEffectMap()
{
    static std::unique_ptr<std::map<const vst::AEffect*, CVstEffect*>> s_pMap;
    return s_pMap;
}

} // namespace

intptr_t CVstProbeCallback(vst::AEffect*, int32_t nOpcode, int32_t, intptr_t, void*, float)
{
    // A plug-in being probed learns that the host speaks VST 2.4 and gets 0 for every other
    // request.
    return nOpcode == vst::audioMasterVersion ? 2400 : 0;
}

// Gives null for an effect that is not bound yet, as when a plug-in calls back from inside its
// entry function. The lock covers only the lookup, so the caller must make sure the effect
// outlives its use of the result.
CVstEffect* FindVstEffect(const vst::AEffect* pEffect)
{
    std::lock_guard<std::mutex> lock(VstEffectMapMutex());
    const auto& pMap = VstEffectMap();
    if (!pMap)
        return nullptr;
    const auto it = pMap->find(pEffect);
    return it != pMap->end() ? it->second : nullptr;
}

// ------------------------------------------------------------ buffers

bool CVstChannelBuffers::Allocate(const vst::AEffect& effect)
{
    Free();
    try {
        // The input pointers stay null until Process sets them for a block. One silent buffer
        // serves all inputs that have no channel.
        m_inputs.assign(size_t(std::max(effect.numInputs, 0)), nullptr);
        if (effect.numInputs > 0)
            m_silence.assign(kBufferFloats, 0.0f);
        if (effect.numOutputs > 0) {
            // There are at least two output pointers, so stereo readers need no special case: an
            // effect with one output gets two pointers to the same buffer, one with four gets four
            // buffers.
            m_outputs.assign(size_t(std::max(effect.numOutputs, 2)), nullptr);
            m_owned.resize(size_t(effect.numOutputs));
            for (size_t i = 0; i < m_owned.size(); ++i) {
                m_owned[i].assign(kBufferFloats, 0.0f);
                m_outputs[i] = m_owned[i].data();
            }
            if (effect.numOutputs == 1)
                m_outputs[1] = m_outputs[0];
        }
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    return true;
}

bool CVstChannelBuffers::Free()
{
    // The output pointers lead into m_owned, so the two are cleared together.
    m_inputs.clear();
    m_outputs.clear();
    m_owned.clear();
    m_silence.clear();
    return true;
}

void CVstChannelBuffers::SetInput(int nIndex, float* pChannel)
{
    if (nIndex >= 0 && size_t(nIndex) < m_inputs.size())
        m_inputs[size_t(nIndex)] = pChannel;
}

float* CVstChannelBuffers::GetOutput(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_outputs.size() ? m_outputs[size_t(nIndex)] : nullptr;
}

// ------------------------------------------------------------ editor

CVstEffectEditor::~CVstEffectEditor()
{
    Close();
}

bool CVstEffectEditor::GetRect(int& nLeft, int& nTop, int& nRight, int& nBottom)
{
    vst::ERect* pRect = nullptr;
    // The rectangle belongs to the plug-in, so its values are copied out. On false the arguments
    // are unchanged.
    if (!m_pEffect->Dispatch(vst::effEditGetRect, 0, 0, &pRect, 0.0f) || pRect == nullptr)
        return false;
    nLeft = pRect->left;
    nTop = pRect->top;
    nRight = pRect->right;
    nBottom = pRect->bottom;
    return true;
}

bool CVstEffectEditor::Open(CVstEditorWnd* pWindow)
{
    void* pNative = pWindow != nullptr ? pWindow->GetNativeWindow() : nullptr;
    if (pNative == nullptr)
        return false;
    intptr_t nResult = 0;
    if (!m_pEffect->Dispatch(vst::effEditOpen, 0, 0, pNative, 0.0f, &nResult) || nResult == 0)
        return false;
    // Set only once the plug-in has accepted the window, because Close takes it as the sign that
    // there is an editor to close.
    m_pWindow = pWindow;
    return true;
}

void CVstEffectEditor::Close()
{
    if (m_pWindow != nullptr && m_pEffect->Dispatch(vst::effEditClose, 0, 0, nullptr, 0.0f))
        m_pWindow = nullptr;
}

void CVstEffectEditor::Idle()
{
    m_pEffect->Dispatch(vst::effEditIdle, 0, 0, nullptr, 0.0f);
}

// ------------------------------------------------------------ effect

CVstEffect::~CVstEffect()
{
    if (m_pEffect != nullptr)
        Release();
    m_buffers.Free();
}

bool CVstEffect::Bind(vst::AEffect* pEffect)
{
    // An instrument without outputs would play nothing: it is no instrument.
    if (pEffect == nullptr || pEffect->magic != vst::kEffectMagic || pEffect->numOutputs < 1)
        return false;
    {
        // Entered before the buffers are allocated; if that fails, Release takes the entry out
        // again. Bind does not close an effect it refuses, which is left to the caller.
        std::lock_guard<std::mutex> lock(VstEffectMapMutex());
        auto& pMap = VstEffectMap();
        if (!pMap)
            pMap = std::make_unique<std::map<const vst::AEffect*, CVstEffect*>>();
        (*pMap)[pEffect] = this;
    }
    m_pEffect = pEffect;
    if (!m_buffers.Allocate(*pEffect)) {
        Release();
        return false;
    }
    if (HasEditor())
        m_pEditor = std::make_unique<CVstEffectEditor>(this);
    return true;
}

bool CVstEffect::Release()
{
    // The editor goes while m_pEffect is still set, because its destructor sends effEditClose
    // through Dispatch.
    m_pEditor.reset();
    m_buffers.Free();
    bool bFound = false;
    {
        std::lock_guard<std::mutex> lock(VstEffectMapMutex());
        auto& pMap = VstEffectMap();
        if (pMap) {
            // Searches by object rather than by key, so every effect pointer that leads here is
            // removed.
            for (auto it = pMap->begin(); it != pMap->end();) {
                if (it->second == this) {
                    it = pMap->erase(it);
                    bFound = true;
                } else {
                    ++it;
                }
            }
            if (pMap->empty())
                pMap.reset();
        }
    }
    m_pEffect = nullptr;
    return bFound;
}

// True means that the plug-in was called, not that it agreed; its answer is in pResult, which is
// left alone on false.
bool CVstEffect::Dispatch(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt,
                          intptr_t* pResult)
{
    if (m_pEffect == nullptr || m_pEffect->dispatcher == nullptr)
        return false;
    const intptr_t nAnswer = m_pEffect->dispatcher(m_pEffect, nOpcode, nIndex, nValue, pPtr, fOpt);
    if (pResult != nullptr)
        *pResult = nAnswer;
    return true;
}

bool CVstEffect::Open()
{
    return Dispatch(vst::effOpen, 0, 0, nullptr, 0.0f);
}

bool CVstEffect::Close()
{
    if (m_pEffect == nullptr)
        return false;
    // The editor must be closed before the effect. The plug-in frees the effect on effClose while
    // m_pEffect still points to it, so Release has to be the next call.
    m_pEditor.reset();
    return Dispatch(vst::effClose, 0, 0, nullptr, 0.0f);
}

bool CVstEffect::SetSampleRate(float fRate)
{
    return Dispatch(vst::effSetSampleRate, 0, 0, nullptr, fRate);
}

bool CVstEffect::SetBlockSize(int nFrames)
{
    return Dispatch(vst::effSetBlockSize, 0, nFrames, nullptr, 0.0f);
}

bool CVstEffect::Resume()
{
    // The value 1 switches processing on, and Suspend sends 0 with the same opcode.
    return Dispatch(vst::effMainsChanged, 0, 1, nullptr, 0.0f);
}

bool CVstEffect::Suspend()
{
    return Dispatch(vst::effMainsChanged, 0, 0, nullptr, 0.0f);
}

bool CVstEffect::GetText(int32_t nOpcode, int32_t nIndex, CString& strText)
{
    char buffer[256] = {};
    if (!Dispatch(nOpcode, nIndex, 0, buffer, 0.0f))
        return false;
    // Ends the text even if the plug-in filled the whole buffer. One that writes nothing gives
    // true with an empty text.
    buffer[sizeof buffer - 1] = '\0';
    strText = CString(buffer);
    return true;
}

bool CVstEffect::GetParamName(int nIndex, CString& strName)
{
    return GetText(vst::effGetParamName, nIndex, strName);
}

bool CVstEffect::GetEffectName(CString& strName)
{
    return GetText(vst::effGetEffectName, 0, strName);
}

bool CVstEffect::GetPlugCategory(int& nCategory)
{
    intptr_t nResult = 0;
    if (!Dispatch(vst::effGetPlugCategory, 0, 0, nullptr, 0.0f, &nResult))
        return false;
    nCategory = int(nResult);
    return true;
}

bool CVstEffect::CanDoBypass()
{
    char szBypass[] = "bypass";
    intptr_t nResult = 0;
    // Only 1 means yes; a plug-in may also answer 0 for unknown or -1 for no.
    return Dispatch(vst::effCanDo, 0, 0, szBypass, 0.0f, &nResult) && nResult == 1;
}

bool CVstEffect::SetBypass(bool bOn)
{
    return Dispatch(vst::effSetBypass, 0, bOn ? 1 : 0, nullptr, 0.0f);
}

bool CVstEffect::ProcessEvents(vst::VstEvents* pEvents)
{
    return Dispatch(vst::effProcessEvents, 0, 0, pEvents, 0.0f);
}

bool CVstEffect::CanReplacing() const
{
    return m_pEffect != nullptr && (m_pEffect->flags & vst::effFlagsCanReplacing) != 0;
}

bool CVstEffect::HasEditor() const
{
    return m_pEffect != nullptr && (m_pEffect->flags & vst::effFlagsHasEditor) != 0;
}

bool CVstEffect::Process(float* const* ppInputs, int nFrames, int nChannels, vst::VstEvents* pEvents,
                         bool bReplacing)
{
    if (m_pEffect == nullptr)
        return false;
    vst::VstEvents none{};
    // A longer block is cut to the size of the channel buffers, and the result is still true, so
    // callers must split their blocks themselves.
    nFrames = std::clamp(nFrames, 0, CVstChannelBuffers::kBufferFloats);
    m_buffers.Lock();
    // Events belong to the block that follows, so they go in before it is processed. An empty list
    // is sent when there are none.
    ProcessEvents(pEvents != nullptr && pEvents->numEvents > 0 ? pEvents : &none);
    const int nInputs = m_buffers.GetInputCount();
    // With two inputs and nChannels = 1, input 0 reads ppInputs[0] and input 1 reads silence.
    for (int i = 0; i < nInputs; ++i)
        m_buffers.SetInput(i, i < nChannels && ppInputs != nullptr ? ppInputs[i] : m_buffers.GetSilence());
    // The older process function adds to the outputs instead of overwriting them, so they have to
    // start at zero.
    for (int i = 0; i < m_buffers.GetOutputCount(); ++i)
        std::fill_n(m_buffers.GetOutput(i), nFrames, 0.0f);
    // Replacing needs the caller's wish, the effect's flag and a function pointer; if one is
    // lacking, process is used.
    vst::ProcessProc pfnProcess =
        bReplacing && CanReplacing() && m_pEffect->processReplacing != nullptr ? m_pEffect->processReplacing
                                                                               : m_pEffect->process;
    if (pfnProcess != nullptr && m_buffers.GetOutputCount() > 0)
        pfnProcess(m_pEffect, m_buffers.GetInputs(), m_buffers.GetOutputs(), nFrames);
    m_buffers.Unlock();
    return true;
}

// ------------------------------------------------------------ module

CVstPluginImpl::~CVstPluginImpl()
{
    // m_effect is destroyed after this body, so Unload releases it while the library's code is
    // still loaded.
    if (m_hLibrary != nullptr)
        Unload();
}

bool CVstPluginImpl::Load(const CString& strPath)
{
    if (m_hLibrary != nullptr)
        Unload();
    m_hLibrary = LoadLibraryW(strPath.ToQString().toStdWString().c_str());
    if (m_hLibrary == nullptr) {
        LOG(WARNING) << "Plugin library " << strPath.GetString() << ": " << GetModuleLoadError();
        return false;
    }
    FARPROC pfn = GetProcAddress(m_hLibrary, "VSTPluginMain");
    // Older VST 2 libraries export their entry function as "main".
    if (pfn == nullptr)
        pfn = GetProcAddress(m_hLibrary, "main");
    if (pfn == nullptr) {
        Unload();
        return false;
    }
    m_pfnEntry = reinterpret_cast<vst::PluginEntryProc>(pfn);
    return true;
}

bool CVstPluginImpl::Instantiate(bool bWithHost)
{
    if (m_pfnEntry == nullptr)
        return false;
    // The plug-in may call back before the entry function returns, and so before Bind has put the
    // effect in the map.
    vst::AEffect* pEffect = m_pfnEntry(bWithHost ? &CVstHostCallback : &CVstProbeCallback);
    if (pEffect == nullptr)
        return false;
    if (m_effect.Bind(pEffect))
        return true;
    // An effect of the interface that we do not take (one without outputs)
    // is closed, which frees it; a record of another kind is not touched.
    if (pEffect->magic == vst::kEffectMagic && pEffect->dispatcher != nullptr)
        pEffect->dispatcher(pEffect, vst::effClose, 0, 0, nullptr, 0.0f);
    return false;
}

bool CVstPluginImpl::Unload()
{
    // Must come before FreeLibrary, because closing an open editor runs code in the library. No
    // effClose is sent here, so a caller who wants the effect closed calls Close first.
    if (m_effect.GetEffect() != nullptr)
        m_effect.Release();
    m_pfnEntry = nullptr;
    if (m_hLibrary != nullptr)
        FreeLibrary(m_hLibrary);
    m_hLibrary = nullptr;
    return true;
}

} // namespace qv
