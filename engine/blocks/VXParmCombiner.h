// VXParmCombiner_0in_0out: moves control values between data-parameters, without audio.
//
// Input k is the data-parameter "InputParm<k>", output k the transmitter-parameter
// "OutputParm<k>" (k from 1, up to 256). With "CombinerRatio" N > 1 it gathers the scalars of
// inputs 1..N into one N-element vector sent as "OutputParm1" whenever any of them changes (once
// all hold values); with a ratio 1/N it splits the vector of "InputParm1" into the scalars of
// outputs 1..N. The ratio is set once, before any input; it removes the inputs and outputs it
// does not use.
//
// Threads: constructor and handlers on the controlling thread, or on the audio thread between two
// chunks. A send copies the value into storage each receiver kept from its earlier values.
#pragma once

#include "engine/AlgoBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VXParmCombiner_0in_0out : public AlgoBase
{
public:
    static constexpr const char* kVersion = "ParmCombiner, version 2008-03-04.";
    static constexpr int32_t kMaxPorts = 256;
    static constexpr const char* kRatioNotSet = "CombinerRatio must first be set.";
    static constexpr const char* kSetRatioFirst = "CombinerRatio must be set first.";
    static constexpr const char* kRatioFixed = "CombinerRatio must not change value once set.";
    static constexpr const char* kBadRatio = "CombinerRatio must lie in [1/256, 1) or (1, 256].";
    static constexpr const char* kShortVector =
        "The input vector holds fewer elements than the combiner splits into.";
    static constexpr const char* kAllocationFailed = "ParmCombiner: Memory allocation failed!";

    VXParmCombiner_0in_0out();
    ~VXParmCombiner_0in_0out() override;

    const char* NotReadyReason() override;

    void SetCombinerRatio(DataParmEntry* entry, VXData* value);
    void OnInputParm(DataParmEntry* entry, VXData* value);

    bool IsSplitting() const noexcept { return m_bSplitting; }
    int32_t GetCount() const noexcept { return m_nCount; }
    double GetRatio() const noexcept { return m_dRatio; }

private:
    bool m_bSplitting = false;
    int32_t m_nCount = 0;
    double m_dRatio = 0.0;
    // The port names, "InputParm<k>" and "OutputParm<k>", are one table for every combiner.
    static const std::string& InputName(int32_t index);
    static const std::string& OutputName(int32_t index);

    // The value bindings of the registered inputs: all 256 until the ratio is set, then only
    // those it keeps.
    std::unique_ptr<VXData*[]> m_pInputs;
    std::unique_ptr<VXData> m_pOutput;
    // The outputs the ratio keeps, each looked up once.
    std::vector<TransmitterParms::Port> m_Outputs;
};
