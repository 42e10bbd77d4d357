// A probe instrument for the host's tests. It records the opcodes the host
// sends, lets a test call the host through its own callback (as the plug-in
// would), and calls the host back from inside its dispatcher: asked for a
// parameter's name it first asks the host for the time and the version, as
// plug-ins do. Its name fills 63 characters, more than the interface's old
// limit; its one parameter is called "ByPass"; whether it can bypass itself
// is set by the test. Its editor asks for an empty rectangle.
//
// ProbeReset also makes the entry point answer as a broken plug-in would: a
// null effect, a record of another magic, or an instrument without outputs.
#include "TestPlugin.h"

#include <mutex>
#include <vector>

namespace qv::vst::test {
namespace {

struct ProbeState {
    std::mutex mutex;
    std::vector<int> effectOpcodes;   // what the host sent, in order
    std::vector<intptr_t> setBypass;  // effSetBypass values
    std::vector<int> hostCallsInside; // host opcodes called from inside effGetParamName
    std::vector<intptr_t> hostAnswersInside;
    void* pEditorWindow = nullptr;
    int nIdles = 0;
    bool bCanBypass = false;
    int nEntryMode = 0; // 0 normal, 1 null effect, 2 wrong magic, 3 no outputs
    int nInstances = 0;
};

ProbeState& State()
{
    static ProbeState s_state;
    return s_state;
}

ERect s_emptyRect{};

struct ProbePlugin : TestPlugin {
    explicit ProbePlugin(HostCallback pfnHost);
    ~ProbePlugin() override
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        --State().nInstances;
    }
};

ProbePlugin* s_pLast = nullptr;

intptr_t ProbeDispatch(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float)
{
    ProbePlugin* pPlugin = TestPlugin::Of<ProbePlugin>(pEffect);
    ProbeState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (nOpcode != effProcessEvents && nOpcode != effEditIdle)
            state.effectOpcodes.push_back(nOpcode);
    }
    switch (nOpcode) {
    case effClose:
        if (s_pLast == pPlugin)
            s_pLast = nullptr;
        delete pPlugin;
        return 1;
    case effGetParamName: {
        // A plug-in calling back from inside an opcode the host sent.
        const intptr_t nTime = pPlugin->CallHost(audioMasterGetTime);
        const intptr_t nVersion = pPlugin->CallHost(audioMasterVersion);
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.hostCallsInside.push_back(audioMasterGetTime);
            state.hostAnswersInside.push_back(nTime != 0 ? 1 : 0);
            state.hostCallsInside.push_back(audioMasterVersion);
            state.hostAnswersInside.push_back(nVersion);
        }
        WriteText(pPtr, nIndex == 0 ? "ByPass" : "Volume");
        return 1;
    }
    case effGetEffectName:
        // 63 characters and the end: more than the 40 bytes hosts once gave.
        WriteText(pPtr, "Quavermill Probe Instrument, its name running to 63 characters.");
        return 1;
    case effGetPlugCategory:
        return kPlugCategorySynth;
    case effCanDo:
        return pPtr != nullptr && std::strcmp(static_cast<const char*>(pPtr), "bypass") == 0 && state.bCanBypass ? 1
                                                                                                                  : 0;
    case effSetBypass: {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.setBypass.push_back(nValue);
        return 1;
    }
    case effEditGetRect:
        *static_cast<ERect**>(pPtr) = &s_emptyRect;
        return 1;
    case effEditOpen: {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.pEditorWindow = pPtr;
        return 1;
    }
    case effEditClose: {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.pEditorWindow = nullptr;
        return 1;
    }
    case effEditIdle: {
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.nIdles;
        return 1;
    }
    default:
        return 0;
    }
}

void ProbeProcess(AEffect*, float**, float** ppOutputs, int32_t nFrames)
{
    for (int32_t i = 0; i < nFrames; ++i)
        ppOutputs[0][i] = ppOutputs[1][i] = 0.25f;
}

ProbePlugin::ProbePlugin(HostCallback pfnHost)
    : TestPlugin(pfnHost, &ProbeDispatch, &ProbeProcess, 0, State().nEntryMode == 3 ? 0 : 2,
                 effFlagsCanReplacing | effFlagsIsSynth | effFlagsHasEditor)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    ++State().nInstances;
}

} // namespace
} // namespace qv::vst::test

using qv::vst::test::State;

QV_TEST_PLUGIN_EXPORT qv::vst::AEffect* VSTPluginMain(qv::vst::HostCallback pfnHost)
{
    if (State().nEntryMode == 1)
        return nullptr;
    if (State().nEntryMode == 2) {
        // No effect of the interface: nothing a host may call or free.
        static qv::vst::AEffect s_foreign{};
        s_foreign.magic = 0x12345678;
        return &s_foreign;
    }
    qv::vst::test::s_pLast = new qv::vst::test::ProbePlugin(pfnHost);
    return &qv::vst::test::s_pLast->effect;
}

// ---- the test's handles

QV_TEST_PLUGIN_EXPORT void ProbeReset(int nEntryMode, int bCanBypass)
{
    qv::vst::test::ProbeState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.effectOpcodes.clear();
    state.setBypass.clear();
    state.hostCallsInside.clear();
    state.hostAnswersInside.clear();
    state.pEditorWindow = nullptr;
    state.nIdles = 0;
    state.bCanBypass = bCanBypass != 0;
    state.nEntryMode = nEntryMode;
}

// The host's answer to an opcode, asked by the last instance as a plug-in
// asks; -1 without an instance.
QV_TEST_PLUGIN_EXPORT intptr_t ProbeCallHost(int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr, float fOpt)
{
    return qv::vst::test::s_pLast != nullptr ? qv::vst::test::s_pLast->CallHost(nOpcode, nIndex, nValue, pPtr, fOpt)
                                             : -1;
}

// Copies up to nMax recorded effect opcodes; answers how many there are.
QV_TEST_PLUGIN_EXPORT int ProbeEffectOpcodes(int* pOut, int nMax)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto& opcodes = State().effectOpcodes;
    for (int i = 0; i < nMax && size_t(i) < opcodes.size(); ++i)
        pOut[i] = opcodes[size_t(i)];
    return int(opcodes.size());
}

QV_TEST_PLUGIN_EXPORT int ProbeSetBypassCalls(intptr_t* pOut, int nMax)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto& calls = State().setBypass;
    for (int i = 0; i < nMax && size_t(i) < calls.size(); ++i)
        pOut[i] = calls[size_t(i)];
    return int(calls.size());
}

// The host's answers to the calls made from inside effGetParamName:
// (GetTime given a record: 1, version) pairs.
QV_TEST_PLUGIN_EXPORT int ProbeAnswersInside(intptr_t* pOut, int nMax)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto& answers = State().hostAnswersInside;
    for (int i = 0; i < nMax && size_t(i) < answers.size(); ++i)
        pOut[i] = answers[size_t(i)];
    return int(answers.size());
}

QV_TEST_PLUGIN_EXPORT void* ProbeEditorWindow()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().pEditorWindow;
}

QV_TEST_PLUGIN_EXPORT int ProbeIdles()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().nIdles;
}

QV_TEST_PLUGIN_EXPORT int ProbeInstances()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().nInstances;
}
