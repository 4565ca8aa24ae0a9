// The adaptor over a real framework effect (the framework's test product on the reverb
// graphs): what a host hears and keeps through the Audio Unit road against the VST road.

#include "ZVBAUProductEntry.h"
#include "ZVBTestProduct.h"
#include "au/ZVBAU.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

using namespace platform::au;
namespace cf = platform::cf;
namespace vst = platform::vst;

namespace
{

// Binds the adaptor to the test product's entry, so opening this unit creates the same kind of
// effect that the VST road loads.
class ProductAU final : public zvbau::ZVBAU
{
public:
    explicit ProductAU(ComponentInstance* instance) : zvbau::ZVBAU(instance, ZVBAUTest::ProductEntry) {}
};

OSStatus ProductAUEntry(ComponentInstance* instance, int32_t selector)
{
    return ComponentEntryFor<ProductAU>(instance, selector);
}

constexpr uint32_t kBlock = 256;
// Four full blocks and a rest of 77 frames, 1101 in all, so both roads also have to handle a short
// last block.
constexpr size_t kFrames = 4 * kBlock + 77;

std::vector<float> Noise(uint32_t seed)
{
    // A fixed seed repeats the same samples, which lets the outputs of two separate renders be
    // compared exactly.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> samples(kFrames);
    for (float& s : samples)
        s = value(generator);
    return samples;
}

// The VST road: the effect opened by the test product's own host.
std::vector<std::vector<float>> RenderVst(float rate, const std::vector<float>& left,
                                          const std::vector<float>& right, int32_t program)
{
    // The graphs must be known before effOpen, since the algorithm selects one of them when it
    // opens.
    ZVBTestProduct::RegisterGraphs();
    vst::AEffect* effect = ZVBTestProduct::LoadEffect();
    EXPECT_NE(effect, nullptr);
    auto dispatch = [&](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                        float opt = 0) { return effect->dispatcher(effect, opcode, index, value, ptr, opt); };
    dispatch(vst::effOpen);
    dispatch(vst::effSetProgram, 0, program);
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(vst::effSetBlockSize, 0, kBlock);
    // Rate and block size are set while the effect is still switched off; switching it on starts
    // processing with them.
    dispatch(vst::effMainsChanged, 0, 1);
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));
    for (size_t at = 0; at < kFrames; at += kBlock)
    {
        // The blocks start at 0, 256, 512, 768 and 1024, and the last one takes the 77 frames that
        // remain.
        const auto frames = static_cast<int32_t>(std::min<size_t>(kBlock, kFrames - at));
        // The VST call takes non-const input pointers, hence the casts on the shared noise.
        float* in[2] = {const_cast<float*>(left.data() + at), const_cast<float*>(right.data() + at)};
        float* o[2] = {out[0].data() + at, out[1].data() + at};
        effect->processReplacing(effect, in, o, frames);
    }
    dispatch(vst::effMainsChanged, 0, 0);
    // Closing ends the effect's life, so its record must not be used afterwards; the output is
    // held in vectors of our own.
    dispatch(vst::effClose);
    return out;
}

// Input source for the unit's render callback. It points at the caller's vectors, which must
// outlive it. The callback reads at the current position without advancing it, so a repeated pull
// within one slice gets the same frames; RenderAu moves the position on between slices.
struct Feed
{
    const std::vector<float>* channels[2];
    size_t at = 0;
    static OSStatus Render(void* refCon, uint32_t*, const TimeStamp*, uint32_t, uint32_t frames,
                           AudioBufferList* data)
    {
        auto* feed = static_cast<Feed*>(refCon);
        // Each buffer carries one channel. The feed has two channels, so the input format must not
        // ask for more.
        for (uint32_t c = 0; c < data->numberBuffers; ++c)
            std::copy_n(feed->channels[c]->data() + feed->at, frames,
                        static_cast<float*>(BufferAt(*data, c).data));
        return kNoErr;
    }
};

std::unique_ptr<HostUnit> OpenUnit()
{
    OSStatus status = kNoErr;
    std::unique_ptr<HostUnit> unit = HostUnit::Open(ProductAUEntry, &status);
    EXPECT_TRUE(unit) << status;
    return unit;
}

