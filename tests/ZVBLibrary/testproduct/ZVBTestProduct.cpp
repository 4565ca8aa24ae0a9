/*
 * Supplies the product side that the framework calls into, and a minimal host to load it with.
 * LoadEffect puts the configuration in place, obtains a creator from CreatePluginCreator, and
 * builds first the plug-in and then the editor. The algorithm follows the sample rate by switching
 * graph or mode, and reports a rate it cannot run through the owner's halted flag. Tests steer and
 * observe all this through two shared objects, the options and the host, so options that affect
 * loading must be set before LoadEffect runs.
 */
#include "ZVBTestProduct.h"

#include <cstring>
#include <memory>

#include "ZVBLibrary/ZVBEmbeddedConfig.h"
#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBVexilFloat.h"
#include "ZVBLibrary/presets/ZVBSysExPreset.h"

using namespace ZVBLibrary;
using namespace platform::vst;

namespace ZVBTestProduct
{
namespace
{

// Comma-separated name=value pairs between the two tags. The program count and unique ID repeat
// kPrograms and kUniqueID of the header, so change them together.
constexpr char kConfiguration[] =
    "<EmbeddedPluginConfiguration>effectName=ZVB Test Effect,productString=ZVB Test Product,"
    "shortVendorString=ZVB,longVendorString=ZVB Tests,pluginVendorVersion=1007,numberOfPrograms=4,"
    "1in1out=1,1in2out=1,2in2out=1,canMono=1,maxInputChannels=2,maxOutputChannels=2,"
    "defaultInputChannels=2,defaultOutputChannels=2,uniqueID=ZvTs,"
    "</EmbeddedPluginConfiguration>";

constexpr char kBlock[] = "CoeffComput";

struct Rate
{
    int32_t hz;
    const char* graph;
    const char* mode;
};
// Two rates share each graph and differ in mode. SetSampleRate relies on this split at 88200 to
// decide whether a new graph is needed.
constexpr Rate kRates[] = {{44100, "H6KAlgorithm44100", "Mode44100"},
                           {48000, "H6KAlgorithm44100", "Mode48000"},
                           {88200, "H6KAlgorithm88200", "Mode88200"},
                           {96000, "H6KAlgorithm88200", "Mode96000"}};

} // namespace

void UseConfiguration()
{
    EmbeddedPluginConfiguration = kConfiguration;
}

Options& GetOptions()
{
    // One object serves the whole process, so a choice made by one test stays in force until it is
    // set back.
    static Options options;
    return options;
}

Host& GetHost()
{
    static Host host;
    return host;
}

CommonResult Plugin::InitPlugin()
{
    const CommonResult result = ZVBNativePlugin::InitPlugin();
    if (CommonFailed(result))
        return result;
    // Set after the base class has initialised; when that fails, its result is passed on and the
    // option is not applied.
    SetBypassSupported(GetOptions().bypassSupported);
    return kCommonOK;
}

CommonResult Plugin::ApplySysEx(ZVBSysExPreset* preset)
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (preset == nullptr || program == nullptr)
        return CommonResultCode(0x80000003u);
    // Header byte 5 selects which of the two data layouts to read; the offsets 40 to 42 used below
    // are the same for both.
    const bool f = preset->GetHeader()[5] == ZVBSysExPreset::kModelF;
    const uint8_t* data = f ? preset->GetDataF() : preset->GetDataQ();
    // Checked before either parameter is written, so a rejected preset leaves the program as it
    // was.
    if (data[42] == kSysExFail)
        return CommonResultCode(0x80000001u);
    // A byte of 0 to 255 gives 7 to 262, which stays inside Decay's range of 7 to 290.
    program->GetParameter(kDecay)->SetValue(7.0f + data[40]);
    // The remainder keeps the value within Pre Delay's range of 0 to 100: a byte of 130 gives 29.
    program->GetParameter(kPreDelay)->SetValue(static_cast<float>(data[41] % 101));
    return kCommonOK;
}

CommonResult Algorithm::Open()
{
    const CommonResult opened = ZVBVexilAlgorithm::Open();
    if (CommonFailed(opened))
        return opened;
    SetParameterUpdateStrategy(1);
    SetGainStageActive(1);
    SelectAlgorithm(0, 0);
    return kCommonOK;
}

