/*
 * Glues the coefficient module to the engine's data-parameters. A table ties each user input to
 * its handler; the constructor registers inputs and outputs from it and from the output name list,
 * then starts the module. From then on an input change goes through OnInput into m_Module, and
 * SendCoefficients hands the module's image to SendImageOutputs, which calls back into Transmit
 * per output. Everything shares m_Module, whose flags mark what is still to be sent.
 */
#include "reverb/coefficients/VXOrm3CoefficientComputing_0in_0out.h"

#include <array>
#include <limits>
#include <memory>
#include <string>

namespace
{

using Block = VXOrm3CoefficientComputing_0in_0out;

// Row order matters: the constructor binds row i to m_pInputs[i], while each handler passes its
// own parameter index to OnInput.
struct InputSpec
{
    const char* name;
    double minimum;
    double maximum;
    double defaultValue; // descriptive only; the module starts from its own defaults
    const char* unit;    // empty: no "Unit" property
    void (Block::*handler)(DataParmEntry*, VXData*);
    const char* handlerKey;
};

// Builds a row from one identifier, so name, handler and key cannot drift apart: decay gives
// "decay", &Block::Set_decay and "Set_decay". An input therefore needs a Set_ method of exactly
// that name.
#define VX_COEF_INPUT(name, min, max, def, unit)                                                             \
    {                                                                                                        \
#name, min, max, def, unit, &Block::Set_##name, "Set_" #name                                         \
    }

// The 17 inputs in module parameter order.
const InputSpec kInputs[Orm3Module::kParamCount] = {
    VX_COEF_INPUT(inLevel, -240, 0, 0, "dB"),    VX_COEF_INPUT(byPass, 0, 1, 0, ""),
    VX_COEF_INPUT(killWet, 0, 1, 0, ""),         VX_COEF_INPUT(killDry, 0, 1, 1, ""),
    VX_COEF_INPUT(outLevel, -240, 120, 0, "dB"), VX_COEF_INPUT(decay, 1, 290, 1, "ms"),
    VX_COEF_INPUT(preDelay, 0, 100, 0, "ms"),    VX_COEF_INPUT(diffuse, -50, 50, 0, ""),
    VX_COEF_INPUT(loColor, -50, 50, 0, ""),      VX_COEF_INPUT(hiColor, -50, 50, 0, ""),
    VX_COEF_INPUT(hiFactor, -25, 25, 0, ""),     VX_COEF_INPUT(modRate, -25, 25, 0, ""),
    VX_COEF_INPUT(modDepth, -25, 25, 0, ""),     VX_COEF_INPUT(early, -49, 0, 0, "dB"),
    VX_COEF_INPUT(reverb, -49, 0, 0, "dB"),      VX_COEF_INPUT(dry, -49, 0, 0, "dB"),
    VX_COEF_INPUT(revType, 0, 13, 0, "Type"),
};

#undef VX_COEF_INPUT

DataParmHandler<Block> HandlerOf(const InputSpec& fileSpec)
{
    return DataParmHandler<Block>(fileSpec.handler, fileSpec.handlerKey);
}

// The output names as engine keys, made once so that sending allocates no name.
const std::array<std::string, Orm3Module::kCoefficientOutputCount>& OutputNames()
{
    static const std::array<std::string, Orm3Module::kCoefficientOutputCount> names = []
    {
        std::array<std::string, Orm3Module::kCoefficientOutputCount> n;
        for (int i = 0; i < Orm3Module::kCoefficientOutputCount; ++i)
            n[i] = Orm3Module::kCoefficientOutputNames[i];
        return n;
    }();
    return names;
}

} // namespace