std::vector<std::vector<float>> RenderAu(HostUnit& unit, double rate, const std::vector<float>& left,
                                         const std::vector<float>& right, int32_t program)
{
    Feed feed{{&left, &right}};
    // Formats, slice size and callback are settled before Initialize, because an Audio Unit
    // prepares its resources from them at that point.
    EXPECT_EQ(unit.Set(kPropertyStreamFormat, kScopeInput, 0, CanonicalFormat(rate, 2)), kNoErr);
    EXPECT_EQ(unit.Set(kPropertyStreamFormat, kScopeOutput, 0, CanonicalFormat(rate, 2)), kNoErr);
    EXPECT_EQ(unit.Set(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, kBlock), kNoErr);
    // The unit is given the address of the local feed, so it must not render again with this
    // callback once the function has returned.
    EXPECT_EQ(unit.Set(kPropertySetRenderCallback, kScopeInput, 0, RenderCallback{Feed::Render, &feed}),
              kNoErr);
    EXPECT_EQ(unit.Initialize(), kNoErr);
    // Chosen before the first slice, so that all of the output comes from the requested program,
    // as on the VST road.
    EXPECT_EQ(unit.Set(kPropertyPresentPreset, kScopeGlobal, 0, Preset{program, nullptr}), kNoErr);
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));
    OwnedBufferList buffers(2, kBlock);
    TimeStamp time{};
    // Declares the sample time as the one valid field of the stamp; the others stay zero.
    time.flags = kTimeStampSampleTimeValid;
    for (; feed.at < kFrames; feed.at += kBlock)
    {
        const auto frames = static_cast<uint32_t>(std::min<size_t>(kBlock, kFrames - feed.at));
        // Set anew for each slice, because the last one is shorter than the buffers' capacity of
        // 256.
        buffers.SetFrames(frames);
        uint32_t flags = 0;
        time.sampleTime = static_cast<double>(feed.at);
        EXPECT_EQ(unit.Render(flags, time, 0, frames, buffers.List()), kNoErr);
        // Copied out at once, since the next slice uses the same buffers again.
        for (uint32_t c = 0; c < 2; ++c)
            std::copy_n(static_cast<const float*>(BufferAt(buffers.List(), c).data), frames,
                        out[c].data() + feed.at);
    }
    return out;
}

std::vector<uint8_t> Bank(HostUnit& unit)
{
    // The adaptor's own property leads to the effect behind the unit, so the bank is read directly
    // and not through the Audio Unit state under test.
    zvbau::ZVBAU* adaptor = nullptr;
    unit.Get(zvbau::kPropertyAdaptor, kScopeGlobal, 0, adaptor);
    vst::AEffect* effect = adaptor->GetEffect();
    void* data = nullptr;
    // Index 0 asks for the whole bank and not just the current program. The chunk's memory belongs
    // to the effect, so its bytes are copied before returning.
    const intptr_t size = effect->dispatcher(effect, vst::effGetChunk, 0, 0, &data, 0.0f);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

int32_t CurrentProgram(HostUnit& unit)
{
    zvbau::ZVBAU* adaptor = nullptr;
    unit.Get(zvbau::kPropertyAdaptor, kScopeGlobal, 0, adaptor);
    vst::AEffect* effect = adaptor->GetEffect();
    return static_cast<int32_t>(effect->dispatcher(effect, vst::effGetProgram, 0, 0, nullptr, 0.0f));
}

} // namespace

TEST(ZVBAUFramework, RendersWhatTheVstRoadRendersAtEveryRateAndPassesOtherRatesThrough)
{
    const std::vector<float> left = Noise(1);
    const std::vector<float> right = Noise(2);
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        const auto vstOut = RenderVst(static_cast<float>(rate), left, right, 2);
        std::unique_ptr<HostUnit> unit = OpenUnit();
        ASSERT_TRUE(unit);
        const auto auOut = RenderAu(*unit, rate, left, right, 2);
        // Compared without tolerance: both roads feed equal blocks to the same program, so every
        // sample must match.
        EXPECT_EQ(auOut, vstOut);
        EXPECT_NE(auOut[0], left); // the reverb is working
    }
    std::unique_ptr<HostUnit> unit = OpenUnit();
    ASSERT_TRUE(unit);
    // No graph serves 32000, so the effect halts and the adaptor must hand the input through
    // unchanged, again to the exact sample.
    const auto passed = RenderAu(*unit, 32000.0, left, right, 0);
    EXPECT_EQ(passed[0], left);
    EXPECT_EQ(passed[1], right);
}

