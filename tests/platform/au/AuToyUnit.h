/*
 * Supplies the units, entries and input callback that the audio unit tests open and drive.
 * ToyEntry and FailingEntry hand their unit class to ComponentEntryFor, which serves the open and
 * close selectors. In ToyUnit a render pulls the input, scales it by the gain parameter and
 * announces a changed tail, and GetTailTime then reports that announced value. UnitOf lets a test
 * reach the unit behind a host to read its counters.
 */
#pragma once
// A small gain unit on our unit base, for the layer's tests: one input and one output
// element, three global parameters (gain, tail seconds, a spare), two channel pairs, two
// factory presets, a view description, MIDI events counted.

#include "platform/au/AuPlatform.h"

#include <atomic>
#include <stdexcept>

namespace toy
{

using namespace platform::au;
namespace cf = platform::cf;

enum : ParameterId
{
    kGain = 0,
    kTailSeconds = 1,
    kSpare = 2,
    // One past the last id. It sizes m_names and bounds the id check, so the ids must stay
    // contiguous from 0.
    kParameterCount = 3,
};

class ToyUnit : public MidiEffectBase
{
public:
    static constexpr ComponentDescription kDescription{FourCC("aufx"), FourCC("toyg"), FourCC("Ourz"), 0, 0};

    explicit ToyUnit(ComponentInstance* instance) : MidiEffectBase(instance, 1, 1)
    {
        m_presets = PresetList::Create();
        m_presets->Add(0, cf::String::Create("Soft").Get());
        m_presets->Add(1, cf::String::Create("Loud").Get());
    }

    // Atomic because the render thread may count while a test reads. Relaxed order is enough, as
    // no other data is published through the counters.
    std::atomic<int> midiEvents{0};
    std::atomic<int> renders{0};
    // Written by Render and not atomic, so reading it from another thread would need extra
    // synchronisation.
    OSStatus lastPull = kNoErr;

    OSStatus Initialize() override
    {
        const uint32_t in = GetInput(0)->ChannelCount();
        const uint32_t out = GetOutput(0)->ChannelCount();
        // Accepts the same pairs as kPairs in SupportedNumChannels, so the two must be changed
        // together. Render also relies on equal counts, since it uses the output's channel index
        // on the input list.
        if (!((in == 1 && out == 1) || (in == 2 && out == 2)))
            return kErrFormatNotSupported;
        return kNoErr;
    }

    uint32_t SupportedNumChannels(const ChannelInfo** pairs) const override
    {
        // Static, so the pointer handed to the caller stays valid after the return. A null pairs
        // asks for the count only.
        static constexpr ChannelInfo kPairs[] = {{1, 1}, {2, 2}};
        if (pairs)
            *pairs = kPairs;
        return 2;
    }

    OSStatus Render(uint32_t& actionFlags, const TimeStamp& timeStamp, uint32_t frames) override
    {
        renders.fetch_add(1, std::memory_order_relaxed);
        float gain = 0.0f;
        Globals()->GetParameter(kGain, gain);
        AudioBufferList& out = *GetOutput(0)->GetBufferList();
        lastPull = GetInput(0)->PullInput(actionFlags, timeStamp, 0, frames);
        // After a failed pull source stays null and the outputs are filled with silence, so no
        // stale samples remain, while the pull's error is still returned.
        for (uint32_t c = 0; c < out.numberBuffers; ++c)
        {
            auto* target = static_cast<float*>(BufferAt(out, c).data);
            const float* source =
                lastPull == kNoErr ? static_cast<const float*>(BufferAt(GetInput(0)->GetBufferList(), c).data)
                                   : nullptr;
            for (uint32_t i = 0; i < frames; ++i)
                target[i] = source ? source[i] * gain : 0.0f;
        }
        float tail = 0.0f;
        Globals()->GetParameter(kTailSeconds, tail);
        // Announces only a change, so a steady tail causes no further notifications. The new value
        // is stored first, so that whoever reads the tail in response gets it.
        if (tail != m_announcedTail)
        {
            m_announcedTail = tail;
            PropertyChanged(kPropertyTailTime, kScopeGlobal, 0);
        }
        return lastPull;
    }

    OSStatus HandleMidiEvent(uint8_t, uint8_t, uint8_t, uint8_t, uint32_t) override
    {
        midiEvents.fetch_add(1, std::memory_order_relaxed);
        return kNoErr;
    }

