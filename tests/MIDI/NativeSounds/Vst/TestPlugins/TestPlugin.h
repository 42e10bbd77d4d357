// What the test plug-ins share: an effect record whose object points back at
// the plug-in, created by the entry point with the host's callback and freed
// by effClose, as plug-ins do. Each plug-in gives its dispatcher and its
// processing.
#pragma once

#include "MIDI/NativeSounds/Vst/VstInterface.h"

#include <cstring>

namespace qv::vst::test {

struct TestPlugin {
    AEffect effect{};
    HostCallback pfnHost = nullptr;

    TestPlugin(HostCallback pfnHostCallback, DispatcherProc pfnDispatcher, ProcessProc pfnProcess, int nInputs,
               int nOutputs, int nFlags)
        : pfnHost(pfnHostCallback)
    {
        effect.magic = kEffectMagic;
        effect.dispatcher = pfnDispatcher;
        effect.process = pfnProcess;
        effect.processReplacing = pfnProcess;
        effect.numInputs = nInputs;
        effect.numOutputs = nOutputs;
        effect.flags = nFlags;
        effect.numParams = 1;
        effect.object = this;
    }
    virtual ~TestPlugin() = default;

    intptr_t CallHost(int32_t nOpcode, int32_t nIndex = 0, intptr_t nValue = 0, void* pPtr = nullptr,
                      float fOpt = 0.0f)
    {
        return pfnHost != nullptr ? pfnHost(&effect, nOpcode, nIndex, nValue, pPtr, fOpt) : 0;
    }

    template <typename T>
    static T* Of(AEffect* pEffect)
    {
        return static_cast<T*>(static_cast<TestPlugin*>(pEffect->object));
    }
};

// Copies a text into the host's buffer as a plug-in does, with no regard for
// the buffer's size.
inline void WriteText(void* pPtr, const char* pszText)
{
    if (pPtr != nullptr)
        std::strcpy(static_cast<char*>(pPtr), pszText);
}

} // namespace qv::vst::test

#define QV_TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
