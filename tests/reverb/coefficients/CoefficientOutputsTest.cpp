/*
 * Checks how stored coefficient words become named output values, and which of those values a send
 * passes to its receiver. Most tests write raw words into a freshly initialised image and read
 * them back through ConvertImageToOutputs or SendImageOutputs; the last one lets a started module
 * write the words. An image entry holds a value and a changed flag. An unforced send picks outputs
 * by the flags and then clears them, so the order of writes and sends inside a test matters.
 */
#include "reverb/coefficients/CoefficientOutputs.h"
#include "reverb/coefficients/Orm3Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace Orm3Module;

constexpr int k9 = kMemory4Words;
// The image is one flat array: 59 words of memory 4, then 128 of memory 9, then memory 17, which
// makes k17 entry 187.
constexpr int k17 = kMemory4Words + kMemory9Words;

struct Sent
{
    std::string name;
    double value;
};

// Called once per output sent. The context is the vector that Send hands over, so the cast here
// has to match that type.
void Collect(void* context, const char* name, double value)
{
    static_cast<std::vector<Sent>*>(context)->push_back({name, value});
}

// Returns what one send delivered, in arrival order, and checks that the reported count equals the
// number of callbacks. The send clears flags in the image, so a second unforced call returns
// nothing unless words are flagged in between.
std::vector<Sent> Send(Orm3CoefficientImage& image, double fs, bool force)
{
    std::vector<Sent> sent;
    const int n = SendImageOutputs(image, fs, force, &Collect, &sent);
    EXPECT_EQ(n, static_cast<int>(sent.size()));
    return sent;
}

std::vector<std::string> Names(const std::vector<Sent>& sent)
{
    std::vector<std::string> names;
    for (const Sent& s : sent)
        names.push_back(s.name);
    return names;
}

class CoefficientOutputsTest : public ::testing::Test
{
protected:
    void SetUp() override { InitImage(image); }
    void Put(int entry, double value) { image.entries[entry].value = value; }
    double Out(const char* name, double fs) const
    {
        // The name must be an exact output name: CoefficientOutputIndex gives -1 for others, which
        // is no valid array index.
        return ConvertImageToOutputs(image, fs)[CoefficientOutputIndex(name)].value;
    }

    std::unique_ptr<Orm3CoefficientImage> owner = std::make_unique<Orm3CoefficientImage>();
    // Bound to owner, so it has to be declared after it; members are initialised in declaration
    // order.
    Orm3CoefficientImage& image = *owner;
};

TEST_F(CoefficientOutputsTest, NamesAreCompleteAndUnique)
{
    std::set<std::string> names(kCoefficientOutputNames.begin(), kCoefficientOutputNames.end());
    EXPECT_EQ(names.size(), 142u);
    EXPECT_EQ(CoefficientOutputIndex("SHL1_Left_b0"), 0);
    EXPECT_EQ(CoefficientOutputIndex("Dry_Gain_Right"), 141);
    EXPECT_EQ(CoefficientOutputIndex("NoSuchOutput"), -1);
    EXPECT_EQ(CoefficientOutputIndex(nullptr), -1);
}

