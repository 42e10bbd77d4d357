// CVstHost plays through a VST 2.4 instrument plug-in: it loads the first
// plug-in of the in-use list (property 1824), opens its effect, runs the
// render engine that feeds it MIDI and plays its audio, and answers every
// call the plug-in makes back into the host. The VST device owns one host;
// at most one exists at a time, and the host callback reaches it through the
// process-wide current host.
//
// Callbacks come from the render worker (time information while processing)
// and from the GUI thread (editor resizing, parameter automation). The host
// lock is recursive and is not held while the host sends the plug-in
// opcodes: a plug-in may call back from inside any opcode, on any thread,
// without blocking.
#pragma once

#include "MIDI/NativeSounds/Vst/PlayerEngine.h"
#include "MIDI/NativeSounds/Vst/VstInterface.h"

#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/Registry.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qv {

class CVstEffect;
class CVstPluginImpl;

class CVstHost {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBlockSize = 4410;
    static constexpr intptr_t kVersion = 2400;
    static constexpr intptr_t kVendorVersion = 11060113;
    static constexpr const char* kVendor = "Cadorix Corporation";
    static constexpr const char* kProduct = "Quavermill 64 ZR Ballader Edition";

    CVstHost();
    CVstHost(const CVstHost&) = delete;
    CVstHost& operator=(const CVstHost&) = delete;
    // Stops the engine, closes and unloads the plug-ins.
    virtual ~CVstHost();

    // Loads, instantiates and opens the plug-in and starts the engine; on a
    // failing step logs it, shuts down and answers FALSE.
    virtual bool Init();
    // Engine timer and engine stopped, effects closed, plug-ins unloaded.
    virtual bool Shutdown();

    // Answers one host opcode for the calling instance (null when the
    // effect is not ours).
    intptr_t Dispatch(CVstEffect* pInstance, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                      float fOpt);
    // The plug-in reports a parameter change: finds its bypass parameter and
    // switches the plug-in's bypass (or the engine's skipping of it).
    virtual void Automate(int nIndex, float fValue);
    // Resizes the calling instance's editor window to a client area of the
    // size; FALSE without an open editor window.
    virtual bool SizeWindow(int nWidth, int nHeight);
    virtual bool CanDo(const char* pszWhat);

    int GetModuleCount() const { return int(m_modules.size()); }
    CVstPluginImpl* GetModule(int nIndex) const;
    CPlayerEngine& GetEngine() { return m_engine; }
    CVstEffect* GetCallingInstance() const { return m_pCallingInstance; }

    // The host the callback reaches, or null.
    static CVstHost* GetCurrent();

private:
    bool LoadPlugins();
    bool OpenEffects();
    bool CloseEffects();
    bool UnloadPlugins();
    intptr_t Answer(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt);

    std::vector<std::unique_ptr<CVstPluginImpl>> m_modules;
    CVstEffect* m_pCallingInstance = nullptr;
    std::recursive_mutex m_mutex;
    CPlayerEngine m_engine;
};

// The callback every plug-in loaded for playing gets.
intptr_t CVstHostCallback(vst::AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                          float fOpt);

// "1st", "2nd", "3rd", "4th" ...
CString OrdinalNumber(int n);

// The libraries of the two outside sample players whose install folders the
// registry names; empty where they are not installed.
std::vector<CString> GetDefaultVstPluginPaths();
// (known plug-ins, plug-ins in use): the default texts of 8374 and 1824.
std::pair<CString, CString> MakeDefaultVstPluginSettings();
// Registers 8374 and 1824 with those defaults.
void RegisterVstPluginDefaults(IPropertiesOwner& owner);

// A REG_SZ value of the 64-bit registry view; FALSE for a missing key or
// value or another type.
bool ReadRegistryString(HKEY hRoot, const char* pszKey, const char* pszValue, CString& strOut);
bool ReadMachineRegistryString(const char* pszKey, const char* pszValue, CString& strOut);

} // namespace qv
