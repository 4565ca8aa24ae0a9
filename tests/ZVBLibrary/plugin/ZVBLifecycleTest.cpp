// Opening, closing and the freeze request of the test product, linked into the test and
// driven through its effect record; the preferences file in temporary folders.
#include <filesystem>

#include "ZVBLibrary/ZVBPluginAlgorithm.h"
#include "platform/vst/VstEditorBase.h"
#include "tests/ZVBLibrary/plugin/PluginTestSupport.h"
#include "tests/ZVBLibrary/plugin/TestPluginBank.h"

using namespace zvb::plugintest;
using namespace platform::vst;
using namespace ZVBLibrary;

namespace
{

// The freeze request needs both codes: kFreezeRequest goes in the index argument and kFreeze in
// the value.
constexpr intptr_t kFreeze = VstFourCC('f', 'r', 'e', 'z');
constexpr int32_t kFreezeRequest = VstFourCC('Z', 'e', 'l', 'm');

class Lifecycle : public PluginTest
{
protected:
    std::string ProgramName(VstHost& host, int32_t index)
    {
        return host.GetText(effGetProgramNameIndexed, index, kVstMaxProgNameLen + 1);
    }
    // The option picks the action: 1.0 releases the processing object and -1.0 builds it again.
    // The answer is 1 when something was done and 0 when there was nothing to do.
    intptr_t Freeze(VstHost& host, float option)
    {
        return host.Dispatch(effVendorSpecific, kFreezeRequest, kFreeze, nullptr, option);
    }
};

} // namespace

TEST_F(Lifecycle, OpeningLoadsTheBuiltInBankOnceAndMakesOneProcessingObject)
{
    auto host = StartLinked();
    ASSERT_NE(host, nullptr);
    // Before opening, the programs exist but still carry their default name; the bank's names
    // appear only after Open.
    EXPECT_EQ(ProgramName(*host, 1), "Default");
    host->Open();
    for (int32_t k = 0; k < ZVBTestProduct::kPrograms; ++k)
        EXPECT_EQ(ProgramName(*host, k), BankProgramName(k));
    ZVBPluginAlgorithm* first = EffectOf(*host).GetAlgorithm();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(EffectOf(*host).TestFlag(kZVBFlagOpened));

    // The user's work since the first open survives a host that opens again.
    char name[] = "Mine";
    // Name and Decay are moved away from the bank's "Bank 1" and 0.2, so that loading the bank a
    // second time would be noticed.
    host->Dispatch(effSetProgramName, 0, 0, name);
    host->SetParameter(ZVBTestProduct::kDecay, 0.9f);
    EXPECT_EQ(host->Open(), 0);
    EXPECT_EQ(ProgramName(*host, 0), "Mine");
    EXPECT_FLOAT_EQ(host->GetParameter(ZVBTestProduct::kDecay), 0.9f);
    EXPECT_EQ(EffectOf(*host).GetAlgorithm(), first);
}

TEST_F(Lifecycle, ClosingFreesEditorAndBankAndLeavesNoCurrentProgram)
{
    auto host = StartLinked();
    ASSERT_NE(host, nullptr);
    Start(*host);
    int parent = 0;
    host->Dispatch(effEditOpen, 0, 0, &parent);
    ASSERT_TRUE(EffectOf(*host).getEditor()->isOpen());
    // Called directly instead of through effClose, because the effect object must stay alive for
    // the getters and requests that follow.
    EXPECT_EQ(EffectOf(*host).ClosePlugin(), kCommonOK);
    EXPECT_EQ(EffectOf(*host).getEditor(), nullptr);
    EXPECT_EQ(EffectOf(*host).GetZVBEditor(), nullptr);
    EXPECT_EQ(EffectOf(*host).GetCurrentProgram(), nullptr);
    EXPECT_EQ(EffectOf(*host).GetBank(), nullptr);
    EXPECT_EQ(EffectOf(*host).GetAlgorithm(), nullptr);
    // Requests after closing find nothing to work on.
    EXPECT_EQ(host->GetText(effGetParamName, 0, kVstMaxParamStrLen), "");
    float left[64] = {0.5f}, right[64] = {0.5f}, outLeft[64], outRight[64];
    float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    // The output arrays are uninitialised, so reading 0.5 afterwards means that the input was
    // copied through without a processing object.
    host->ProcessReplacing(in, out, 64);
    EXPECT_EQ(outLeft[0], 0.5f);
}

