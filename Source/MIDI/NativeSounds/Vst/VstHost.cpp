/*
 * Loads the plug-in named in the settings, brings its effect and the render engine up, and answers
 * the calls the plug-in makes back. Init runs load, instantiate, open and engine start in that
 * order, and Shutdown undoes them from the engine down. A callback finds the host through a
 * process-wide pointer, and Dispatch records the calling effect under the lock so that Automate
 * and SizeWindow know whom they serve. The last part reads install folders from the registry and
 * builds the default plug-in lists from them.
 */
#include "MIDI/NativeSounds/Vst/VstHost.h"

#include "Ids/PropertyIds.h"
#include "MIDI/NativeSounds/Vst/VstDevice.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"
#include "MIDI/NativeSounds/Vst/VstPluginsModel.h"

#include "Base/Logging.h"

#include <QtCore/QString>

#include <atomic>
#include <cstring>
#include <string_view>

namespace qv {

namespace {

// The plug-in callback carries no host pointer, so this is its only way to the host. It is atomic
// because callbacks arrive on more than one thread.
std::atomic<CVstHost*> s_pCurrentHost{nullptr};

// The canDo strings in the host's order, with its answers.
struct VstCanDoAnswer {
    const char* pszName;
    bool bAnswer;
};
// The search in CanDo is exact and case-sensitive. A row with false gives the same answer as a
// string that is not listed.
constexpr VstCanDoAnswer kVstCanDo[] = {
    {"sendVstEvents", true},        {"sendVstMidiEvent", true},       {"sendVstTimeInfo", true},
    {"receiveVstEvents", false},    {"receiveVstMidiEvent", false},   {"receiveVstTimeInfo", false},
    {"reportConnectionChanges", false}, {"acceptIOChanges", false},   {"sizeWindow", true},
    {"asyncProcessing", false},     {"supplyIdle", false},            {"supportShell", false},
    {"offline", false},             {"openFileSelector", true},       {"editFile", false},
    {"closeFileSelector", true},    {"startStopProcess", false},      {"shellCategory", false},
    {"sendVstMidiEventFlagIsRealtime", false},
};

// Removes one trailing backslash, so that callers can append "\\..." without doubling it. The
// length test keeps an empty string from being indexed at -1.
CString VstFolderWithoutBackslash(CString strFolder)
{
    if (strFolder.GetLength() > 0 && strFolder[strFolder.GetLength() - 1] == '\\')
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    return strFolder;
}

} // namespace

CString OrdinalNumber(int n)
{
    const char* pszSuffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return CString(std::to_string(n) + pszSuffix);
}

CVstHost::CVstHost()
{
    s_pCurrentHost = this;
}

CVstHost::~CVstHost()
{
    // The engine stops first, because its worker renders through the effects closed next. The
    // current-host pointer is cleared last, so callbacks made while the plug-ins close and unload
    // still reach this host.
    m_engine.StopTimer();
    m_engine.Stop();
    CloseEffects();
    UnloadPlugins();
    CVstHost* pThis = this;
    // Clears the pointer only if it still names this host; one constructed later stays current.
    // The exchange writes to its first argument on failure, hence the local copy.
    s_pCurrentHost.compare_exchange_strong(pThis, nullptr);
}

CVstHost* CVstHost::GetCurrent()
{
    return s_pCurrentHost.load();
}

CVstPluginImpl* CVstHost::GetModule(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_modules.size() ? m_modules[size_t(nIndex)].get() : nullptr;
}

// Each failing step calls Shutdown, which therefore has to cope with a host that is only partly
// up. An empty in-use list is no failure of LoadPlugins: the later steps then run without a
// module.
bool CVstHost::Init()
{
    if (!LoadPlugins()) {
        LOG(ERROR) << "Loading plugins failed";
        Shutdown();
        return false;
    }
    for (size_t i = 0; i < m_modules.size(); ++i) {
        if (!m_modules[i]->Instantiate(true)) {
            LOG(ERROR) << OrdinalNumber(int(i) + 1).GetString() << " plugin is not a valid plugin";
            Shutdown();
            return false;
        }
    }
    if (!OpenEffects()) {
        LOG(ERROR) << "Effects initialization failed";
        Shutdown();
        return false;
    }
    if (!m_engine.Start(this)) {
        LOG(ERROR) << "Engine initialization failed";
        Shutdown();
        return false;
    }
    return true;
}

bool CVstHost::Shutdown()
{
    bool bDone = m_engine.StopTimer();
    // The call stands left of && so that it runs even when an earlier step has failed. The result
    // is true only if all four steps succeed.
    bDone = m_engine.Stop() && bDone;
    bDone = CloseEffects() && bDone;
    return UnloadPlugins() && bDone;
}

bool CVstHost::LoadPlugins()
{
    CVstPluginsModel model(PROP_VST_PLUGINS_IN_USE);
    model.Load();
    // Modules from an earlier Init go first, so that a repeated Init does not add a second set.
    UnloadPlugins();
    for (int i = 0; i < model.rowCount(); ++i) {
        if (i == 1) {
            // Only the first entry plays.
            LOG(WARNING) << "Only one plugin is available at the same time";
            break;
        }
        const CString strPath = model.GetPathText(i);
        auto pModule = std::make_unique<CVstPluginImpl>();
        if (!pModule->Load(strPath)) {
            // The device would open and play nothing: the user hears no
            // sound and is told nothing. Without the instrument it fails.
            LOG(WARNING) << "Plugin " << strPath.GetString() << " was not loaded";
            return false;
        }
        m_modules.push_back(std::move(pModule));
    }
    return true;
}

bool CVstHost::OpenEffects()
{
    for (auto& pModule : m_modules) {
        CVstEffect& effect = pModule->GetEffect();
        // The && chain fixes the order: open, sample rate, block size, then resume. The effect is
        // resumed once with 11025 frames and suspended again before it gets the working size, so
        // the block size is changed only while the effect is not resumed. The final 4410 frames at
        // 44100 Hz are 100 ms of sound.
        const bool bOpened = effect.Open() && effect.SetSampleRate(float(kSampleRate)) &&
                             effect.SetBlockSize(11025) && effect.Resume() && effect.Suspend() &&
                             effect.SetBlockSize(kBlockSize) && effect.Resume();
        if (!bOpened) {
            // Also closes the effects that were opened before the failing one.
            CloseEffects();
            return false;
        }
    }
    return true;
}

bool CVstHost::CloseEffects()
{
    for (auto& pModule : m_modules) {
        CVstEffect& effect = pModule->GetEffect();
        // After a failed Init a module may have no effect record; there is nothing to suspend or
        // close then.
        if (effect.GetEffect() != nullptr) {
            effect.Suspend();
            effect.Close();
        }
    }
    return true;
}

bool CVstHost::UnloadPlugins()
{
    for (auto& pModule : m_modules)
        pModule->Unload();
    m_modules.clear();
    return true;
}

intptr_t CVstHostCallback(vst::AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                          float fOpt)
{
    CVstHost* pHost = CVstHost::GetCurrent();
    if (pHost == nullptr)
        return 0;
    // An effect that is not found arrives as null. Fixed answers such as the version or sample
    // rate still work, while Automate and SizeWindow do nothing.
    return pHost->Dispatch(FindVstEffect(pEffect), nOpcode, nIndex, nValue, pPtr, fOpt);
}

intptr_t CVstHost::Dispatch(CVstEffect* pInstance, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                            float fOpt)
{
    // The mutex is recursive because a plug-in may call back on the same thread while Answer is
    // still running for it.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A callback made from inside another one gives the outer caller back
    // its instance when it returns.
    CVstEffect* pOuter = m_pCallingInstance;
    m_pCallingInstance = pInstance;
    const intptr_t nAnswer = Answer(nOpcode, nIndex, nValue, pPtr, fOpt);
    m_pCallingInstance = pOuter;
    return nAnswer;
}

intptr_t CVstHost::Answer(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt)
{
    using namespace vst;
    switch (nOpcode) {
    case audioMasterAutomate:
        Automate(nIndex, fOpt);
        return 1;
    case audioMasterVersion:
        return kVersion;
    case audioMasterCurrentId:
        return 0;
    case audioMasterGetTime:
        // The plug-in receives the address of the engine's time record as a pointer-sized integer.
        return reinterpret_cast<intptr_t>(m_engine.GetTimeInfo());
    case audioMasterTempoAt:
    case audioMasterGetNumAutomatableParameters:
    case audioMasterGetParameterQuantization:
    case audioMasterIOChanged:
        return 0;
    case audioMasterSizeWindow:
        // For this opcode the index carries the width and the value the height.
        return SizeWindow(nIndex, int(nValue)) ? 1 : 0;
    case audioMasterGetSampleRate:
        return kSampleRate;
    case audioMasterGetBlockSize:
        return kBlockSize;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
    case audioMasterGetPreviousPlug:
    case audioMasterGetNextPlug:
    case audioMasterWillReplaceOrAccumulate:
    case audioMasterGetCurrentProcessLevel:
    case audioMasterGetAutomationState:
    case audioMasterOfflineGetCurrentPass:
    case audioMasterOfflineGetCurrentMetaPass:
    case audioMasterGetOutputSpeakerArrangement:
        return 0;
    // strncpy writes exactly 63 bytes and fills those after the name with zeros. Both names are
    // shorter than that, so the text is terminated.
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        // The interface gives these strings 64 bytes.
        if (pPtr != nullptr)
            std::strncpy(static_cast<char*>(pPtr), nOpcode == audioMasterGetVendorString ? kVendor : kProduct, 63);
        return 1;
    case audioMasterGetVendorVersion:
        return kVendorVersion;
    case audioMasterVendorSpecific:
        return 0;
    case audioMasterCanDo:
        return CanDo(static_cast<const char*>(pPtr)) ? 1 : 0;
    case audioMasterGetLanguage:
        return 1;
    case audioMasterOpenWindow:
    case audioMasterGetDirectory:
    case audioMasterGetInputSpeakerArrangement:
    case audioMasterOpenFileSelector:
    case audioMasterCloseFileSelector:
        return 0;
    default:
        // Idle, pins, MIDI wish, events, time, need-idle, offline work,
        // output rate, icon, window closing, display, edits, files and
        // everything beyond 49: done, nothing to do.
        return 1;
    }
}

bool CVstHost::CanDo(const char* pszWhat)
{
    if (pszWhat == nullptr)
        return false;
    for (const VstCanDoAnswer& answer : kVstCanDo) {
        if (std::strcmp(answer.pszName, pszWhat) == 0)
            return answer.bAnswer;
    }
    return false;
}

// Must be called with m_mutex held by this thread, as Dispatch does: the lock is adopted here, not
// taken. The first parameter whose name is "bypass" in any letter case is remembered on the
// instance. Later reports are then compared by index, without asking for names again.
void CVstHost::Automate(int nIndex, float fValue)
{
    // Copied while the lock is held, since m_pCallingInstance may change once the lock is let go.
    CVstEffect* pInstance = m_pCallingInstance;
    if (pInstance == nullptr)
        return;
    // The plug-in is asked for names and answers while the host lock is let
    // go: a plug-in that calls back from its dispatcher (on this thread or
    // one waiting for its own lock) must find the host free.
    std::unique_lock<std::recursive_mutex> unlocked(m_mutex, std::adopt_lock);
    unlocked.unlock();
    struct Relock {
        std::unique_lock<std::recursive_mutex>& lock;
        ~Relock()
        {
            // Runs on every return below. It takes the mutex back, then detaches the unique_lock
            // without unlocking, because the guard in Dispatch still expects to own the mutex and
            // releases it itself.
            lock.lock();
            lock.release();
        }
    } relock{unlocked};

    // -1 means that no bypass parameter has been found for this instance yet.
    if (pInstance->GetBypassParameter() == -1) {
        CString strName;
        if (!pInstance->GetParamName(nIndex, strName))
            return;
        if (strName.ToQString().toLower() != "bypass")
            return;
        pInstance->SetBypassParameter(nIndex);
    }
    if (nIndex != pInstance->GetBypassParameter())
        return;
    // Only exactly 1.0 switches bypass on; 0.99 counts as off.
    const bool bOn = fValue == 1.0f;
    // A plug-in that supports bypass is told to do it itself; for others the host marks the
    // instance as bypassed.
    if (pInstance->CanDoBypass())
        pInstance->SetBypass(bOn);
    else
        pInstance->SetBypassedByHost(bOn);
}

bool CVstHost::SizeWindow(int nWidth, int nHeight)
{
    CVstEffect* pInstance = m_pCallingInstance;
    CVstEffectEditor* pEditor = pInstance != nullptr ? pInstance->GetEditor() : nullptr;
    // The window comes from the editor of the calling instance, so a plug-in can resize only its
    // own window.
    CVstEditorWnd* pWindow = pEditor != nullptr ? pEditor->GetWindow() : nullptr;
    if (pWindow == nullptr)
        return false;
    pWindow->ResizeClient(nWidth, nHeight);
    return true;
}

// ------------------------------------------------------------ defaults

bool ReadRegistryString(HKEY hRoot, const char* pszKey, const char* pszValue, CString& strOut)
{
    constexpr REGSAM kQueryValue = 0x0001;
    constexpr REGSAM kWow64Key64 = 0x0100;
    constexpr DWORD kRegSz = 1;
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, pszKey, 0, kQueryValue | kWow64Key64, &hKey) != 0 || hKey == nullptr)
        return false;
    DWORD dwType = 0;
    DWORD dwSize = 0;
    bool bRead = false;
    // The first query has no buffer and only fetches type and size. Values that are not REG_SZ
    // stop here, and strOut keeps its old content.
    if (RegQueryValueExA(hKey, pszValue, nullptr, &dwType, nullptr, &dwSize) == 0 && dwType == kRegSz) {
        // Registry strings may be stored without a terminator, so there is one byte more than the
        // reported size. For a 5-byte value the buffer has 6 bytes and index 5 is set to zero.
        std::vector<BYTE> buffer(size_t(dwSize) + 1, 0);
        if (RegQueryValueExA(hKey, pszValue, nullptr, &dwType, buffer.data(), &dwSize) == 0) {
            // The second query may have changed dwSize, so the index is limited to the last byte
            // of the buffer.
            buffer[std::min<size_t>(dwSize, buffer.size() - 1)] = 0;
            strOut = CString(reinterpret_cast<const char*>(buffer.data()));
            bRead = true;
        }
    }
    RegCloseKey(hKey);
    return bRead;
}

