/*
 * Checks the table that links MIDI sources to parameter IDs. SourceOf turns a message into a
 * source number, Assign puts a parameter under one source, and ForEach and Entry read the lists
 * back. Each source has ten slots, filled from the front, with -1 marking a free one; the view
 * works on an array owned by the caller.
 */
#include "ZVBLibrary/ZVBMidiAssignments.h"

#include <gtest/gtest.h>
#include <vector>

using ZVBLibrary::ZVBMidiAssignments;

namespace
{

// A table filled with garbage first: Clear must free every entry.
struct Table
{
    Table() : raw{}, view(raw)
    {
        for (auto& list : raw)
            for (auto& entry : list)
                entry = 77;
        // 77 would pass for a parameter ID, so a slot that Clear missed would show up as an
        // assignment.
        view.Clear();
    }
    ZVBMidiAssignments::Table raw;
    ZVBMidiAssignments view;
};

std::vector<int32_t> List(const ZVBMidiAssignments& table, int32_t source)
{
    std::vector<int32_t> ids;
    table.ForEach(source, [&](int32_t id) { ids.push_back(id); });
    return ids;
}

} // namespace

TEST(MidiAssignments, SourcesComeFromTheStatusNibbleAndUnsignedControllerNumbers)
{
    // The channel in the low nibble does not matter, and note on and note off share source 129.
    // Controller bytes from 0x80 up give -1, while 0xC5 ignores its data byte and gives 133.
    const struct
    {
        unsigned char status, data1;
        int32_t source;
    } cases[] = {
        {0xB0, 7, 7},    {0xBF, 127, 127},  {0xB3, 0x80, -1}, {0xB0, 0xFF, -1},
        {0x90, 60, 129}, {0x8A, 60, 129},   {0xE0, 0, 130},   {0xD0, 0, 131},
        {0xA0, 0, 132},  {0xC5, 0x85, 133}, {0xF0, 0, -1},    {0x00, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVBMidiAssignments::SourceOf(c.status, c.data1), c.source)
            << std::hex << int(c.status) << " " << int(c.data1);
}

TEST(MidiAssignments, AParameterHasOneSourceAndListsStayPacked)
{
    Table fixture;
    ZVBMidiAssignments& table = fixture.view;
    table.Assign(3, 7);
    // Assigning again moves the parameter, so its old list must end up empty.
    table.Assign(3, ZVBMidiAssignments::kPitchBendSource);
    EXPECT_EQ(List(table, 7), std::vector<int32_t>{});
    EXPECT_EQ(List(table, 130), std::vector<int32_t>{3});

    for (int32_t id : {10, 11, 12})
        table.Assign(id, 20);
    // Removing the middle ID closes the gap: 12 moves from slot 2 to slot 1, and slot 2 becomes
    // free.
    table.Assign(11, ZVBMidiAssignments::kNoSource);
    EXPECT_EQ(List(table, 20), (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(table.Entry(20, 2), -1);
}

TEST(MidiAssignments, AnEleventhParameterReplacesTheTenth)
{
    Table fixture;
    ZVBMidiAssignments& table = fixture.view;
    for (int32_t id = 0; id < 11; ++id)
        table.Assign(id, 1);
    // IDs 0 to 9 fill the ten slots; 10 then takes the last one and 9 loses its assignment.
    EXPECT_EQ(List(table, 1), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
}

TEST(MidiAssignments, SourcesOutsideTheTableAssignNothing)
{
    Table fixture;
    ZVBMidiAssignments& table = fixture.view;
    // 128 is the gap between the controllers (0 to 127) and the note source 129; 134 follows the
    // program change source 133.
    for (int32_t source : {128, 134, -2, 1000})
        table.Assign(5, source);
    for (int32_t source = 0; source < ZVBMidiAssignments::kSourceCount; ++source)
        EXPECT_EQ(table.Entry(source, 0), -1) << source;
    EXPECT_EQ(table.Entry(-1, 0), -1);
    EXPECT_EQ(table.Entry(0, 10), -1);
}