TEST_F(Lifecycle, ShortcutsOfOneInstanceReachTheNextOneThroughTheFile)
{
    {
        // The inner scope sets the order: the file must not exist while the first instance lives,
        // and must exist once it is destroyed, before the second one opens.
        auto first = StartLinked();
        ASSERT_NE(first, nullptr);
        first->Open();
        ZVBVstPreset* program = EffectOf(*first).GetBank()->GetProgram(0);
        program->GetParameter(ZVBTestProduct::kColor)
            ->SetKeyAssignment(VstKeyCode{0, VKEY_F3, MODIFIER_SHIFT});
        EXPECT_EQ(PreferencesBytes(), "<none>");
    }
    ASSERT_NE(PreferencesBytes(), "<none>");
    auto second = StartLinked();
    ASSERT_NE(second, nullptr);
    second->Open();
    // The shortcut was set in program 0 only, yet it must turn up in each program of the new
    // instance: keys belong to the parameter, not to one program.
    for (int32_t p = 0; p < ZVBTestProduct::kPrograms; ++p)
        EXPECT_EQ(EffectOf(*second)
                      .GetBank()
                      ->GetProgram(p)
                      ->GetParameter(ZVBTestProduct::kColor)
                      ->GetKeyAssignment(),
                  (VstKeyCode{0, VKEY_F3, MODIFIER_SHIFT}))
            << p;
}

// Closing writes only what opening read: a file that could not be read, or a close without
// an open, leaves the user's file as it was.
TEST_F(Lifecycle, KeysThatWereNeverReadAreNotWritten)
{
    {
        // Leaves a valid file with one key in it, so that the unopened instance below has
        // something it could overwrite.
        auto first = StartLinked();
        ASSERT_NE(first, nullptr);
        first->Open();
        EffectOf(*first).GetBank()->GetProgram(0)->GetParameter(0)->SetKeyAssignment(VstKeyCode{'k', 0, 0});
    }
    const std::string saved = PreferencesBytes();
    ASSERT_NE(saved, "<none>");
    {
        auto unopened = StartLinked();
        ASSERT_NE(unopened, nullptr);
    }
    EXPECT_EQ(PreferencesBytes(), saved);

    // The quote and the brace are never closed, so reading fails partway through a file that
    // begins plausibly.
    const std::string damaged = "KVREGBASE\n{ NAME=\"broken";
    zvb::test::WriteBytes(PreferencesFile(), damaged);
    {
        auto host = StartLinked();
        ASSERT_NE(host, nullptr);
        // Unreadable preferences do not stop the effect from opening; the failure is remembered
        // apart, and closing then leaves the damaged bytes in place.
        EXPECT_EQ(host->Open(), 0);
        EXPECT_TRUE(EffectOf(*host).TestFlag(kZVBFlagOpened));
        EXPECT_FALSE(EffectOf(*host).PreferencesWereRead());
    }
    EXPECT_EQ(PreferencesBytes(), damaged);
}

TEST_F(Lifecycle, FreezeReleasesAndRebuildsForTheHostsRate)
{
    const Stereo input = Noise(8192);
    // An instance that is never frozen supplies the reference output for the same input, rate and
    // block size.
    auto fresh = StartLinked();
    ASSERT_NE(fresh, nullptr);
    Start(*fresh, 96000.0f, 512);
    const Stereo expected = Render(*fresh, input, {512});

    auto host = StartLinked();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(Freeze(*host, 0.0f), 0) << "nothing was released";
    Start(*host, 96000.0f, 512);
    EXPECT_EQ(Freeze(*host, 1.0f), 1);
    EXPECT_EQ(EffectOf(*host).GetAlgorithm(), nullptr);
    // The comparison is exact, so a released effect must not alter a single sample.
    EXPECT_TRUE(Render(*host, input, {512}) == input) << "released: audio passes through";
    // A second release has nothing to release and keeps what the first one recorded.
    EXPECT_EQ(Freeze(*host, 1.0f), 0);
    // The second release must not overwrite the record with the state of an effect that has no
    // processing object, since the rate and output count describe what was released.
    EXPECT_EQ(EffectOf(*host).GetFreezeRecord().sampleRate, 96000.0f);
    EXPECT_EQ(EffectOf(*host).GetFreezeRecord().outputs, 2);

    EXPECT_EQ(Freeze(*host, -1.0f), 1);
    ASSERT_NE(EffectOf(*host).GetAlgorithm(), nullptr);
    EXPECT_TRUE(EffectOf(*host).TestFlag(kZVBFlagRunning));
    EXPECT_FALSE(EffectOf(*host).TestFlag(kZVBFlagHalted));
    // The mark is cleared by the rebuild, which is why a further request with option 0.0 finds
    // nothing released.
    EXPECT_EQ(EffectOf(*host).GetFreezeRecord().released, 0);
    // An exact match with the fresh instance shows that the rebuilt object starts without any
    // leftover sound and at 96 kHz rather than at another rate.
    EXPECT_TRUE(Render(*host, input, {512}) == expected) << "the rebuilt reverb runs the 96 kHz graph";
    EXPECT_EQ(Freeze(*host, 0.0f), 0) << "nothing is released any more";
}
