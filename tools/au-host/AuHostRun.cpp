/*
 * Takes an opened unit through one offline render and moves its state to and from XML files.
 * RenderThroughUnit configures the unit, initializes it, applies preset and parameters, then asks
 * for output block by block. While a block renders, the unit pulls its input from InputFeed, whose
 * position the render loop also uses as its clock and output offset. Check turns a failing status
 * into the error text, and the first failure ends the call.
 */
#include "tools/au-host/AuHostRun.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zvb::auhost
{

using namespace platform::au;
namespace cf = platform::cf;

namespace
{

// Feeds the input to the unit's render callback, block after block.
struct InputFeed
{
    // Borrowed from the caller, so the vectors must outlive the rendering.
    const std::vector<std::vector<float>>* input = nullptr;
    // First frame of the current block. Render reads it without moving it, so a second pull within
    // the same block gets the same samples.
    size_t position = 0;

    static OSStatus Render(void* refCon, uint32_t*, const TimeStamp*, uint32_t, uint32_t frames,
                           AudioBufferList* data)
    {
        auto* feed = static_cast<InputFeed*>(refCon);
        const auto& channels = *feed->input;
        for (uint32_t c = 0; c < data->numberBuffers; ++c)
        {
            auto* target = static_cast<float*>(BufferAt(*data, c).data);
            // When the unit asks for more buffers than there are input vectors, the last vector is
            // repeated. There must be at least one, since size() - 1 would wrap on an empty list.
            const std::vector<float>& source = channels[std::min<size_t>(c, channels.size() - 1)];
            for (uint32_t i = 0; i < frames; ++i)
            {
                const size_t at = feed->position + i;
                // Past the end of the signal the unit is fed silence.
                target[i] = at < source.size() ? source[at] : 0.0f;
            }
        }
        return kNoErr;
    }
};

bool Check(OSStatus status, const char* step, std::string& error)
{
    if (status == kNoErr)
        return true;
    error = std::string(step) + " failed with status " + std::to_string(status);
    return false;
}

} // namespace

bool RenderThroughUnit(HostUnit& unit, const AuHostOptions& options,
                       const std::vector<std::vector<float>>& input, RenderedAudio& output,
                       std::string& error)
{
    const double rate = options.sampleRateHz;
    const auto inputs = static_cast<uint32_t>(options.inputChannels);
    const auto outputs = static_cast<uint32_t>(options.outputChannels);
    const auto block = static_cast<uint32_t>(options.blockFrames);
    // Formats and the largest slice come before Initialize, because an Audio Unit allocates for
    // them there. The chain stops at the first step that fails, so error names that step.
    if (!Check(unit.Set(kPropertyStreamFormat, kScopeInput, 0, CanonicalFormat(rate, inputs)), "input format",
               error) ||
        !Check(unit.Set(kPropertyStreamFormat, kScopeOutput, 0, CanonicalFormat(rate, outputs)),
               "output format", error) ||
        !Check(unit.Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, block), "maximum frames", error))
        return false;
    InputFeed feed{&input, 0};
    if (!Check(unit.Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{InputFeed::Render, &feed}),
               "render callback", error))
        return false;
    // Restored ahead of the preset and the single parameters, so those are applied on top of the
    // saved state.
    if (!options.restoreStatePath.empty() && !RestoreState(unit, options.restoreStatePath, error))
        return false;
    if (!Check(unit.Initialize(), "initialize", error))
        return false;
    if (options.preset >= 0 &&
        !Check(unit.Set(kPropertyPresentPreset, kScopeGlobal, 0, Preset{options.preset, nullptr}), "preset",
               error))
        return false;
    // Sent after the preset, so a value given with --set overrides what the preset chose for that
    // parameter.
    for (const auto& [id, value] : options.settings)
        if (!Check(unit.SetParameter(id, kScopeGlobal, 0, value), "parameter", error))
            return false;

    // The first channel sets the length of the output, so nothing is rendered past the end of the
    // input. An empty input gives 0 frames and the loop below does not run.
    const size_t frames = input.empty() ? 0 : input[0].size();
    output.channels.assign(outputs, std::vector<float>(frames, 0.0f));
    output.sampleRateHz = rate;
    OwnedBufferList buffers(outputs, block);
    TimeStamp time{};
    time.flags = kTimeStampSampleTimeValid;
    while (feed.position < frames)
    {
        // The last block may be short: 1000 frames at a block of 512 are rendered as 512 and then
        // 488.
        const auto count = static_cast<uint32_t>(std::min<size_t>(block, frames - feed.position));
        buffers.SetFrames(count);
        uint32_t flags = 0;
        time.sampleTime = static_cast<double>(feed.position);
        if (!Check(unit.Render(flags, time, 0, count, buffers.List()), "render", error))
            return false;
        for (uint32_t c = 0; c < outputs; ++c)
        {
            const auto* rendered = static_cast<const float*>(BufferAt(buffers.List(), c).data);
            std::copy(rendered, rendered + count,
                      output.channels[c].begin() + static_cast<long>(feed.position));
        }
        // Moved on only after the copy, because the input callback, the time stamp and the output
        // offset of this block all depend on the old position.
        feed.position += count;
        unit.DispatchEvents();
    }
    return true;
}

bool SaveState(HostUnit& unit, const std::string& path, std::string& error)
{
    cf::Object* state = nullptr;
    if (!Check(unit.Get(kPropertyClassInfo, kScopeGlobal, 0, state), "save state", error))
        return false;
    // Held by a Ref from here on, so the early returns below need no release of their own.
    const cf::Ref<cf::Object> held = cf::Ref<cf::Object>::Adopt(state);
    std::string xml;
    // The null test comes first, so a unit that reports success but hands back no state ends in
    // the same error instead of a null dereference.
    if (!held || !cf::WritePropertyListXml(*held, xml))
    {
        error = "the unit's state is no property list";
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file << xml;
    // One test covers both a file that did not open and a write that failed, since a stream that
    // failed to open stays failed.
    if (!file)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool RestoreState(HostUnit& unit, const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read " + path;
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const cf::Ref<cf::Object> state = cf::CreatePropertyListFromXml(xml.data(), xml.size());
    if (!state)
    {
        error = path + " is no XML property list";
        return false;
    }
    // The property's value is the pointer itself; state keeps the object alive until Set has
    // returned.
    const cf::Object* value = state.Get();
    return Check(unit.Set(kPropertyClassInfo, kScopeGlobal, 0, value), "restore state", error);
}

} // namespace zvb::auhost