TEST(ZVBAUFramework, PresetsStateAndValueNamesComeFromTheEffect)
{
    std::unique_ptr<HostUnit> unit = OpenUnit();
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->Initialize(), kNoErr);
    const PresetList* presets = nullptr;
    ASSERT_EQ(unit->Get(kPropertyFactoryPresets, kScopeGlobal, 0, presets), kNoErr);
    ASSERT_EQ(presets->Count(), static_cast<size_t>(ZVBTestProduct::kPrograms));
    zvbau::ZVBAU* adaptor = nullptr;
    ASSERT_EQ(unit->Get(zvbau::kPropertyAdaptor, kScopeGlobal, 0, adaptor), kNoErr);
    vst::AEffect* effect = adaptor->GetEffect();
    for (int32_t i = 0; i < ZVBTestProduct::kPrograms; ++i)
    {
        char name[64] = {};
        // Reads a name by index without switching programs, so the current program stays as it was
        // during the loop.
        effect->dispatcher(effect, vst::effGetProgramNameIndexed, i, 0, name, 0.0f);
        EXPECT_EQ(presets->At(static_cast<size_t>(i)).name->Utf8(), name);
        EXPECT_EQ(presets->At(static_cast<size_t>(i)).number, i);
    }
    // The property handed over a reference to the list, which is given back once the entries have
    // been compared.
    Release(presets);

    // The value name of "Pre Delay": the effect's display with its unit.
    ASSERT_EQ(unit->SetParameter(ZVBTestProduct::kPreDelay, kScopeGlobal, 0, 0.5f), kNoErr);
    // The request carries its own value, while effGetParamDisplay reports the effect's current
    // one. Both are 0.5, so the texts can be compared.
    const float half = 0.5f;
    ParameterStringFromValue request{ZVBTestProduct::kPreDelay, &half, nullptr};
    ASSERT_EQ(unit->Get(kPropertyParameterStringFromValue, kScopeGlobal, 0, request), kNoErr);
    char display[64] = {};
    char label[64] = {};
    effect->dispatcher(effect, vst::effGetParamDisplay, ZVBTestProduct::kPreDelay, 0, display, 0.0f);
    effect->dispatcher(effect, vst::effGetParamLabel, ZVBTestProduct::kPreDelay, 0, label, 0.0f);
    ASSERT_NE(request.string, nullptr);
    // The unit follows the number directly, with no space added between them.
    EXPECT_EQ(request.string->Utf8(), std::string(display) + label);
    EXPECT_NE(request.string->Utf8(), "NULL");
    cf::Release(request.string);

    // A state saved as XML (plistutil reads it) restores into a fresh unit.
    ASSERT_EQ(unit->Set(kPropertyPresentPreset, kScopeGlobal, 0, Preset{3, nullptr}), kNoErr);
    // Changed after program 3 was chosen, so the edit lands in that program. Both steps move the
    // state away from a new unit's, so a restore that did nothing would be noticed.
    ASSERT_EQ(unit->SetParameter(ZVBTestProduct::kDecay, kScopeGlobal, 0, 0.3f), kNoErr);
    cf::Object* saved = nullptr;
    ASSERT_EQ(unit->Get(kPropertyClassInfo, kScopeGlobal, 0, saved), kNoErr);
    // Takes over the reference that Get returned, so no separate release is needed.
    const cf::Ref<cf::Object> state = cf::Ref<cf::Object>::Adopt(saved);
    std::string xml;
    ASSERT_TRUE(cf::WritePropertyListXml(*state, xml));
    const std::string path = testing::TempDir() + "zvbau_state.plist";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // plistutil opens it.
    std::ofstream(path, std::ios::binary) << xml;
    // An independent parser must accept the XML; its exit status is the check, and the test needs
    // the tool on the search path.
    EXPECT_EQ(std::system(("plistutil -i " + path + " -o " + path + ".bin -f bin >/dev/null 2>&1").c_str()),
              0);
    const std::vector<uint8_t> bank = Bank(*unit);

    std::unique_ptr<HostUnit> fresh = OpenUnit();
    ASSERT_TRUE(fresh);
    // Parsed from the text in memory; the file served the outside tool alone.
    const cf::Ref<cf::Object> read = cf::CreatePropertyListFromXml(xml.data(), xml.size());
    ASSERT_TRUE(read);
    const cf::Object* restore = read.Get();
    // The state is restored into a unit that has not been initialised, so restoring must work at
    // that early stage too.
    ASSERT_EQ(fresh->Set(kPropertyClassInfo, kScopeGlobal, 0, restore), kNoErr);
    EXPECT_EQ(Bank(*fresh), bank);
    // The selected program is checked separately from the bank's bytes.
    EXPECT_EQ(CurrentProgram(*fresh), 3);
    std::remove(path.c_str());
    std::remove((path + ".bin").c_str());
}
