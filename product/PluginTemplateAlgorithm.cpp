#include "product/PluginTemplateAlgorithm.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "product/CreateParameters.h"
#include "product/SampleRateChoice.h"
#include "product/WetDryLaw.h"

namespace ZVBLibrary
{

PluginTemplateAlgorithm::PluginTemplateAlgorithm(ZVBAudioEffectX* owner, float sampleRate, int32_t inputs,
                                                 int32_t outputs)
    : ZVBVexilAlgorithm(owner, sampleRate, inputs, outputs)
{
}

CommonResult PluginTemplateAlgorithm::Open()
{
    const CommonResult result = ZVBVexilAlgorithm::Open();
    if (CommonFailed(result))
        return result;
    SetParameterUpdateStrategy(1);
    SetGainStageActive(1);
    // An object made at another rate than 44.1 kHz (rebuilt after a host's freeze) opens on
    // the graph and mode of that rate, whether or not the next start sets the rate again.
    const SampleRateChoice* choice = ChooseSampleRate(GetSampleRate());
    if (choice != nullptr)
        SetAlgorithm(choice->graph, choice->mode);
    else
        SelectAlgorithm(0, 0);
    return kCommonOK;
}

CommonResult PluginTemplateAlgorithm::SetChannels(int32_t inputs, int32_t outputs)
{
    const CommonResult result = ZVBVexilAlgorithm::SetChannels(inputs, outputs);
    if (CommonFailed(result))
        CommonThrow(result);
    return result;
}

bool PluginTemplateAlgorithm::SwitchTo(const char* graph, const char* mode)
{
    // The loaded graph's name decides the family, not the stored rate: after a refused graph
    // the name is "none" and the whole switch is made again; after a refused mode the graph
    // stands and the mode is set again.
    if (GetAlgorithmName() == graph)
        SetMode(mode);
    else
        SetAlgorithm(graph, mode);
    return GetAlgorithmName() == graph && !IsLocked();
}

int32_t PluginTemplateAlgorithm::SetSampleRate(float rate)
{
    bool running = false;
    if (const SampleRateChoice* choice = ChooseSampleRate(static_cast<double>(rate)))
        running = SwitchTo(choice->graph, choice->mode) && ZVBVexilAlgorithm::SetSampleRate(rate) != 0;
    if (ZVBAudioEffectX* owner = GetOwner())
        owner->SetFlag(kZVBFlagHalted, !running);
    return 1;
}

int32_t PluginTemplateAlgorithm::ParameterChanged(int32_t parameterID, ZVBVstPreset* program, int32_t extra)
{
    if (program == nullptr)
        return 0;
    if (parameterID != -1)
        return SendOne(parameterID, *program);
    if (ZVBParameterBase* type = program->GetParameter(kParamReverbType))
    {
        // A new type recomputes every coefficient; sending 1.0 first makes the type's own
        // value a change even when the block holds it already.
        SendParameterValue(type, 1.0);
        UpdateParameter(type);
    }
    int32_t result = 1;
    for (int32_t id = kParamDecayTime; id <= kParamKillDry; ++id)
        result = SendOne(id, *program);
    return result;
}

int32_t PluginTemplateAlgorithm::SendOne(int32_t parameterID, ZVBVstPreset& program)
{
    ZVBParameterBase* parameter = program.GetParameter(parameterID);
    if (parameter == nullptr)
        return 0;
    if (parameterID == kParamWetDryMix || parameterID == kParamKillDry)
    {
        ApplyWetDry(program);
        return 1;
    }
    return UpdateParameter(parameter);
}

void PluginTemplateAlgorithm::ApplyWetDry(ZVBVstPreset& program)
{
    ZVBParameterBase* mix = program.GetParameter(kParamWetDryMix);
    ZVBParameterBase* kill = program.GetParameter(kParamKillDry);
    if (mix == nullptr || kill == nullptr)
        return;
    const WetDryLevels levels = ApplyWetDryLaw(mix->GetNormalizedValue(), kill->GetNormalizedValue());
    const struct
    {
        int32_t id;
        float normalized;
    } sends[] = {{kParamEarlyLevel, levels.wet}, {kParamWetLevel, levels.wet}, {kParamDryLevel, levels.dry}};
    for (const auto& send : sends)
    {
        if (ZVBParameterBase* level = program.GetParameter(send.id))
        {
            level->SetNormalized(send.normalized);
            UpdateParameter(level);
        }
    }
}

} // namespace ZVBLibrary