TEST_F(CoefficientOutputsTest, Conversions)
{
    // Fraction words are divided by 8388607, so the largest word gives exactly 1.0 while -8388608
    // comes out slightly below -1.
    Put(k17 + 76, 8388607);   // Gain_RRT6
    Put(k17 + 81, 4194304);   // Gain_RRT3_1
    Put(k17 + 82, -8388608);  // Gain_LRT6
    Put(k17 + 120, 4194304);  // SHL1_Left_b0, stored halved
    // End word 0 and tap word 26 give 2000 - 1000 + 1 = 1001 samples for the allpass. The pair 20
    // and 38 below gives a plain 1000, with no added sample.
    Put(0, 2000);
    Put(26, 1000);
    Put(20, 2000);
    Put(38, 1000);
    Put(k9 + 55, 1000);
    // An amplitude word of 30 is sent as -2 x 30 = -60 samples, and the same 30 is added to the
    // left Mod4 offset: 401 + 30.
    Put(k17 + 140, 30);
    // Both phase words hold 64, but the outputs differ: Mod4 reads 64/256 and Mod3 reads 65/256.
    Put(k17 + 142, 64);
    Put(k17 + 143, 64);
    // The B tap is 16384 - 16000 = 384 samples; the A tap lies 385 samples further, at 769.
    Put(k17 + 157, 16000);
    Put(k17 + 3, -0.5); // floored toward minus infinity
    Put(15, 500);
    Put(k9 + 103, 100);
    Put(25, 900);
    Put(40, 300);
    // Floored to 7 before it is added to the right Mod3 offset: 600 + 7.
    Put(k17 + 141, 7.9);

    EXPECT_EQ(Out("Gain_RRT6", 44100), 1.0);
    EXPECT_FLOAT_EQ(Out("Gain_RRT3_1", 44100), 0.50000006f);
    EXPECT_FLOAT_EQ(Out("Gain_LRT6", 44100), -1.00000012f);
    EXPECT_NEAR(Out("SHL1_Left_b0", 44100), 1.0000001, 1e-7);
    EXPECT_EQ(Out("AP1_Left_Dly", 44100), 1001.0 / 44100);
    EXPECT_EQ(Out("Delay3_Left", 44100), 1000.0 / 44100);
    EXPECT_EQ(Out("Mod3_freq", 48000), 48000.0 * 1000 / 4194303);
    EXPECT_EQ(Out("Mod4_ampl", 48000), -60.0 / 48000);
    EXPECT_EQ(Out("Mod4_startphase", 48000), 0.25);
    EXPECT_EQ(Out("Mod3_startphase", 48000), 65.0 / 256);
    EXPECT_EQ(Out("FeedDelay_Left_A", 48000), 769.0 / 48000);
    EXPECT_EQ(Out("FeedDelay_Left_B", 48000), 384.0 / 48000);
    EXPECT_EQ(Out("Dry_Gain_Left", 48000), -1.0 / 8388607);
    EXPECT_DOUBLE_EQ(Out("Mod4_offset_left", 44100), 401.0 / 44100 + 30.0 / 44100);
    EXPECT_DOUBLE_EQ(Out("Mod3_offset_right", 44100), 600.0 / 44100 + 7.0 / 44100);
    EXPECT_EQ(Out("Delay4_Left", 44100), 401.0 / 44100);
}

// A forced send ignores the flags. Its order is that of the send table, which differs from the
// name list: that one starts with SHL1_Left_b0. Flagging word 199, which drives no output, shows
// that clearing covers the whole image and not just the words that were sent.
TEST_F(CoefficientOutputsTest, ForcedSendTransmitsEverythingInTableOrderAndClearsAllFlags)
{
    image.entries[k17 + 199].changed = 1;
    const std::vector<Sent> sent = Send(image, 44100, true);
    ASSERT_EQ(sent.size(), 142u);
    const std::vector<std::string> names = Names(sent);
    const std::vector<std::string> head = {"Delay4_Right", "Delay4_Left", "AP1_Left_Dly", "Delay1_Left_B"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4), head);
    const std::vector<std::string> tail = {"Mod3_startphase", "Mod3_offset_left", "Mod3_offset_right",
                                           "FeedDelay_Left_A", "FeedDelay_Left_B", "FeedDelay_Right_A",
                                           "FeedDelay_Right_B"};
    EXPECT_EQ(std::vector<std::string>(names.end() - 7, names.end()), tail);
    // Six outputs have no receiver in the graphs; they are sent all the same.
    for (const char* unused : {"Delay3_Left", "Delay3_Right", "Delay4_Left", "Delay4_Right", "In_Gain_Left",
                               "In_Gain_Right"})
        EXPECT_NE(std::find(names.begin(), names.end(), unused), names.end()) << unused;
    for (const Orm3ImageEntry& e : image.entries)
        EXPECT_EQ(e.changed, 0);
    EXPECT_TRUE(Send(image, 44100, false).empty());
}

