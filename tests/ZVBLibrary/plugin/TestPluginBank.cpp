// What makes the test product a plug-in: its configuration text in place from the moment the
// module is loaded, its graphs registered, and a built-in bank (the product's programs named
// "Bank 1" to "Bank 4", with Decay and Color of their own), written as a bank chunk once and
// handed to the effect when it opens.
#include <mutex>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBEntry.h"
#include "ZVBTestProduct.h"
#include "common/CommonMemStream.h"
#include "tests/ZVBLibrary/plugin/TestPluginBank.h"

namespace
{

const bool g_configured = []
{
    ZVBTestProduct::UseConfiguration();
    return true;
}();

std::vector<unsigned char> MakeBankChunk()
{
    ZVBLibrary::ZVBVstPreset program;
    program.InitName("Default");
    ZVBLibrary::CreateParameters(&program);
    ZVBLibrary::ZVBVstPresetBank bank;
    for (int32_t k = 0; k < ZVBTestProduct::kPrograms; ++k)
    {
        bank.AddProgram(program);
        ZVBLibrary::ZVBVstPreset* added = bank.GetProgram(k);
        added->SetName(zvb::plugintest::BankProgramName(k).c_str());
        added->GetParameter(ZVBTestProduct::kDecay)->SetNormalized(zvb::plugintest::BankDecay(k));
        added->GetParameter(ZVBTestProduct::kColor)->SetNormalized(1.0f - zvb::plugintest::BankDecay(k));
    }
    ZVBLibrary::ZVBChunkCodec codec(bank, static_cast<uint32_t>(ZVBTestProduct::kUniqueID));
    CommonMemStreamWrapper stream(true, 2048);
    if (CommonFailed(codec.WriteChunk(stream.Get(), false)))
        return {};
    const unsigned char* bytes = stream.GetBuffer();
    return std::vector<unsigned char>(bytes, bytes + stream->GetSize());
}

} // namespace

CommonResult ZVBLibrary::SendDefaultBankChunk(ZVBAudioEffectX* effect)
{
    // Opening hands over the bank before it makes the processing object: the graphs are
    // registered here, at run time (the graphs' own tables are made by static
    // initialisation, in an order the module does not control).
    static std::once_flag registered;
    std::call_once(registered, [] { ZVBTestProduct::RegisterGraphs(); });
    static const std::vector<unsigned char> chunk = MakeBankChunk();
    std::vector<unsigned char> bytes = chunk;
    if (effect == nullptr || bytes.empty())
        return kCommonErrNoMemory;
    return effect->setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), false) > 0 ? kCommonOK
                                                                                         : kCommonErrNoMemory;
}
