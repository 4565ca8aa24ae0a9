// The mode tables as constant data: the record list (ModeTableRecords.h) encoded at
// compile time (ModeTableEncoding.h); nothing is parsed or built at start-up.
#include "reverb/graphs/ModeTables.h"

#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/ModeTableEncoding.h"

#include <array>

namespace {

using zvb::modes::kRecordCount;
using zvb::modes::kRecords;
using zvb::modes::encoding::kEncoded;

// Entry i takes its names from kRecords[i] and its blob from the bytes between offsets[i] and
// offsets[i + 1], so offsets must hold one entry more than there are records. With offsets 0, 12,
// 20 the second blob would start at byte 12 and be 8 bytes long. The blob pointers refer into
// kEncoded; no bytes are copied.
template <int Mode>
constexpr std::array<ModeRecord, kRecordCount> MakeRecords()
{
    std::array<ModeRecord, kRecordCount> records{};
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = {kRecords[i].block, kRecords[i].parameter,
                      static_cast<uint32_t>(kEncoded<Mode>.offsets[i + 1] - kEncoded<Mode>.offsets[i]),
                      kEncoded<Mode>.bytes.data() + kEncoded<Mode>.offsets[i]};
    return records;
}

// The template argument is the mode index of kModeNames. The descriptors below keep pointers into
// these arrays, which therefore need static storage.
constexpr auto kRecords44100 = MakeRecords<0>();
constexpr auto kRecords48000 = MakeRecords<1>();
constexpr auto kRecords88200 = MakeRecords<2>();
constexpr auto kRecords96000 = MakeRecords<3>();

constexpr ModeDescriptor kMode44100 = {kRecordCount, kRecords44100.data()};
constexpr ModeDescriptor kMode48000 = {kRecordCount, kRecords48000.data()};
constexpr ModeDescriptor kMode88200 = {kRecordCount, kRecords88200.data()};
constexpr ModeDescriptor kMode96000 = {kRecordCount, kRecords96000.data()};

} // namespace

// constinit makes the build fail if this table ever needs run-time initialization, so it is
// complete before any dynamic initializer runs.
constinit const ModeTableEntry g_H6KModes[kH6KModeCount] = {
    {"Mode44100", &kMode44100},
    {"Mode48000", &kMode48000},
    {"Mode88200", &kMode88200},
    {"Mode96000", &kMode96000},
};

void RegisterH6KModes()
{
    VXAlgorithmManager::SetDefaultModes(g_H6KModes, kH6KModeCount);
}
