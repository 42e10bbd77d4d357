// The parts of the VST 2.4 instrument plug-in interface that the host uses,
// declared here from the interface's published record layouts and numbers.
// A plug-in is a shared library exporting "VSTPluginMain" (older ones
// "main"); the entry point takes the host callback and answers the plug-in's
// effect record. The host talks to the effect through its dispatcher and
// processing functions, the effect to the host through the callback.
#pragma once

#include <cstdint>

namespace qv::vst {

struct AEffect;

// Host callback and effect dispatcher share one shape: (effect, opcode,
// index, value, pointer, opt) -> a pointer-sized answer.
using HostCallback = intptr_t (*)(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                                  float fOpt);
using DispatcherProc = intptr_t (*)(AEffect* pEffect, int32_t nOpcode, int32_t nIndex, intptr_t nValue, void* pPtr,
                                    float fOpt);
// Processing: (effect, input channels, output channels, frames).
using ProcessProc = void (*)(AEffect* pEffect, float** ppInputs, float** ppOutputs, int32_t nFrames);
using SetParameterProc = void (*)(AEffect* pEffect, int32_t nIndex, float fValue);
using GetParameterProc = float (*)(AEffect* pEffect, int32_t nIndex);
using ProcessDoubleProc = void (*)(AEffect* pEffect, double** ppInputs, double** ppOutputs, int32_t nFrames);
// The library's entry point.
using PluginEntryProc = AEffect* (*)(HostCallback pfnHost);

inline constexpr int32_t kEffectMagic = 0x56737450; // 'VstP'

// Effect flags.
inline constexpr int32_t effFlagsHasEditor = 1 << 0;
inline constexpr int32_t effFlagsCanReplacing = 1 << 4;
inline constexpr int32_t effFlagsIsSynth = 1 << 8;

// The effect record, laid out as plug-ins build it (x86-64: 192 bytes).
struct AEffect {
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // accumulating
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};
static_assert(sizeof(AEffect) == 192);

// Opcodes the host sends through the dispatcher.
enum EffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effProcessEvents = 25,
    effGetPlugCategory = 35,
    effSetBypass = 44,
    effGetEffectName = 45,
    effCanDo = 51,
};

// The plug-in category of an instrument; the only one the host plays.
inline constexpr intptr_t kPlugCategorySynth = 2;

// Opcodes a plug-in sends through the host callback (0 to 49).
enum HostOpcode : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
    audioMasterGetInputSpeakerArrangement = 49,
};

// One event of a VstEvents list; a MIDI event is 32 bytes.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

inline constexpr int32_t kVstMidiType = 1;
inline constexpr int32_t kVstMidiEventIsRealtime = 1;

struct VstMidiEvent {
    int32_t type; // 1
    int32_t byteSize; // 32
    int32_t deltaFrames;
    int32_t flags; // 1: realtime
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4];
    int8_t detune;
    int8_t noteOffVelocity;
    int8_t reserved1;
    int8_t reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(sizeof(VstEvent) == 32);

// A list of events: the count, a reserved word, then the event pointers
// (declared with two; a list is allocated for as many as it holds).
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};
static_assert(sizeof(VstTimeInfo) == 88);

// An editor's rectangle.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

} // namespace qv::vst
