#pragma once
// The DSP bridge: a processing object that drives the block-graph engine through one
// algorithm manager. It selects a graph ("algorithm") and a parameter set ("mode") by name,
// forwards sample rate, start and stop, hands the audio buffers to the manager and sends
// parameter values as VXData to a named block and data-parameter of the running graph.
// Nothing the engine throws leaves the bridge.
//
// Graph and mode changes are bracketed by Lock and Unlock. Lock first marks the bridge
// locked, then waits for a process call in flight and only then stops the stream, so that no
// block runs inside the manager while a graph is dropped; while locked the audio thread
// copies input to output, parameter sends are held, and Unlock sends every parameter again.
// A failed change leaves the bridge locked (audio passes through) until a later change
// succeeds, and answers the failure.
//
// Threads: graph and mode changes, sample rate, start and stop on the host's main thread;
// ProcessAudio on the audio thread, which never takes the lock. Parameter sends come from any
// thread; with strategy 1 the manager queues them while streaming.

#include <cstdint>
#include <string>
#include <vector>

#include "ZVBLibrary/ZVBPluginAlgorithm.h"
#include "ZVBLibrary/ZVBProcessGate.h"
#include "common/CommonLock.h"

class VXAlgorithmInterface;

namespace ZVBLibrary
{

class ZVBVexilAlgorithm : public ZVBPluginAlgorithm
{
public:
    // Throws 0x80000003 (as CommonResult) when the manager cannot be made.
    ZVBVexilAlgorithm(ZVBAudioEffectX* owner, float sampleRate, int32_t inputs, int32_t outputs);
    ~ZVBVexilAlgorithm() override;

    // The manager's rate, then the stored one; 1, or 0 (rate unchanged) when the engine refused.
    int32_t SetSampleRate(float rate) override;
    void Resume() override;
    void Suspend() override;
    void ProcessAudio(float** inputs, float** outputs, int32_t frames) override;
    // Element 0 of the DSP value of the current program's parameter; -1 on any failure.
    float GetParameterFloat(int32_t parameterID) override;

    // As GetParameterFloat, truncated; -1 on any failure.
    virtual int32_t GetParameterInt(int32_t parameterID);
    // Sends value to the block and data-parameter of a ZVBVexilFloat; true when sent (not for
    // another kind of parameter, without a manager, while locked, or when the engine threw). Any
    // thread; a graph change waits for a send in flight.
    virtual bool SendParameterValue(ZVBParameterBase* parameter, double value);
    virtual void SetParameterUpdateStrategy(int32_t strategy);
    virtual void GetAlgorithmNames(std::vector<std::string>& names);
    // Lock, the graph, the mode, the stored rate, the name, Unlock. 0 also when the graph is
    // loaded already (nothing changes then); 0x80000001 when the engine refused (the name
    // becomes "none" and the bridge stays locked); 0x80000003 without a manager.
    virtual CommonResult SetAlgorithm(const char* algorithmName, const char* modeName);
    // SetAlgorithm with the names at these places of the manager's lists; 0x80000004 when an
    // index is outside its list.
    virtual CommonResult SelectAlgorithm(int32_t algorithmIndex, int32_t modeIndex);
    virtual void GetModeNames(std::vector<std::string>& names);
    // Lock, the manager's mode, Unlock; 0x80000001 when the engine refused (the bridge stays
    // locked), 0x80000003 without a manager.
    virtual CommonResult SetMode(const char* modeName);
    virtual CommonResult SelectMode(int32_t modeIndex);
    // Sends the plain value of a ZVBVexilFloat; 1 when sent, else 0.
    virtual int32_t UpdateParameter(ZVBParameterBase* parameter);
    virtual void Lock();
    virtual void Unlock();

    bool IsLocked() const { return m_locked.IsClosed(); }
    const std::string& GetAlgorithmName() const { return m_algorithmName; }
    int32_t GetParameterUpdateStrategy() const { return m_strategy; }
    VXAlgorithmInterface* GetManager() const { return m_manager; }

private:
    // Runs a manager call; false when it threw.
    template <typename Call> bool Guarded(Call call);

    VXAlgorithmInterface* m_manager = nullptr;
    CommonLockEx m_lock;
    int32_t m_strategy = 0;
    // Closed between Lock and Unlock: the locked state the audio thread reads, with the
    // process call in flight that Lock waits for.
    ZVBProcessGate m_locked;
    std::string m_algorithmName;
};

} // namespace ZVBLibrary
