/*
 * Connects the plug-in's audio and parameter calls to a block-graph manager that the object owns,
 * turning exceptions from the engine into result values or passed-through audio. Graph and mode
 * changes run under m_lock, while the gate m_locked tells the audio and parameter paths whether
 * the manager may be used. Such a change closes the gate, stops an active stream, calls the
 * manager, restarts the stream and opens the gate, after which the owner refreshes its parameters.
 * Values go out through SendParameterValue and come back through GetParameterFloat, both addressed
 * by the block names held in a ZVBVexilFloat.
 */
#include "ZVBLibrary/ZVBVexilAlgorithm.h"

#include <cmath>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBResultCodes.h"
#include "ZVBLibrary/ZVBVexilFloat.h"
#include "engine/VXAlgorithmManager.h"
#include "engine/VXData.h"

namespace ZVBLibrary
{
namespace
{

constexpr char kNoAlgorithm[] = "none";
constexpr uint32_t kLockSpinCount = 4000;

} // namespace

ZVBVexilAlgorithm::ZVBVexilAlgorithm(ZVBAudioEffectX* owner, float sampleRate, int32_t inputs,
                                     int32_t outputs)
    : ZVBPluginAlgorithm(owner, sampleRate, inputs, outputs), m_lock(true, kLockSpinCount),
      m_algorithmName(kNoAlgorithm)
{
    m_manager = VXAlgorithmManager::Create();
    if (m_manager == nullptr)
        CommonThrow(kZVBErrMissing);
}

ZVBVexilAlgorithm::~ZVBVexilAlgorithm()
{
    VXAlgorithmManager::Destroy(m_manager);
    m_manager = nullptr;
}

// The callable's own result is dropped, so callers that need a value let the lambda write to a
// captured local, preset to the failure answer.
template <typename Call> bool ZVBVexilAlgorithm::Guarded(Call call)
{
    try
    {
        call();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

int32_t ZVBVexilAlgorithm::SetSampleRate(float rate)
{
    // The finite test is needed for NaN, which would slip past rate <= 0 because every ordered
    // comparison with NaN is false.
    if (m_manager == nullptr || !std::isfinite(rate) || rate <= 0.0f)
        return 0;
    // The engine goes first so that a refusal leaves m_sampleRate as it was; SetAlgorithm hands
    // that stored rate to the next graph.
    if (!Guarded([&] { m_manager->SetSampleRate(static_cast<double>(rate)); }))
        return 0;
    return ZVBPluginAlgorithm::SetSampleRate(rate);
}

void ZVBVexilAlgorithm::Resume()
{
    if (m_manager == nullptr)
    {
        ZVBPluginAlgorithm::Suspend();
        return;
    }
    // While locked, only the base class is resumed: the stream is left alone here, and Unlock
    // starts it once it finds the object active.
    if (!IsLocked() && !Guarded([&] { m_manager->StartStreaming(); }))
    {
        ZVBPluginAlgorithm::Suspend();
        return;
    }
    ZVBPluginAlgorithm::Resume();
}

void ZVBVexilAlgorithm::Suspend()
{
    // While locked there is no stream to stop, since Lock has already stopped an active one; the
    // base call still runs, so that Unlock sees the new state.
    if (m_manager != nullptr && !IsLocked())
        Guarded([&] { m_manager->StopStreaming(); });
    ZVBPluginAlgorithm::Suspend();
}

void ZVBVexilAlgorithm::ProcessAudio(float** inputs, float** outputs, int32_t frames)
{
    // Declared at function scope, so the pass lasts until return and Lock waits for the whole
    // block, including the copying at the end.
    ZVBGatePass pass(m_locked);
    const int32_t ins = GetNumInputs();
    const int32_t outs = GetNumOutputs();
    if (pass && m_manager != nullptr)
    {
        // Written out instead of using Guarded because the branches return from ProcessAudio
        // itself; inside a lambda, return would only leave the lambda. After a throw, control
        // drops to the pass-through below.
        try
        {
            if (ins == 2 && outs == 2)
            {
                m_manager->Process(inputs, outputs, frames);
                return;
            }
            if (ins == 1 && (outs == 1 || outs == 2))
            {
                // The single input feeds both graph inputs; a single output takes both graph
                // outputs, the right one last.
                float* graphInputs[2] = {inputs[0], inputs[0]};
                float* graphOutputs[2] = {outputs[0], outs == 2 ? outputs[1] : outputs[0]};
                m_manager->Process(graphInputs, graphOutputs, frames);
                return;
            }
        }
        catch (...)
        {
        }
    }
    // Locked, or a channel layout the graph does not take: every output still gets a signal.
    ZVBPassThroughChannels(inputs, ins, outputs, outs, frames, true);
}

float ZVBVexilAlgorithm::GetParameterFloat(int32_t parameterID)
{
    ZVBAudioEffectX* owner = GetOwner();
    ZVBVstPreset* program = owner != nullptr ? owner->GetCurrentProgram() : nullptr;
    // A dynamic_cast of null gives null, so a missing owner, a missing program, an unknown ID and
    // another kind of parameter all end in the one test that follows.
    const auto* parameter =
        dynamic_cast<const ZVBVexilFloat*>(program != nullptr ? program->GetParameter(parameterID) : nullptr);
    if (parameter == nullptr || m_manager == nullptr)
        return -1.0f;
    float value = -1.0f;
    const bool read = Guarded(
        [&]
        {
            const VXData* data =
                m_manager->GetParameter(parameter->GetBlockName(), parameter->GetBlockParameterName());
            if (data != nullptr)
                value = static_cast<float>(data->GetRealAt(0));
        });
    return read ? value : -1.0f;
}

int32_t ZVBVexilAlgorithm::GetParameterInt(int32_t parameterID)
{
    const float value = GetParameterFloat(parameterID);
    // 2147483648 is 2^31, the first positive float outside int32_t, and casting such a value would
    // be undefined. Within the limit the cast cuts toward zero: 3.9 gives 3 and -2.7 gives -2.
    if (value == -1.0f || !std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
        return -1;
    return static_cast<int32_t>(value);
}

bool ZVBVexilAlgorithm::SendParameterValue(ZVBParameterBase* parameter, double value)
{
    const auto* vexil = dynamic_cast<const ZVBVexilFloat*>(parameter);
    if (vexil == nullptr || m_manager == nullptr || IsLocked())
        return false;
    // Hosts automate from their audio thread: the manager's real-valued send queues into its
    // preallocated ring without allocating, locking or throwing (block and parameter names
    // fit the strings' inline storage).
    bool sent = false;
    Guarded(
        [&]
        {
            // A null answer from the manager means success. If the call throws, the assignment
            // never happens and sent keeps its false.
            sent = m_manager->SetParameterReal(vexil->GetBlockName(), vexil->GetBlockParameterName(),
                                               value) == nullptr;
        });
    return sent;
}

void ZVBVexilAlgorithm::SetParameterUpdateStrategy(int32_t strategy)
{
    // Stored even without a manager or when the engine throws, so the getter answers the last
    // strategy asked for.
    m_strategy = strategy;
    if (m_manager != nullptr)
        Guarded([&] { m_manager->SetParameterUpdateStrategy(strategy); });
}

void ZVBVexilAlgorithm::GetAlgorithmNames(std::vector<std::string>& names)
{
    if (m_manager != nullptr)
        Guarded([&] { m_manager->GetAlgorithmNames(names); });
}

void ZVBVexilAlgorithm::GetModeNames(std::vector<std::string>& names)
{
    if (m_manager != nullptr)
        Guarded([&] { m_manager->GetModeNames(names); });
}

CommonResult ZVBVexilAlgorithm::SetAlgorithm(const char* algorithmName, const char* modeName)
{
    if (m_manager == nullptr || algorithmName == nullptr || modeName == nullptr)
        return kZVBErrMissing;
    // Only the graph name is compared: with the same graph, a different modeName is ignored, and
    // SetMode is the way to change it. After a failed change the stored name is "none", so trying
    // the same graph again is not cut short here.
    if (m_algorithmName == algorithmName)
        return kCommonOK;
    Lock();
    const bool changed = Guarded(
        [&]
        {
            m_manager->SetAlgorithm(algorithmName);
            m_manager->SetMode(modeName);
            m_manager->SetSampleRate(static_cast<double>(m_sampleRate));
            // Last inside the guarded call, so the name changes only after graph, mode and rate
            // have all been accepted.
            m_algorithmName = algorithmName;
        });
    if (!changed)
    {
        // Stay locked: the audio thread passes input through until a change succeeds.
        m_algorithmName = kNoAlgorithm;
        // Releases the mutex but not the gate. The next Lock therefore finds the bridge already
        // locked and does not stop the stream again, and the Unlock of a successful change
        // restarts it.
        m_lock.Unlock();
        return kZVBErrFailed;
    }
    Unlock();
    return kCommonOK;
}

CommonResult ZVBVexilAlgorithm::SelectAlgorithm(int32_t algorithmIndex, int32_t modeIndex)
{
    if (m_manager == nullptr)
        return kZVBErrMissing;
    std::vector<std::string> algorithms;
    std::vector<std::string> modes;
    GetAlgorithmNames(algorithms);
    GetModeNames(modes);
    // The lists start empty, so without any names from the manager every index is refused. The
    // sign is tested before the cast, which would turn -1 into a huge size_t.
    if (algorithmIndex < 0 || static_cast<size_t>(algorithmIndex) >= algorithms.size() || modeIndex < 0 ||
        static_cast<size_t>(modeIndex) >= modes.size())
        return kCommonErrOutOfRange;
    return SetAlgorithm(algorithms[static_cast<size_t>(algorithmIndex)].c_str(),
                        modes[static_cast<size_t>(modeIndex)].c_str());
}

CommonResult ZVBVexilAlgorithm::SetMode(const char* modeName)
{
    if (m_manager == nullptr || modeName == nullptr)
        return kZVBErrMissing;
    // There is no shortcut for the current mode: asking for it again still goes through the full
    // Lock and Unlock, with the parameter refresh.
    Lock();
    if (!Guarded([&] { m_manager->SetMode(modeName); }))
    {
        m_lock.Unlock();
        return kZVBErrFailed;
    }
    Unlock();
    return kCommonOK;
}

CommonResult ZVBVexilAlgorithm::SelectMode(int32_t modeIndex)
{
    if (m_manager == nullptr)
        return kZVBErrMissing;
    std::vector<std::string> modes;
    GetModeNames(modes);
    if (modeIndex < 0 || static_cast<size_t>(modeIndex) >= modes.size())
        return kCommonErrOutOfRange;
    return SetMode(modes[static_cast<size_t>(modeIndex)].c_str());
}

int32_t ZVBVexilAlgorithm::UpdateParameter(ZVBParameterBase* parameter)
{
    // A null parameter fails this cast as well, so GetValue below is called on a real object.
    if (dynamic_cast<const ZVBVexilFloat*>(parameter) == nullptr)
        return 0;
    return SendParameterValue(parameter, static_cast<double>(parameter->GetValue())) ? 1 : 0;
}

void ZVBVexilAlgorithm::Lock()
{
    // Returns with m_lock still held; the same caller must release it, through Unlock or directly
    // on a failure path.
    m_lock.Lock();
    // Read before the gate closes, because afterwards the answer would always be true and the
    // stream would never be stopped.
    const bool wasLocked = IsLocked();
    // Marked first, then the block in flight is waited for: only then may the stream stop and
    // the graph go.
    m_locked.Close();
    if (!wasLocked && IsActive() && m_manager != nullptr)
        Guarded([&] { m_manager->StopStreaming(); });
}

void ZVBVexilAlgorithm::Unlock()
{
    const bool wasLocked = IsLocked();
    // The stream starts before the gate opens, so the first block let through does not reach a
    // stopped manager. The gate must in turn be open before the refresh below, since
    // SendParameterValue refuses while locked.
    if (wasLocked && IsActive() && m_manager != nullptr)
        Guarded([&] { m_manager->StartStreaming(); });
    m_locked.Open();
    m_lock.Unlock();
    // Sends held while locked go out now, to the graph as it is.
    if (wasLocked && GetOwner() != nullptr)
        GetOwner()->RefreshAllParameters();
}

} // namespace ZVBLibrary
