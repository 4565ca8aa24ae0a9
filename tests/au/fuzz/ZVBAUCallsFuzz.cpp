// Property and parameter calls in any order with fuzzed IDs, scopes, elements and sizes,
// as a careless host makes them. Pointer-carrying records get valid pointers (a host's
// pointers are its own business) except the registered view, whose pointer is checked.

#include "../ZVBAUTestEffect.h"
#include "tests/support/FuzzReader.h"

#include <cmath>
#include <cstdlib>

using namespace platform::au;
namespace cf = platform::cf;

namespace
{

// Lets a single byte reach a real property, which a random 32-bit ID would rarely hit. The byte is
// taken modulo the 30 entries, so 31 picks the second one. Inserting or reordering entries changes
// what a stored input does.
constexpr PropertyId kProperties[] = {kPropertyClassInfo,
                                      kPropertyMakeConnection,
                                      kPropertySampleRate,
                                      kPropertyParameterList,
                                      kPropertyParameterInfo,
                                      kPropertyStreamFormat,
                                      kPropertyElementCount,
                                      kPropertyLatency,
                                      kPropertySupportedNumChannels,
                                      kPropertyMaximumFramesPerSlice,
                                      kPropertyUIComponentList,
                                      kPropertyAudioChannelLayout,
                                      kPropertyTailTime,
                                      kPropertyBypassEffect,
                                      kPropertySetRenderCallback,
                                      kPropertyFactoryPresets,
                                      kPropertyRenderQuality,
                                      kPropertyHostCallbacks,
                                      kPropertyInPlaceProcessing,
                                      kPropertySupportedChannelLayoutTags,
                                      kPropertyParameterStringFromValue,
                                      kPropertyPresentPreset,
                                      kPropertyParameterValueFromString,
                                      kPropertyDependentParameters,
                                      kPropertyInstrumentCount,
                                      zvbau::kPropertyAdaptor,
                                      zvbau::kPropertyRegisteredView,
                                      zvbau::kPropertyViewFlag,
                                      5,
                                      999};

// Input for the unit's render call. It fills one float per frame in each buffer, so any value that
// is not finite in the output was made by the unit.
OSStatus Silence(void*, uint32_t*, const TimeStamp*, uint32_t, uint32_t frames, AudioBufferList* data)
{
    for (uint32_t c = 0; c < data->numberBuffers; ++c)
        std::memset(BufferAt(*data, c).data, 0, frames * sizeof(float));
    return kNoErr;
}

// The answer of a get that hands out references: released here.
void ReleaseAnswer(PropertyId id, const uint8_t* bytes)
{
    // Call only after a successful get: the ID decides which record the bytes are read as. The
    // copies are needed because a byte buffer may not simply be read as another type. An ID that
    // hands out a reference and has no branch here would leak it.
    if (id == kPropertyClassInfo)
    {
        cf::Object* state = nullptr;
        std::memcpy(&state, bytes, sizeof(state));
        cf::Release(state);
    }
    else if (id == kPropertyFactoryPresets)
    {
        const PresetList* presets = nullptr;
        std::memcpy(&presets, bytes, sizeof(presets));
        Release(presets);
    }
    else if (id == kPropertyPresentPreset)
    {
        Preset preset{};
        std::memcpy(&preset, bytes, sizeof(preset));
        cf::Release(preset.name);
    }
    else if (id == kPropertyParameterInfo)
    {
        ParameterInfo info{};
        std::memcpy(&info, bytes, sizeof(info));
        // The flag tells whether the name was handed over. Without it the string still belongs to
        // the unit, and releasing it would be one release too many.
        if (info.flags & kParameterFlagNameRelease)
            cf::Release(info.nameString);
    }
    else if (id == kPropertyParameterStringFromValue)
    {
        // Only the string is the unit's answer; the value pointer in the same record is the
        // caller's own.
        ParameterStringFromValue request{};
        std::memcpy(&request, bytes, sizeof(request));
        cf::Release(request.string);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One process runs many inputs, so the global configuration is reset for each to make it
    // repeatable by itself.
    fake::g_config = fake::Config{};
    std::unique_ptr<HostUnit> host = HostUnit::Open(fake::TestEntry);
    if (!host)
        std::abort();
    fuzz::Reader in{data, size};
    // Declared after the host unit and so destroyed before it, which is why the registration is
    // cleared at the end.
    ViewBase view;
    // This and the name below live for the whole run, so records pointing at them stay valid
    // whatever the unit keeps.
    const float probe = 0.5f;
    const cf::Ref<cf::String> name = cf::String::Create("x");
    // Ends after 64 steps or when the input runs out, which bounds the time one input can take.
    for (int step = 0; step < 64 && in.left > 0; ++step)
    {
        const uint8_t op = in.Byte() % 8;
        // The top bit of one byte chooses between a free 32-bit ID and an entry of the table. The
        // element below is chosen the same way, with small numbers from 0 to 4 as the alternative.
        const PropertyId id =
            (in.Byte() & 0x80) ? in.Word() : kProperties[in.Byte() % std::size(kProperties)];
        const Scope scope = in.Byte() % 7;
        const Element element = (in.Byte() & 0x80) ? in.Word() : in.Byte() % 5;
        switch (op)
        {
        case 0:
        {
            uint32_t bytes = 0;
            bool writable = false;
            host->GetPropertyInfo(id, scope, element, &bytes, &writable);
            break;
        }
        case 1:
        {
            // The room offered is 0 to 199 bytes, and the zeroed buffer behind it has 256.
            uint32_t room = in.Byte() % 200;
            std::vector<uint8_t> buffer(256, 0);
            // This get also reads its buffer, which has to hold a valid or null value pointer.
            // With less room than the record needs, the zeros stay.
            if (id == kPropertyParameterStringFromValue && room >= sizeof(ParameterStringFromValue))
            {
                const ParameterStringFromValue request{in.Word() % 8, (in.Byte() & 1) ? &probe : nullptr,
                                                       nullptr};
                std::memcpy(buffer.data(), &request, sizeof(request));
            }
            if (host->GetProperty(id, scope, element, buffer.data(), &room) == kNoErr)
                ReleaseAnswer(id, buffer.data());
            break;
        }
        case 2:
        {
            // At most 63 bytes are fuzzed; the rest of the buffer stays zero.
            uint32_t length = in.Byte() % 64;
            std::vector<uint8_t> buffer(256, 0);
            for (uint32_t i = 0; i < length; ++i)
                buffer[i] = in.Byte();
            // Pointer fields get pointers of ours; the view's stays as fuzzed.
            if (id == kPropertyClassInfo || id == kPropertyMakeConnection ||
                id == kPropertySetRenderCallback || id == kPropertyHostCallbacks ||
                id == kPropertyPresentPreset)
            {
                length = in.Byte() & 1 ? length : 0;
                if (id == kPropertyClassInfo)
                {
                    // A null state is offered, as random bytes would be followed as a pointer.
                    const cf::Object* state = nullptr;
                    std::memcpy(buffer.data(), &state, sizeof(state));
                    length = sizeof(state);
                }
                else if (id == kPropertyMakeConnection)
                {
                    // No source unit is named, while the output number stays fuzzed.
                    const Connection connection{nullptr, in.Word(), element};
                    std::memcpy(buffer.data(), &connection, sizeof(connection));
                    length = sizeof(connection);
                }
                else if (id == kPropertySetRenderCallback)
                {
                    const RenderCallback callback{(in.Byte() & 1) ? Silence : nullptr, nullptr};
                    std::memcpy(buffer.data(), &callback, sizeof(callback));
                    length = sizeof(callback);
                }
                else if (id == kPropertyHostCallbacks)
                {
                    const HostCallbackInfo callbacks{};
                    std::memcpy(buffer.data(), &callbacks, sizeof(callbacks));
                    length = sizeof(callbacks);
                }
                else
                {
                    // The name is either null or the string held above, so only the preset's
                    // number is arbitrary.
                    const Preset preset{static_cast<int32_t>(in.Word()),
                                        (in.Byte() & 1) ? name.Get() : nullptr};
                    std::memcpy(buffer.data(), &preset, sizeof(preset));
                    length = sizeof(preset);
                }
            }
            else if (id == zvbau::kPropertyRegisteredView && (in.Byte() & 1))
            {
                // Half of these calls pass the live view or null. The others leave the fuzzed
                // bytes as the pointer, which the unit has to turn down without following it. The
                // length stays fuzzed too, so short values are tried.
                ViewBase* live = (in.Byte() & 1) ? &view : nullptr;
                std::memcpy(buffer.data(), &live, sizeof(live));
            }
            host->SetProperty(id, scope, element, buffer.data(), length);
            break;
        }
        case 3:
        {
            // Starts at zero, so a refused get passes the check and a NaN can only have come from
            // the unit.
            float value = 0.0f;
            host->GetParameter(id, scope, element, value);
            if (std::isnan(value))
                std::abort();
            break;
        }
        case 4:
            // The remainder keeps the ID between 0 and 15, where it is far more likely to name a
            // parameter.
            host->SetParameter(id % 16, scope, element, in.Float());
            break;
        case 5:
            (in.Byte() & 1) ? host->Initialize() : host->Uninitialize();
            break;
        case 6:
        {
            // Up to 4999 frames, so a request can exceed the 4096 the buffers are made for. Zero
            // frames and zero channels are possible as well.
            const uint32_t frames = in.Word() % 5000;
            const uint32_t channels = in.Byte() % 4;
            OwnedBufferList out(channels, 4096);
            out.SetFrames(frames);
            uint32_t flags = 0;
            TimeStamp time{};
            time.flags = in.Byte();
            host->Render(flags, time, in.Byte() % 3, frames, out.List());
            // Runs whatever status Render returned, so a refused render must not leave NaN or
            // infinity behind either. The limit of 4096 keeps the reads inside the buffers when
            // more frames were asked for.
            for (uint32_t c = 0; c < channels; ++c)
                for (uint32_t i = 0; i < std::min(frames, 4096u); ++i)
                    if (!std::isfinite(out.Channel(c)[i]))
                        std::abort();
            break;
        }
        default:
            host->MidiEvent(in.Byte(), in.Byte(), in.Byte(), in.Word());
            if (in.Byte() & 1)
                host->Reset();
            break;
        }
        host->DispatchEvents();
    }
    const zvbau::ZVBAU& adaptor = fake::AdaptorOf(*host);
    // The only pointers that may have been accepted are null and the live view; anything else
    // means that fuzzed bytes were taken for a view.
    if (adaptor.GetRegisteredView() && adaptor.GetRegisteredView() != &view)
        std::abort();
    ViewBase* none = nullptr;
    host->Set(zvbau::kPropertyRegisteredView, kScopeGlobal, 0, none); // the view goes first
    return 0;
}