VXOrm3CoefficientComputing_0in_0out::VXOrm3CoefficientComputing_0in_0out()
    : AlgoBase(0, 0, 0, 0, "Orm3CoefficientComputing, version 2007-12-17.")
{
    for (int i = 0; i < Orm3Module::kParamCount; ++i)
        RegisterDataParmArray<Block>(kInputs[i].name, &m_pInputs[i], HandlerOf(kInputs[i]));
    for (const InputSpec& fileSpec : kInputs)
        AddHandlerDependency(HandlerOf(fileSpec), VX_HANDLER(Block, SampleRateChanged));
    for (const InputSpec& fileSpec : kInputs)
        SetDataParmProperties(fileSpec.name, fileSpec.minimum, fileSpec.maximum, fileSpec.defaultValue, "lin",
                              fileSpec.unit);
    m_Outputs.reserve(OutputNames().size());
    // Registration and m_Outputs follow the name list's order, because Transmit uses the output
    // index directly as the position in m_Outputs.
    for (const std::string& name : OutputNames())
    {
        RegisterTransmitterParm(name);
        m_Outputs.emplace_back(name);
    }

    // Nothing is sent here: the words computed now stay flagged until the first sample rate.
    m_Module = Orm3Module::Orm3ModuleState{};
    // A provisional rate, so the module has valid state for inputs that arrive early;
    // SampleRateChanged replaces it with the block's own.
    Orm3Module::Start(44100.0, m_Module);
}

void VXOrm3CoefficientComputing_0in_0out::SampleRateChanged(DataParmEntry* entry, VXData* value)
{
    Orm3Module::ChangeSampleRate(GetSampleRate(), m_Module);
    // Forced, so that outputs go out even where the recomputation flagged no word.
    SendCoefficients(true);
}

void VXOrm3CoefficientComputing_0in_0out::OnInput(int index, VXData* value)
{
    // The data-parameter layer has checked type and range; an empty value carries nothing to read.
    if (value == nullptr || value->GetType() != VXData::REAL || value->GetElementCount() == 0)
        return;
    Orm3Module::SetParameter(m_Module, index, value->GetRealAt(0));
    SendCoefficients(false);
}

void VXOrm3CoefficientComputing_0in_0out::SendCoefficients(bool force)
{
    const double fs = GetSampleRate();
    // Written as a negation so that NaN is turned away along with zero and negative rates.
    // Returning here leaves the flags set, so input changes made before the first rate are not
    // lost.
    if (!(fs > 0.0))
        return;
    Orm3Module::SendImageOutputs(m_Module.image, fs, force, &Transmit, this);
}

void VXOrm3CoefficientComputing_0in_0out::Transmit(void* block, int index, const char* name, double value)
{
    Block& self = *static_cast<Block*>(block);
    self.TransmitParmReal(self.m_Outputs[static_cast<std::size_t>(index)], value);
}

void VXOrm3CoefficientComputing_0in_0out::LargestOutputsOverTypes(
    std::array<double, Orm3Module::kCoefficientOutputCount>& largest) const
{
    // Starting from zero would hide outputs that are negative for every type: with -5 and -3 the
    // result must be -3, not 0.
    largest.fill(-std::numeric_limits<double>::infinity());
    const double fs = GetSampleRate();
    if (!(fs > 0.0))
        return;
    // Captures nothing, so it can be passed as a plain callback like Transmit; the result array
    // travels through the context pointer instead.
    auto keepLargest = [](void* context, int index, const char*, double value)
    {
        double& kept =
            (*static_cast<std::array<double, Orm3Module::kCoefficientOutputCount>*>(context))[index];
        if (value > kept)
            kept = value;
    };
    // A copy of the module per type: the block's own state stays as it is.
    auto probe = std::make_unique<Orm3Module::Orm3ModuleState>();
    for (int type = 0; type < Orm3Module::kTypeCount; ++type)
    {
        *probe = m_Module;
        Orm3Module::SetParameter(*probe, Orm3Module::kRevType, type);
        // Forced, because every type must contribute all its outputs, not just those whose words
        // changed. Flags are cleared on the probe, so sends pending in m_Module stay pending.
        Orm3Module::SendImageOutputs(probe->image, fs, true, keepLargest, &largest);
    }
}
