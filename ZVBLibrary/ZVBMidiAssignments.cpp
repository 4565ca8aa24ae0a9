/*
 * Keeps the lists of parameter IDs that MIDI sources drive. SourceOf turns a message into a row
 * number, Assign moves an ID to one row, and Entry reads a place with its bounds checked. Lists
 * stay packed from the front, because readers stop at the first free entry.
 */
#include "ZVBLibrary/ZVBMidiAssignments.h"

namespace ZVBLibrary
{

namespace
{

// Row 128 exists in the table but is refused here, so Assign does not fill it.
constexpr bool IsSource(int32_t source)
{
    return source >= 0 && source < ZVBMidiAssignments::kSourceCount && source != 128;
}

} // namespace

void ZVBMidiAssignments::Clear()
{
    for (int32_t source = 0; source < kSourceCount; ++source)
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            At(source, slot).store(kFree, std::memory_order_relaxed);
}

int32_t ZVBMidiAssignments::SourceOf(unsigned char status, unsigned char data1)
{
    switch (status & 0xF0)
    {
    case 0xB0:
        // Controller numbers are 7-bit; a byte with its high bit set is not one, and would
        // reach the rows of the other sources.
        return data1 < 128 ? data1 : kNoSource;
    case 0x80:
    case 0x90:
        return kNoteSource;
    case 0xA0:
        return kKeyPressureSource;
    case 0xC0:
        return kProgramChangeSource;
    case 0xD0:
        return kChannelPressureSource;
    case 0xE0:
        return kPitchBendSource;
    default:
        return kNoSource;
    }
}

// Packs each row in place: 5, 7, 9, -1 without 7 becomes 5, 9, -1, -1.
void ZVBMidiAssignments::Remove(int32_t id)
{
    for (int32_t source = 0; source < kSourceCount; ++source)
    {
        int32_t to = 0;
        for (int32_t from = 0; from < kSlotCount; ++from)
        {
            const int32_t entry = At(source, from).load(std::memory_order_relaxed);
            if (entry == id)
                continue;
            if (to != from)
                At(source, to).store(entry, std::memory_order_relaxed);
            ++to;
        }
        // The places left over at the end still hold moved entries and must be freed, or the last
        // ID would appear twice.
        for (; to < kSlotCount; ++to)
            At(source, to).store(kFree, std::memory_order_relaxed);
    }
}

void ZVBMidiAssignments::Assign(int32_t id, int32_t source)
{
    // Removal comes before the source is checked, so assigning to kNoSource simply unassigns the
    // ID.
    Remove(id);
    if (!IsSource(source) || id < 0)
        return;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if (At(source, slot).load(std::memory_order_relaxed) < 0)
        {
            At(source, slot).store(id, std::memory_order_relaxed);
            return;
        }
    }
    // In a full list the ID in the last place is overwritten and loses its source.
    At(source, kSlotCount - 1).store(id, std::memory_order_relaxed);
}

int32_t ZVBMidiAssignments::Entry(int32_t source, int32_t slot) const
{
    if (source < 0 || source >= kSourceCount || slot < 0 || slot >= kSlotCount)
        return kFree;
    return At(source, slot).load(std::memory_order_relaxed);
}

} // namespace ZVBLibrary
