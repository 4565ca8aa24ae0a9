// State restore takes a host's saved bytes. The first byte picks the form: an XML property
// list, or a dictionary built from the bytes around a damaged copy of the effect's own bank.
// Whatever comes, a refused restore leaves the bank's bytes as they were.

#include "../ZVBAUTestEffect.h"
#include "tests/support/FuzzReader.h"

#include <cstdlib>

using namespace platform::au;
namespace cf = platform::cf;
namespace vst = platform::vst;

namespace
{

std::vector<uint8_t> Bank(HostUnit& host)
{
    // The effect hands out a pointer to its own buffer and returns the byte count. The bytes are
    // copied so that two calls can be compared later.
    void* data = nullptr;
    vst::AEffect* effect = fake::AdaptorOf(host).GetEffect();
    const intptr_t size = effect->dispatcher(effect, vst::effGetChunk, 0, 0, &data, 0.0f);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

cf::Ref<cf::Object> NumberFrom(fuzz::Reader& in)
{
    switch (in.Byte() % 4)
    {
    case 0:
        return cf::Number::Create(static_cast<int32_t>(in.Word()));
    case 1:
        return cf::Number::Create((static_cast<int64_t>(in.Word()) << 32) | in.Word());
    case 2:
    {
        const uint64_t bits = (static_cast<uint64_t>(in.Word()) << 32) | in.Word();
        double value = 0.0;
        // Copying the raw bits lets NaN, infinities and denormals through as well as ordinary
        // values.
        std::memcpy(&value, &bits, sizeof(value));
        return cf::Number::Create(value);
    }
    default:
        // A string where a number belongs tests the type check.
        return cf::String::Create("1");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fake::g_config = fake::Config{};
    // The top bit of the first byte turns chunks off and the low bit picks XML, so 0x81 is XML
    // with chunks off.
    fake::g_config.chunks = (data[0] & 0x80) == 0;
    std::unique_ptr<HostUnit> host = HostUnit::Open(fake::TestEntry);
    if (!host)
        std::abort();
    const std::vector<uint8_t> before = Bank(*host);
    fuzz::Reader in{data + 1, size - 1};

    cf::Ref<cf::Object> state;
    if (data[0] & 1)
    {
        state = cf::CreatePropertyListFromXml(in.p, in.left);
    }
    else
    {
        cf::Ref<cf::Dictionary> dictionary = cf::Dictionary::Create();
        std::vector<uint8_t> bank = before;
        const size_t edits = in.Byte() % 16;
        // An emptied bank would make the modulo below divide by zero.
        for (size_t i = 0; i < edits && !bank.empty(); ++i)
            bank[in.Word() % bank.size()] = in.Byte();
        // The bank can shrink but not grow. With 100 bytes the remainder runs from 0 to 107, and
        // 100 to 107 keep the full length.
        bank.resize(std::min<size_t>(bank.size(), in.Word() % (bank.size() + 8)));
        switch (in.Byte() % 3)
        {
        case 0:
            dictionary->Set("data", cf::Data::Create(bank.data(), bank.size()).Get());
            break;
        case 1:
            dictionary->Set("data", NumberFrom(in).Get());
            break;
        // No "data" entry at all.
        default:
            break;
        }
        if (in.Byte() & 1)
            dictionary->Set("current program", NumberFrom(in).Get());
        state = std::move(dictionary);
    }
    const cf::Object* restore = state.Get();
    const OSStatus status = host->Set(kPropertyClassInfo, kScopeGlobal, 0, restore);
    // An accepted restore may change the bank, so the bytes are compared after a refusal only, and
    // only with chunks on.
    if (status != kNoErr && fake::g_config.chunks && Bank(*host) != before)
        std::abort(); // a refusal changed the programs
    // The program index must stay in range whether the restore was accepted or refused.
    const int32_t program = fake::EffectOf(*host).current;
    if (program < 0 || program >= fake::kPrograms)
        std::abort();
    return 0;
}
