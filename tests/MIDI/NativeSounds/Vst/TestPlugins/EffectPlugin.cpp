// An audio effect (category 1), which the instrument host refuses. It
// exports only the old entry point name, "main".
#include "TestPlugin.h"

namespace qv::vst::test {
namespace {

intptr_t EffectDispatch(AEffect* pEffect, int32_t nOpcode, int32_t, intptr_t, void* pPtr, float)
{
    switch (nOpcode) {
    case effClose:
        delete TestPlugin::Of<TestPlugin>(pEffect);
        return 1;
    case effGetEffectName:
        WriteText(pPtr, "Quavermill Test Echo");
        return 1;
    case effGetPlugCategory:
        return 1; // an effect
    default:
        return 0;
    }
}

void EffectProcess(AEffect*, float** ppInputs, float** ppOutputs, int32_t nFrames)
{
    for (int c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < nFrames; ++i)
            ppOutputs[c][i] = ppInputs[c][i];
    }
}

} // namespace
} // namespace qv::vst::test

// C++ keeps the name main for the program's own; the symbol gets it here.
QV_TEST_PLUGIN_EXPORT qv::vst::AEffect* EffectPluginMain(qv::vst::HostCallback pfnHost) __asm__("main");

QV_TEST_PLUGIN_EXPORT qv::vst::AEffect* EffectPluginMain(qv::vst::HostCallback pfnHost)
{
    return &(new qv::vst::test::TestPlugin(pfnHost, &qv::vst::test::EffectDispatch, &qv::vst::test::EffectProcess, 2,
                                           2, qv::vst::effFlagsCanReplacing))
                ->effect;
}