int32_t Algorithm::SetSampleRate(float rate)
{
    // A rate outside int32_t (the host's float may be anything finite) matches no row: decide
    // that before converting, since such a conversion is undefined.
    const int32_t hz = rate >= 1.0f && rate < 1.0e6f ? static_cast<int32_t>(rate) : 0;
    // Read before the base class is told the new rate, because it must describe the graph in use
    // until now.
    const bool lowNow = GetSampleRate() < 88200.0f;
    // Stays true when no row matches, so 32000 halts the effect without touching graph or mode.
    bool halted = true;
    for (const Rate& r : kRates)
    {
        if (r.hz != hz)
            continue;
        // Going from 44100 to 48000 changes the mode alone; going from 48000 to 96000 crosses the
        // split and loads the other graph with its mode.
        const bool sameFamily = (hz < 88200) == lowNow;
        const CommonResult changed = sameFamily ? SetMode(r.mode) : SetAlgorithm(r.graph, r.mode);
        // The base class hears of the rate after the graph or mode was accepted; a refused change
        // skips that call and halts.
        halted = CommonFailed(changed) || ZVBVexilAlgorithm::SetSampleRate(rate) == 0;
    }
    if (GetOwner() != nullptr)
        GetOwner()->SetFlag(kZVBFlagHalted, halted);
    // The answer is 1 even for a refused rate; callers learn of the refusal from the halted flag.
    return 1;
}

int32_t Algorithm::ParameterChanged(int32_t parameterID, ZVBVstPreset* program, int32_t extra)
{
    if (program == nullptr)
        return 0;
    // An ID of -1 sends the whole program. It counts once, in the extra last slot, and leaves the
    // counts of the single parameters alone.
    if (parameterID == -1)
    {
        ++m_sends[kParameters];
        for (int32_t i = 0; i < program->GetParameterCount(); ++i)
            UpdateParameter(program->GetParameterAt(i));
        return 1;
    }
    ZVBParameterBase* parameter = program->GetParameter(parameterID);
    if (parameter == nullptr)
        return 0;
    // The two extra editor parameters have no counter: ID 6 would land in the slot for whole
    // programs and ID 7 beyond the array.
    if (parameterID >= 0 && parameterID < kParameters)
        ++m_sends[parameterID];
    return UpdateParameter(parameter);
}

Editor::Editor(ZVBAudioEffectX* effect) : VstEditorBase(effect)
{
    // The editor attaches itself while being constructed, so LoadEffect has to detach it again if
    // a later step fails.
    effect->AttachEditor(this);
}

CommonResult Editor::SetupEditor()
{
    return GetOptions().setupAnswer;
}

CommonResult Editor::OnChannelsChanged(int32_t inputs, int32_t outputs)
{
    ++channelChanges;
    lastInputs = inputs;
    lastOutputs = outputs;
    return GetOptions().channelsAnswer;
}

ZVBNativePlugin* Creator::CreatePlugin(VstHostCallback host, void* reserved)
{
    return new Plugin(host);
}

IZVBEditor* Creator::CreateEditor(ZVBAudioEffectX* effect, void* reserved)
{
    if (GetOptions().makeEditor != nullptr)
        return GetOptions().makeEditor(effect);
    return new Editor(effect);
}

ZVBPluginAlgorithm* Creator::CreateAlgorithm(ZVBAudioEffectX* effect, float sampleRate, int32_t inputs,
                                             int32_t outputs)
{
    // Lets a test see how the effect copes without a processing object.
    if (GetOptions().noAlgorithm)
        return nullptr;
    return new Algorithm(effect, sampleRate, inputs, outputs);
}

intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    Host& host = GetHost();
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
    {
        ++host.automations;
        // The counter above is atomic, but the log is a plain vector and needs the lock against
        // callbacks from other threads.
        std::lock_guard<std::mutex> lock(host.logMutex);
        host.log.push_back("automate " + std::to_string(index));
        return 0;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    {
        std::lock_guard<std::mutex> lock(host.logMutex);
        host.log.push_back((opcode == audioMasterBeginEdit ? "begin " : "end ") + std::to_string(index));
        return 1;
    }
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), host.vendor.c_str());
        return 1;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), host.product.c_str());
        return 1;
    case audioMasterGetVendorVersion:
        return host.version;
    case audioMasterPinConnected:
    {
        // 0 answers "connected".
        const int32_t connected = value != 0 ? host.connectedOutputs : host.connectedInputs;
        // With connectedInputs at 1, pin 0 answers 0 and pin 1 answers 1; a negative count
        // connects every pin.
        return connected < 0 || index < connected ? 0 : 1;
    }
    case audioMasterProcessEvents:
        ++host.midiOutputs;
        return 1;
    default:
        return 0;
    }
}