    OSStatus GetParameterInfo(Scope scope, ParameterId id, ParameterInfo& info) override
    {
        if (scope != kScopeGlobal || id >= kParameterCount)
            return kErrInvalidParameter;
        // The caller receives its own reference, and kParameterFlagNameRelease tells it to release
        // the string.
        info.nameString = cf::Retain(m_names[id].Get());
        info.flags = kParameterFlagIsReadable | kParameterFlagIsWritable | kParameterFlagHasName |
                     kParameterFlagNameRelease;
        info.maxValue = 4.0f;
        return kNoErr;
    }

    OSStatus GetPresets(const PresetList** presets) const override
    {
        if (presets)
            *presets = cf::Retain(m_presets.Get());
        return kNoErr;
    }

    OSStatus NewFactoryPresetSet(const Preset& preset) override
    {
        // The number doubles as the index into m_presets: 0 is Soft with gain 0.5, 1 is Loud with
        // gain 2.
        if (preset.number < 0 || static_cast<size_t>(preset.number) >= m_presets->Count())
            return kErrInvalidPropertyValue;
        Globals()->SetParameter(kGain, preset.number == 0 ? 0.5f : 2.0f);
        SetAFactoryPresetAsCurrent(m_presets->At(static_cast<size_t>(preset.number)));
        return kNoErr;
    }

    bool SupportsTail() const override { return true; }
    double GetTailTime() const override { return m_announcedTail; }
    uint32_t GetNumCustomUIComponents() const override { return 1; }
    void GetUIComponentDescs(ComponentDescription* descriptions) const override
    {
        descriptions[0] = ComponentDescription{FourCC("auvw"), FourCC("toyg"), FourCC("Ourz"), 0, 0};
    }

    UnitElement* CreateElement(Scope scope, Element element) override
    {
        // Only the global element gets parameter slots; elements of other scopes stay as the base
        // made them.
        UnitElement* made = MidiEffectBase::CreateElement(scope, element);
        if (scope == kScopeGlobal)
            made->UseIndexedParameters(kParameterCount);
        return made;
    }

private:
    cf::Ref<PresetList> m_presets;
    cf::Ref<cf::String> m_names[kParameterCount] = {cf::String::Create("Gain"), cf::String::Create("Tail"),
                                                    cf::String::Create("Spare")};
    // Starts at 0, so a first render with a tail of 0 announces nothing.
    float m_announcedTail = 0.0f;
};

// A unit whose construction fails, as one whose plug-in does not load.
class FailingUnit : public UnitBase
{
public:
    static constexpr ComponentDescription kDescription{FourCC("aufx"), FourCC("fail"), FourCC("Ourz"), 0, 0};
    explicit FailingUnit(ComponentInstance* instance) : UnitBase(instance, 1, 1)
    {
        // ComponentEntryFor turns this exception into kErrFailedInitialization and leaves the
        // instance's storage and calls null.
        throw std::runtime_error("no plug-in");
    }
};

inline OSStatus ToyEntry(ComponentInstance* instance, int32_t selector)
{
    return ComponentEntryFor<ToyUnit>(instance, selector);
}

inline OSStatus FailingEntry(ComponentInstance* instance, int32_t selector)
{
    return ComponentEntryFor<FailingUnit>(instance, selector);
}

inline ToyUnit& UnitOf(HostUnit& host)
{
    // The storage is read back as a UnitBase pointer first and then cast down, which lets the
    // compiler apply any base offset. It holds only for a host opened with ToyEntry.
    return *static_cast<ToyUnit*>(static_cast<UnitBase*>(host.Instance()->storage));
}

// A render callback that feeds a ramp 1, 2, 3 ... on every channel.
inline OSStatus RampInput(void*, uint32_t*, const TimeStamp*, uint32_t, uint32_t frames,
                          AudioBufferList* data)
{
    // The ramp restarts at 1 on each call, so frame i is i + 1 whatever the time stamp or bus.
    for (uint32_t c = 0; c < data->numberBuffers; ++c)
    {
        auto* samples = static_cast<float*>(BufferAt(*data, c).data);
        for (uint32_t i = 0; i < frames; ++i)
            samples[i] = static_cast<float>(i + 1);
    }
    return kNoErr;
}

} // namespace toy
