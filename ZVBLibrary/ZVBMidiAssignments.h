#pragma once
// The MIDI assignment table: for each MIDI source up to ten parameter IDs that it drives.
// Sources 0 to 127 are controller numbers (status 0xBn), 129 note on and off, 130 pitch
// bend, 131 channel pressure, 132 polyphonic key pressure, 133 program change; 128 is
// never filled. The MIDI channel (the status byte's low nibble) plays no part.
//
// One parameter has at most one source; a source's list is filled from the front and
// ended by -1. The table itself is the effect's plain array; this class is a view on it
// whose every access is atomic: the audio thread reads the lists for every MIDI event and
// writes them when MIDI learn assigns a controller, while the main thread may assign too;
// a reader may see a list in the middle of a change, never a torn entry.

#include <atomic>
#include <cstdint>

namespace ZVBLibrary
{

class ZVBMidiAssignments
{
public:
    static constexpr int32_t kSourceCount = 134;
    static constexpr int32_t kSlotCount = 10;
    static constexpr int32_t kNoSource = -1;
    static constexpr int32_t kFree = -1;
    static constexpr int32_t kNoteSource = 129;
    static constexpr int32_t kPitchBendSource = 130;
    static constexpr int32_t kChannelPressureSource = 131;
    static constexpr int32_t kKeyPressureSource = 132;
    static constexpr int32_t kProgramChangeSource = 133;

    using Table = int32_t[kSourceCount][kSlotCount];

    explicit ZVBMidiAssignments(Table& table) : m_table(table) {}

    // Every entry free.
    void Clear();

    // The source of a message: the controller number for a controller change whose
    // controller is 0 to 127, the fixed sources above by the status's high nibble, else
    // kNoSource. The bytes are read unsigned.
    static int32_t SourceOf(unsigned char status, unsigned char data1);

    // Removes id from every list (later entries move down one place), then, for a source
    // 0 to 133 other than 128, puts it into the source's first free entry, or in place of
    // the tenth when the list is full.
    void Assign(int32_t id, int32_t source);

    // Entry slot of a source's list (kFree past its end or for a source out of range).
    int32_t Entry(int32_t source, int32_t slot) const;

    // Calls visit(id) for each ID of the source's list, in order, up to its first free entry.
    template <class Visit> void ForEach(int32_t source, Visit visit) const
    {
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
        {
            const int32_t id = Entry(source, slot);
            if (id < 0)
                return;
            visit(id);
        }
    }

private:
    void Remove(int32_t id);
    std::atomic_ref<int32_t> At(int32_t source, int32_t slot) const
    {
        return std::atomic_ref<int32_t>(m_table[source][slot]);
    }

    Table& m_table;
};

} // namespace ZVBLibrary
