// A tiny VST 2.x plug-in written straight on the effect record, to test the host without
// the framework: two channels with a gain parameter, one parameter whose name runs past the
// interface's buffer, host requests on editor idle and MIDI out on every block. Built with
// ZVB_FAKE_MAIN_ONLY it exports only the old entry name "main".
#include <cstring>

#include "platform/vst/VstInterface.h"

using namespace platform::vst;

namespace
{

struct FakeEffect
{
    AEffect record{};
    VstHostCallback host = nullptr;
    float gain = 0.5f;
    char hostVendor[kVstMaxVendorStrLen] = {};
    VstMidiEvent note{};
    VstEvents events{};
};

FakeEffect* Of(AEffect* effect)
{
    return static_cast<FakeEffect*>(effect->object);
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    FakeEffect* fake = Of(effect);
    switch (opcode)
    {
    case effClose:
        delete fake;
        return 1;
    case effGetParamName:
        if (index == 0)
            std::strcpy(static_cast<char*>(ptr), "Gain");
        else
            std::memset(ptr, 'x', 40); // past the 32 bytes, and no NUL
        return 0;
    case effGetEffectName:
        std::strcpy(static_cast<char*>(ptr), "Fake");
        return 1;
    case effGetVendorString:
        std::strcpy(static_cast<char*>(ptr), fake->hostVendor);
        return 1;
    case effEditIdle:
        fake->host(effect, audioMasterBeginEdit, 0, 0, nullptr, 0.0f);
        fake->host(effect, audioMasterAutomate, 0, 0, nullptr, fake->gain);
        fake->host(effect, audioMasterEndEdit, 0, 0, nullptr, 0.0f);
        fake->host(effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
        return 0;
    case effMainsChanged:
        // A host without transport answers no time information.
        return fake->host(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f) == 0 ? 1 : 0;
    default:
        return 0;
    }
}

void SetParameter(AEffect* effect, int32_t index, float value)
{
    if (index == 0)
        Of(effect)->gain = value;
}

float GetParameter(AEffect* effect, int32_t index)
{
    return index == 0 ? Of(effect)->gain : 0.0f;
}

void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    FakeEffect* fake = Of(effect);
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            outputs[c][i] = inputs[c][i] * fake->gain * 2.0f;
    fake->note.type = kVstMidiType;
    fake->note.byteSize = sizeof(VstMidiEvent);
    fake->note.midiData[0] = 0x90;
    fake->note.midiData[1] = 60;
    fake->note.midiData[2] = 100;
    fake->events.numEvents = 1;
    fake->events.events[0] = reinterpret_cast<VstEvent*>(&fake->note);
    fake->host(effect, audioMasterProcessEvents, 0, 0, &fake->events, 0.0f);
}

AEffect* Entry(VstHostCallback host)
{
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* fake = new FakeEffect;
    fake->host = host;
    host(nullptr, audioMasterGetVendorString, 0, 0, fake->hostVendor, 0.0f);
    AEffect& r = fake->record;
    r.magic = kEffectMagic;
    r.dispatcher = &Dispatch;
    r.setParameter = &SetParameter;
    r.getParameter = &GetParameter;
    r.processReplacing = &ProcessReplacing;
    r.numPrograms = 1;
    r.numParams = 2;
    r.numInputs = 2;
    r.numOutputs = 2;
    r.flags = effFlagsCanReplacing;
    r.object = fake;
    r.uniqueID = VstFourCC('F', 'a', 'k', 'e');
    return &r;
}

} // namespace

#ifndef ZVB_FAKE_MAIN_ONLY
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(VstHostCallback host)
{
    return Entry(host);
}
#endif

// C++ forbids a C-linkage function called main; the label gives the symbol its old name.
extern "C" __attribute__((visibility("default"))) AEffect* FakeMainEntry(VstHostCallback host) asm("main");
extern "C" AEffect* FakeMainEntry(VstHostCallback host)
{
    return Entry(host);
}
