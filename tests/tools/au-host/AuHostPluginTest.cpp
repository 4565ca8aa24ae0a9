// au-host on a plug-in library with both entries (the framework's test product): its WAV is
// what the VST road renders, and a state it saves restores the same sound.

#include "ZVBTestProduct.h"
#include "tools/reverb-render/TestSignals.h"
#include "tools/reverb-render/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace vst = platform::vst;

namespace
{

constexpr int32_t kBlock = 512;

int RunHost(const std::string& arguments)
{
    const std::string command = std::string(AU_HOST_PATH) + " " + ZVB_AU_TEST_PLUGIN +
                                " --seconds 0.25 --block " + std::to_string(kBlock) + " " + arguments +
                                " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

zvb::render::StereoAudio Read(const std::string& path)
{
    zvb::render::StereoAudio audio;
    std::string error;
    EXPECT_TRUE(zvb::render::ReadAudioFile(path, audio, error)) << error;
    return audio;
}

// The VST road: the effect opened by the test product's own host, the same signal and blocks.
zvb::render::StereoAudio RenderVst(double rate, int32_t program)
{
    const std::vector<float> input = zvb::render::MakeSignal(zvb::render::Signal::Noise, 0.25, rate);
    ZVBTestProduct::RegisterGraphs();
    vst::AEffect* effect = ZVBTestProduct::LoadEffect();
    EXPECT_NE(effect, nullptr);
    auto dispatch = [&](int32_t opcode, int32_t index, intptr_t value, float opt = 0.0f)
    { return effect->dispatcher(effect, opcode, index, value, nullptr, opt); };
    dispatch(vst::effOpen, 0, 0);
    dispatch(vst::effSetProgram, 0, program);
    dispatch(vst::effSetSampleRate, 0, 0, static_cast<float>(rate));
    dispatch(vst::effSetBlockSize, 0, kBlock);
    dispatch(vst::effMainsChanged, 0, 1);
    zvb::render::StereoAudio out;
    out.left.resize(input.size());
    out.right.resize(input.size());
    out.sampleRateHz = rate;
    for (size_t at = 0; at < input.size(); at += kBlock)
    {
        const auto frames = static_cast<int32_t>(std::min<size_t>(kBlock, input.size() - at));
        float* in[2] = {const_cast<float*>(input.data() + at), const_cast<float*>(input.data() + at)};
        float* o[2] = {out.left.data() + at, out.right.data() + at};
        effect->processReplacing(effect, in, o, frames);
    }
    dispatch(vst::effMainsChanged, 0, 0);
    dispatch(vst::effClose, 0, 0);
    return out;
}

} // namespace

TEST(AuHostPlugin, RendersWhatTheVstRoadRenders)
{
    for (const double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        const std::string wav = testing::TempDir() + "au_host_plugin.wav";
        ASSERT_EQ(
            RunHost("--signal noise --rate " + std::to_string(static_cast<int>(rate)) + " --preset 1 " + wav),
            0);
        const zvb::render::StereoAudio au = Read(wav);
        const zvb::render::StereoAudio vstRoad = RenderVst(rate, 1);
        EXPECT_EQ(au.left, vstRoad.left);
        EXPECT_EQ(au.right, vstRoad.right);
    }
}

TEST(AuHostPlugin, ASavedStateRestoresTheSameSound)
{
    const std::string state = testing::TempDir() + "au_host_plugin.plist";
    const std::string first = testing::TempDir() + "au_host_first.wav";
    const std::string second = testing::TempDir() + "au_host_second.wav";
    ASSERT_EQ(RunHost("--signal noise --preset 2 --set 0=0.8 --save-state " + state + " " + first), 0);
    ASSERT_EQ(std::system(("plistutil -i " + state + " -o " + state + ".bin -f bin >/dev/null 2>&1").c_str()),
              0);
    ASSERT_EQ(RunHost("--signal noise --restore-state " + state + " " + second), 0);
    // Values set before the first render apply at once: the restored unit sounds the same
    // from its first frame, and unlike a unit left as it opened.
    const zvb::render::StereoAudio a = Read(first);
    const zvb::render::StereoAudio b = Read(second);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    ASSERT_EQ(RunHost("--signal noise " + second), 0);
    EXPECT_NE(Read(second).left, a.left);
    EXPECT_EQ(RunHost("--signal noise --preset 9 " + second), 1);
}
