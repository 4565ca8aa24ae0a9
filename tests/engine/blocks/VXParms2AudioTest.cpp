/*
 * Checks a block with no audio input and two outputs that turns named scalar parameters into
 * constant signals, where a value set on a channel fills the frames rendered after it. Each test
 * drives the block through a Rig: set parameters, start, then run chunks. One test follows values
 * across chunks and a restart, the other shows that a refused set leaves the channel's earlier
 * value on the output.
 */
#include "engine/blocks/VXParms2Audio.h"

#include "BlockTestKit.h"

#include <cmath>

using namespace blocktest;

TEST(VXParms2Audio, ChannelsCarryTheirLatestValue)
{
    Rig<VXParms2Audio_0in_2out> rig(0, 2);
    EXPECT_EQ(rig.block->GetChannelName(1), "Chan2");
    rig.block->SetDataParmReal("Chan1", 0.5);
    rig.Start();
    auto out = rig.Run({}, 32, true);
    EXPECT_EQ(out[0], Signal(32, 0.5));
    // Chan2 has not been set yet, so its output is 0.
    EXPECT_EQ(out[1], Signal(32, 0.0));
    // Set between two chunks: every frame of the next chunk, the other channel unchanged.
    rig.block->SetDataParmReal("Chan2", 0.25);
    out = rig.Continue(64, true);
    EXPECT_EQ(out[1], Signal(64, 0.25));
    EXPECT_EQ(out[0], Signal(64, 0.5));
    // A restart keeps the values on the outputs.
    rig.Start();
    out = rig.Run({}, 32, true);
    EXPECT_EQ(out[0], Signal(32, 0.5));
    EXPECT_EQ(out[1], Signal(32, 0.25));
}

TEST(VXParms2Audio, RefusedValues)
{
    Rig<VXParms2Audio_0in_2out> rig(0, 2);
    rig.block->SetDataParmReal("Chan1", 0.125);
    EXPECT_STREQ(Text(
                     [&] {
                         rig.block->SetDataParm("Chan1", Real({1.0, 2.0}));
                     }),
                 "The parameter can only accept a scalar value.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParm("Chan1", Texts({"1"})); }),
                 "The parameter can only accept a scalar value.");
    EXPECT_STREQ(Text([&] { rig.block->SetDataParmReal("Chan1", std::nan("")); }),
                 "The parameter can only accept a finite value.");
    EXPECT_FALSE(rig.block->HasDataParm("Chan3"));
    rig.Start();
    // The three refused sets came after 0.125, so this output shows that none of them touched the
    // stored value.
    EXPECT_EQ(rig.Run({}, 32, true)[0], Signal(32, 0.125));
}