// A flag on a word need not send anything, and one word can drive several outputs: word 142 brings
// the Mod4 start phase and both Mod4 offsets, word 157 both left feed delays.
TEST_F(CoefficientOutputsTest, FlaggedWordsSendTheirOwnOutputsOnly)
{
    Put(0, 2000);
    Put(26, 1000);
    image.entries[0].changed = 1; // end word of AP1 left: triggers nothing
    EXPECT_TRUE(Send(image, 44100, false).empty());
    EXPECT_EQ(image.entries[0].changed, 0);

    image.entries[26].changed = 1;
    image.entries[k17 + 142].changed = 1;
    image.entries[k17 + 157].changed = 1;
    image.entries[k17 + 199].changed = 1; // no outputs
    const std::vector<Sent> sent = Send(image, 44100, false);
    EXPECT_EQ(Names(sent), (std::vector<std::string>{"AP1_Left_Dly", "Mod4_startphase", "Mod4_offset_left",
                                                     "Mod4_offset_right", "FeedDelay_Left_A",
                                                     "FeedDelay_Left_B"}));
    // The flagged tap word triggered this output, but its value also needs the unflagged end word:
    // 2000 - 1000 + 1.
    EXPECT_EQ(sent[0].value, 1001.0 / 44100);
    EXPECT_EQ(image.entries[k17 + 199].changed, 0);
}

TEST(CoefficientOutputsModule, OneInputChangeSendsExactlyTheRewrittenWords)
{
    auto s = std::make_unique<Orm3ModuleState>();
    Start(44100.0, *s);
    ChangeSampleRate(44100.0, *s);
    // Clears the flags left by the start and the rate change, so that the sends below show just
    // the words each input rewrites.
    EXPECT_EQ(Send(s->image, 44100, true).size(), 142u);

    SetParameter(*s, kPreDelay, 20);
    EXPECT_EQ(Names(Send(s->image, 44100, false)),
              (std::vector<std::string>{"FeedDelay_Left_A", "FeedDelay_Left_B", "FeedDelay_Right_A",
                                        "FeedDelay_Right_B"}));
    // The same value again still rewrites and resends.
    SetParameter(*s, kPreDelay, 20);
    EXPECT_EQ(Send(s->image, 44100, false).size(), 4u);

    // The level words are rewritten as one group, so a change of the wet switch resends the input
    // and dry gains as well.
    SetParameter(*s, kKillWet, 1);
    EXPECT_EQ(Names(Send(s->image, 44100, false)),
              (std::vector<std::string>{"In_Gain_Left", "In_Gain_Right", "Wet_Gain_Left", "Dry_Gain_Left",
                                        "Wet_Gain_Right", "Dry_Gain_Right"}));

    SetParameter(*s, kModDepth, 5);
    const std::vector<std::string> mod = Names(Send(s->image, 44100, false));
    EXPECT_EQ(mod, (std::vector<std::string>{"Mod3_freq", "Mod4_freq", "Mod4_ampl", "Mod3_ampl",
                                             "Mod4_startphase", "Mod4_offset_left", "Mod4_offset_right",
                                             "Mod3_startphase", "Mod3_offset_left", "Mod3_offset_right"}));

    // A type change rewrites everything but the six constant LP1 words.
    SetParameter(*s, kRevType, 1);
    const std::vector<std::string> all = Names(Send(s->image, 44100, false));
    // 142 outputs less the six constant ones.
    EXPECT_EQ(all.size(), 136u);
    for (const char* constant : {"LP1_Left_hpfb", "LP1_Left_hpin", "LP1_Left_dir", "LP1_Right_hpfb",
                                 "LP1_Right_hpin", "LP1_Right_dir"})
        EXPECT_EQ(std::find(all.begin(), all.end(), constant), all.end()) << constant;
}

} // namespace