bool ReadMachineRegistryString(const char* pszKey, const char* pszValue, CString& strOut)
{
    // The settings store has no machine-wide root: the machine's keys are
    // asked for from the top.
    return ReadRegistryString(nullptr, pszKey, pszValue, strOut);
}

// Only builds candidate paths from the folders; whether the libraries exist is not checked here. A
// folder "C:\\X\\" becomes "C:\\X" before the rest is appended.
std::vector<CString> GetDefaultVstPluginPaths()
{
    std::vector<CString> paths;
    CString strFolder;
    if (ReadMachineRegistryString("SOFTWARE\\Garritan\\ARIA Player", "base_dir", strFolder)) {
        strFolder = VstFolderWithoutBackslash(strFolder);
        paths.push_back(strFolder + "\\VST\\ARIA Player VST_x64.dll");
        paths.push_back(strFolder + "\\VST\\ARIA Player Multi VST_x64.dll");
    }
    if (ReadMachineRegistryString("Software\\Native Instruments\\GARRITAN PERSONAL ORCHESTRA", "InstallVSTDIR",
                                  strFolder))
        paths.push_back(VstFolderWithoutBackslash(strFolder) + "\\PersonalOrchestraVST.dll");
    return paths;
}

std::pair<CString, CString> MakeDefaultVstPluginSettings()
{
    std::unique_ptr<CVstHost> pTemporary;
    // Made only when there is no current host. A second one would take over the process-wide
    // pointer and clear it when destroyed, leaving callbacks without the existing host. The
    // temporary host lives until this function returns.
    if (CVstHost::GetCurrent() == nullptr)
        pTemporary = std::make_unique<CVstHost>();
    CVstPluginsModel known(PROP_VST_PLUGINS_KNOWN);
    for (const CString& strPath : GetDefaultVstPluginPaths())
        CVstPluginsModel::ProbeAndAdd(known, strPath);
    CVstPluginsModel inUse(PROP_VST_PLUGINS_IN_USE);
    const auto instruments = known.GetPlugins(2);
    if (!instruments.empty()) {
        // A clone is flagged and added, so the entry in the known list stays as it was. With no
        // matching plug-in the in-use list is serialised empty.
        auto pDefault = instruments.front()->Clone();
        pDefault->m_nFlags |= 1;
        inUse.AddPlugin(std::move(pDefault));
    }
    std::string strKnown;
    std::string strInUse;
    known.Serialise(strKnown);
    inUse.Serialise(strInUse);
    return {CString(strKnown), CString(strInUse)};
}

void RegisterVstPluginDefaults(IPropertiesOwner& owner)
{
    // Both texts are worked out together because the in-use default is picked from the known list.
    const auto [strKnown, strInUse] = MakeDefaultVstPluginSettings();
    owner.RegisterString(PROP_VST_PLUGINS_KNOWN, TRUE, strKnown, FALSE);
    owner.RegisterString(PROP_VST_PLUGINS_IN_USE, TRUE, strInUse, FALSE);
}

} // namespace qv