AEffect* LoadEffect()
{
    UseConfiguration();
    if (HostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // The creator is freed when this function returns, while the effect and editor it made live
    // on.
    std::unique_ptr<IZVBCreator> creator(CreatePluginCreator());
    if (!creator)
        return nullptr;
    // Both pointers live outside the lambda so that the failure branch can free whatever had been
    // made when a step failed.
    ZVBNativePlugin* effect = nullptr;
    IZVBEditor* editor = nullptr;
    const CommonResult result = ZVBGuarded(
        [&]() -> CommonResult
        {
            effect = creator->CreatePlugin(&HostCallback, nullptr);
            if (effect == nullptr)
                return kCommonErrNoMemory;
            const CommonResult initialised = effect->InitPlugin();
            if (CommonFailed(initialised))
                return initialised;
            editor = creator->CreateEditor(effect, nullptr);
            if (editor == nullptr)
                return kCommonErrNoMemory;
            // A failure code here, which a test can choose through setupAnswer, discards an effect
            // and editor that are already complete.
            return editor->SetupEditor();
        });
    if (CommonFailed(result))
    {
        if (effect != nullptr)
        {
            // Effect and editor are deleted separately, so the effect must first let go of the
            // editor pointer.
            effect->AttachEditor(nullptr);
            delete effect;
        }
        delete editor;
        return nullptr;
    }
    return effect->getAeffect();
}

Plugin* EffectOf(AEffect* effect)
{
    // The cast is unchecked, so the record must belong to an effect made by this product's
    // creator.
    return static_cast<Plugin*>(VstEffectBase::FromRecord(effect));
}

Editor* EditorOf(AEffect* effect)
{
    return static_cast<Editor*>(EffectOf(effect)->GetZVBEditor());
}

Algorithm* AlgorithmOf(AEffect* effect)
{
    return static_cast<Algorithm*>(EffectOf(effect)->GetAlgorithm());
}

} // namespace ZVBTestProduct

// The product's hooks.
namespace ZVBLibrary
{

IZVBCreator* CreatePluginCreator()
{
    // The caller owns the new creator; LoadEffect holds it in a unique_ptr.
    return new ZVBTestProduct::Creator;
}

void CreateParameters(ZVBVstPreset* program)
{
    struct Row
    {
        const char* name;
        const char* blockParameter; // null: a plain parameter
        float defaultValue;
        float minimum;
        float maximum;
        const char* unit;
        uint32_t flags;
    };
    // A row's position is its parameter ID, so the order must match kDecay to kFixed in the
    // header.
    static const Row kRows[] = {
        {"Decay", "decay", 100.0f, 7.0f, 290.0f, "ms", 69},
        {"Color", "hiColor", 0.0f, -50.0f, 50.0f, "", 69},
        {"Pre Delay", "preDelay", 10.0f, 0.0f, 100.0f, "ms", 69 | kZVBParamPending},
        {"Wet", "reverb", -6.0f, -49.0f, 0.0f, "dB", 6},
        {"Dry", "dry", -6.0f, -49.0f, 0.0f, "dB", 6},
        {"Link", nullptr, 0.0f, 0.0f, 1.0f, "", 6 | kZVBParamGlobal},
        {"Mode", nullptr, 1.0f, 0.0f, 3.0f, "", 6 | kZVBParamNoReset},
        {"Fixed", nullptr, 4.0f, 4.0f, 4.0f, "", 6},
    };
    // Gives 8 rows with the editor parameters and 6 without; the two extra rows come last so that
    // the other IDs stay the same.
    const int32_t count = ZVBTestProduct::GetOptions().editorParameters ? ZVBTestProduct::kFixed + 1
                                                                        : ZVBTestProduct::kParameters;
    for (int32_t id = 0; id < count; ++id)
    {
        const Row& row = kRows[id];
        // A row with a block parameter is tied to that input of the graph's block; the others are
        // plain values that no block receives.
        if (row.blockParameter != nullptr)
            program->AddParameter(new ZVBVexilFloat(
                id, row.defaultValue, row.minimum, row.maximum, row.name, row.unit, "%.1f", "%.1f", 0,
                row.flags, ZVBTestProduct::kBlock, row.blockParameter, "lin", 1.0f, 1.0f));
        else
            program->AddParameter(new ZVBStdParameter<float>(id, row.defaultValue, row.minimum, row.maximum,
                                                             row.name, row.unit, "%.1f", "%.1f", 0,
                                                             row.flags));
    }
}

} // namespace ZVBLibrary
