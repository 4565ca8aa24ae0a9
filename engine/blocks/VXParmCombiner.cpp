/*
 * Forwards control values in one of two directions, fixed once by SetCombinerRatio. Until then all
 * 256 inputs and outputs are registered and m_nCount is 0, which makes NotReadyReason report the
 * missing ratio and OnInputParm refuse values. Setting the ratio drops the ports it does not need
 * and builds the output buffer. From then on each accepted input value runs OnInputParm, which
 * fills that buffer and transmits it.
 */
#include "engine/blocks/VXParmCombiner.h"

#include "engine/blocks/BlockTexts.h"

#include <array>
#include <cmath>
#include <new>
#include <vector>

using namespace vx::blocks;

namespace
{
// The texts the registries give for the same refusals.
constexpr const char* kInputHasValue =
    "A data-parameter may not be unregistered, after it has been given a value.";
constexpr const char* kOutputConnected =
    "A transmit-parameter may not be unregistered, while connections exist.";

using PortNames = std::array<std::string, VXParmCombiner_0in_0out::kMaxPorts>;

PortNames MakePortNames(const char* stem)
{
    PortNames names;
    for (int32_t k = 0; k < VXParmCombiner_0in_0out::kMaxPorts; ++k)
        names[static_cast<size_t>(k)] = stem + std::to_string(k + 1);
    return names;
}
} // namespace

// The index counts from 0 and the name from 1: index 0 gives "InputParm1". It is not range-checked
// and must stay below kMaxPorts. The table is built on the first call and lives until the program
// ends, so the reference stays valid.
const std::string& VXParmCombiner_0in_0out::InputName(int32_t index)
{
    static const PortNames names = MakePortNames("InputParm");
    return names[static_cast<size_t>(index)];
}

const std::string& VXParmCombiner_0in_0out::OutputName(int32_t index)
{
    static const PortNames names = MakePortNames("OutputParm");
    return names[static_cast<size_t>(index)];
}

VXParmCombiner_0in_0out::VXParmCombiner_0in_0out()
    : AlgoBase(0, 0, 0, 0, kVersion), m_pInputs(new VXData*[kMaxPorts]())
{
    RegisterDataParm("CombinerRatio", VX_HANDLER(VXParmCombiner_0in_0out, SetCombinerRatio));
    SetParmPropertyReal("CombinerRatio", "UpdateOrder", 1.0);
    for (int32_t k = 0; k < kMaxPorts; ++k)
        RegisterTransmitterParm(OutputName(k));
    for (int32_t k = 0; k < kMaxPorts; ++k)
    {
        // The registry keeps the address of this slot, so the table may not be freed while the
        // binding lasts. A null slot means the input has no value yet.
        RegisterDataParmBound(InputName(k), &m_pInputs[k], VX_HANDLER(VXParmCombiner_0in_0out, OnInputParm));
        SetParmPropertyReal(InputName(k), "UpdateOrder", 5000.0);
    }
}

VXParmCombiner_0in_0out::~VXParmCombiner_0in_0out() = default;

const char* VXParmCombiner_0in_0out::NotReadyReason()
{
    return m_nCount == 0 ? kRatioNotSet : nullptr;
}

