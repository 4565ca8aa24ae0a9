// VXOrm3CoefficientComputing_0in_0out: the block at the head of the reverb graph's parameter flow. No
// audio inputs or outputs. It takes the 17 user-level reverb inputs as data-parameters, runs the
// coefficient module it holds by value whenever an input or the sample rate changes, and publishes the
// results as the 142 transmitter-parameters named in CoefficientOutputs.h.
//
// Threads: constructed on the controlling thread while the graph is built. The handlers run on the thread
// that applies a data-parameter change: the audio thread between two chunks while the graph streams
// (changes queued by the manager), the controlling thread otherwise. One block's handlers must not run
// concurrently; blocks of different graphs are independent (the module keeps its rate per block).
#pragma once

#include "engine/AlgoBase.h"

#include "reverb/coefficients/CoefficientOutputs.h"
#include "reverb/coefficients/Orm3Module.h"
#include <array>
#include <vector>

class VXOrm3CoefficientComputing_0in_0out : public AlgoBase
{
public:
    VXOrm3CoefficientComputing_0in_0out();
    ~VXOrm3CoefficientComputing_0in_0out() override = default;

    // Always ready.
    const char* NotReadyReason() override { return nullptr; }
    // Handler of "$SampleRate": recomputes every coefficient at the block's rate and sends all outputs.
    void SampleRateChanged(DataParmEntry* entry, VXData* value) override;

    // Input handlers: element 0 truncated toward zero becomes the module's parameter, then the outputs
    // whose words the module rewrote are sent.
    void Set_inLevel(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kInLevel, value); }
    void Set_byPass(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kBypass, value); }
    void Set_killWet(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kKillWet, value); }
    void Set_killDry(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kKillDry, value); }
    void Set_outLevel(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kOutLevel, value); }
    void Set_decay(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kDecay, value); }
    void Set_preDelay(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kPreDelay, value); }
    void Set_diffuse(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kDiffuse, value); }
    void Set_loColor(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kLoColor, value); }
    void Set_hiColor(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kHiColor, value); }
    void Set_hiFactor(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kHiFactor, value); }
    void Set_modRate(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kModRate, value); }
    void Set_modDepth(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kModDepth, value); }
    void Set_early(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kEarly, value); }
    void Set_reverb(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kReverb, value); }
    void Set_dry(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kDry, value); }
    void Set_revType(DataParmEntry* entry, VXData* value) { OnInput(Orm3Module::kRevType, value); }

    // Transmits the outputs whose trigger words are flagged (all 142 when force is set) and clears the
    // flags. Does nothing before the block has a sample rate.
    void SendCoefficients(bool force);

    // The largest value of every output over the 14 reverb types, the other inputs as they are
    // now, at the block's sample rate (index as in kCoefficientOutputNames): the lengths the delay
    // lines the outputs feed must hold for a type change to need no new storage. Controlling thread;
    // changes nothing. -infinity everywhere before the block has a sample rate.
    void LargestOutputsOverTypes(std::array<double, Orm3Module::kCoefficientOutputCount>& largest) const;

    // The module state, for inspection.
    const Orm3Module::Orm3ModuleState& GetModuleState() const { return m_Module; }

private:
    void OnInput(int index, VXData* value);
    static void Transmit(void* block, int index, const char* name, double value);

    double* m_pInputs[Orm3Module::kParamCount] = {};
    // The 142 outputs in registration order, each looked up once.
    std::vector<TransmitterParms::Port> m_Outputs;
    Orm3Module::Orm3ModuleState m_Module{};
};