void VXParmCombiner_0in_0out::SetCombinerRatio(DataParmEntry*, VXData* value)
{
    if (!IsReal(*value))
        throw kDataTypeMismatch;
    const double r = value->GetRealValue();
    if (m_nCount != 0)
    {
        // Setting the same ratio again is accepted and changes nothing.
        if (r == m_dRatio)
            return;
        throw kRatioFixed;
    }
    bool splitting;
    int32_t n;
    // A gathering ratio is cut to a whole number, so 2.5 gathers 2 inputs. Exactly 1.0 and NaN
    // fail both range tests and are refused. Either branch gives n of at least 1, which keeps 0
    // free as the mark for "no ratio yet".
    if (r > 1.0 && r <= kMaxPorts)
    {
        splitting = false;
        n = static_cast<int32_t>(r);
    }
    else if (r >= 1.0 / kMaxPorts && r < 1.0)
    {
        splitting = true;
        // Adding 0.5 rounds to the nearest count, so a quotient just below a whole number is not
        // cut down: 0.25 gives floor(4.5) = 4, and 0.3 gives floor(3.83) = 3.
        n = static_cast<int32_t>(std::floor(1.0 / r + 0.5));
    }
    else
        throw kBadRatio;

    // Everything is checked and made before anything changes, so a refused ratio leaves the
    // combiner as it was, unconfigured and usable.
    const int32_t firstDroppedInput = splitting ? 1 : n;
    // Ratio 4 keeps InputParm1 to InputParm4 and OutputParm1; ratio 0.25 keeps InputParm1 and
    // OutputParm1 to OutputParm4.
    const int32_t firstDroppedOutput = splitting ? n : 1;
    for (int32_t k = firstDroppedInput; k < kMaxPorts; ++k)
        if (m_pInputs[k] != nullptr)
            throw kInputHasValue;
    for (int32_t k = firstDroppedOutput; k < kMaxPorts; ++k)
    {
        const auto* connections = GetTransmitterParms().GetConnections(OutputName(k));
        if (connections != nullptr && !connections->empty())
            throw kOutputConnected;
    }
    std::unique_ptr<VXData> output;
    std::unique_ptr<VXData*[]> keptInputs;
    std::vector<TransmitterParms::Port> outputs;
    try
    {
        outputs.reserve(static_cast<size_t>(firstDroppedOutput));
        for (int32_t k = 0; k < firstDroppedOutput; ++k)
            outputs.emplace_back(OutputName(k));
        // Gathering needs one vector of n elements; splitting reuses a single element for every
        // send.
        output = std::make_unique<VXData>(std::vector<uint32_t>{static_cast<uint32_t>(splitting ? 1 : n)},
                                          VXData::REAL);
        keptInputs.reset(new VXData*[static_cast<size_t>(firstDroppedInput)]());
    }
    catch (const std::bad_alloc&)
    {
        throw kAllocationFailed;
    }

    for (int32_t k = firstDroppedInput; k < kMaxPorts; ++k)
        UnregisterDataParm(InputName(k));
    // The inputs that stay are bound to a table of their own size from now on.
    for (int32_t k = 0; k < firstDroppedInput; ++k)
        GetDataParms().MoveValueBinding(InputName(k), &keptInputs[static_cast<size_t>(k)]);
    // This frees the 256-slot table, so it must follow the loops above, which unregister or move
    // every binding into it.
    m_pInputs = std::move(keptInputs);
    for (int32_t k = firstDroppedOutput; k < kMaxPorts; ++k)
        UnregisterTransmitterParm(OutputName(k));
    m_pOutput = std::move(output);
    m_Outputs = std::move(outputs);
    m_bSplitting = splitting;
    m_nCount = n;
    m_dRatio = r;
}

void VXParmCombiner_0in_0out::OnInputParm(DataParmEntry*, VXData* value)
{
    if (m_nCount == 0)
        throw kSetRatioFirst;
    if (!IsReal(*value))
        throw kDataTypeMismatch;
    double* out = m_pOutput->GetRealArray();
    if (!m_bSplitting)
    {
        // An early return can leave the buffer partly filled; the next run starts again at element
        // 0 and rewrites everything before it sends. With inputs 1, 2 and 5, changing the second
        // to 7 sends {1, 7, 5}.
        for (int32_t k = 0; k < m_nCount; ++k)
        {
            // Sent once every input holds a usable value; an input whose value still waits for
            // its own run (where it is checked) holds the send back.
            if (m_pInputs[k] == nullptr || !IsReal(*m_pInputs[k]))
                return;
            out[k] = m_pInputs[k]->GetRealValue();
        }
        TransmitParm(m_Outputs[0], *m_pOutput);
        return;
    }
    // Splitting reads N elements of input 1.
    if (value->GetElementCount() < static_cast<uint32_t>(m_nCount))
        throw kShortVector;
    // Elements beyond m_nCount are ignored: with ratio 0.5, {3, 4, 9} sends 3 and then 4.
    for (int32_t k = 0; k < m_nCount; ++k)
    {
        out[0] = value->GetRealAt(static_cast<uint32_t>(k));
        TransmitParm(m_Outputs[static_cast<size_t>(k)], *m_pOutput);
    }
}
