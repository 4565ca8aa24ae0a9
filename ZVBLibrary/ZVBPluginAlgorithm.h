#pragma once
// The processing base: the object the effect hands every audio block. It knows its owner
// effect, channel counts, block size and sample rate, applies optional per-channel input and
// output gains, keeps per-channel peaks for the editor's meters, and calls the derived
// class's own processing (ProcessAudio) between the input and the output stage.
//
// Threads: Process, ProcessAccumulating, ProcessIntoScratch and ClampEventOffsets run on the
// audio thread and allocate nothing; everything else on the host's main thread, while the
// effect does not process (the effect's gate sees to that), except ReadAndResetPeaks
// (editor idle) and the gain setters, which may run while processing: gains, flags and
// peaks are atomics, peaks are read by exchange with 0.

#include <atomic>
#include <cstdint>
#include <memory>

#include "ZVBLibrary/ZVBPreset.h"
#include "common/CommonResult.h"
#include "platform/vst/VstInterface.h"

namespace ZVBLibrary
{

class ZVBAudioEffectX;

// Moves input to output channel by channel for output channels 0 to outputCount - 1:
// output c takes input c while c is below the input count, later outputs the last input
// (a mono input feeds both outputs). From the first null input on (or without inputs)
// outputs count as silence: replacing writes zeros, accumulating leaves them. Replacing
// copies, accumulating adds; null outputs are skipped. A null array of outputs does nothing.
void ZVBPassThroughChannels(float* const* inputs, int32_t inputCount, float* const* outputs,
                            int32_t outputCount, int32_t frames, bool replacing) noexcept;

class ZVBPluginAlgorithm
{
public:
    // Most channels on either side; larger counts are refused (constructor: cut to it).
    static constexpr int32_t kMaxChannels = 32;

    ZVBPluginAlgorithm(ZVBAudioEffectX* owner, float sampleRate, int32_t inputs, int32_t outputs);
    ZVBPluginAlgorithm(const ZVBPluginAlgorithm&) = delete;
    ZVBPluginAlgorithm& operator=(const ZVBPluginAlgorithm&) = delete;
    // Frees what FreeBuffers would, when it was not called.
    virtual ~ZVBPluginAlgorithm();

    virtual void ResetPeaks(bool inputs, bool outputs);
    virtual void FreeBuffers();
    virtual void Hook() {}
    virtual int32_t QueryHook() { return 0; }
    // The MIDI output of the last block; null: this object sends none.
    virtual platform::vst::VstEvents* GetMidiOutEvents() { return nullptr; }
    virtual int32_t GetNumInputs() const { return m_inputCount; }
    virtual int32_t GetNumOutputs() const { return m_outputCount; }
    // Copies the peaks kept since the last call and sets them to 0: the first
    // min(n, channel count) values of each side; with the gain stage off the caller's n
    // values are zeros and the peaks stay. A null array skips its side.
    virtual void ReadAndResetPeaks(float* inputPeaks, int32_t inputCount, float* outputPeaks,
                                   int32_t outputCount);
    // Gain and peak arrays; 0, or 0x80160004 when they cannot be made.
    virtual CommonResult Open();
    virtual int32_t WasInputMetered() const { return m_metered.load(std::memory_order_relaxed); }
    virtual int32_t IsActive() const { return m_active.load(std::memory_order_acquire); }
    // Process into the scratch outputs, then adds them to outputs (in slices of the block size).
    virtual void ProcessAccumulating(float** inputs, float** outputs, int32_t frames);
    // Every event's offset into the block becomes at least 0 and at most block size - 1.
    virtual void ClampEventOffsets(platform::vst::VstEvents* events);
    // Input stage, ProcessAudio, output stage; frames at most the block size. With a null
    // output among the outputs every other output gets the input by the pass-through rule
    // and ProcessAudio does not run.
    virtual void Process(float** inputs, float** outputs, int32_t frames);
    // Stores n and makes the scratch outputs (n x output count, zeroed); 1, or 0 when they
    // cannot be made (then everything is freed and block size, gain flags and gain stage are
    // cleared). n below 1 is refused with 0 and changes nothing. An n above kMaxBlockFrames is
    // stored as kMaxBlockFrames: every caller runs longer calls in slices of the block size, so
    // a host's huge block size (any int32_t may come) costs no more memory than that.
    virtual int32_t SetBlockSize(int32_t frames);
    static constexpr int32_t kMaxBlockFrames = 65536;
    virtual void ExtraHook(int32_t state) {}
    virtual void RegisterHandler(void* value, uint32_t flags);
    // Stores the counts, makes the scratch outputs and the arrays; 0, or 0x80160001 (then as
    // a failed SetBlockSize). Counts below 0 or above kMaxChannels are refused with
    // 0x80160001 and change nothing.
    virtual CommonResult SetChannels(int32_t inputs, int32_t outputs);
    // The first min(count, channel count) gains: 10^(value / 20) in decibels, else the value.
    // Non-finite values keep the old gain.
    virtual void SetInputGains(const float* gains, int32_t count, bool inDecibels);
    virtual void SetOutputGains(const float* gains, int32_t count, bool inDecibels);
    // Audio thread (MIDI events): sets the parameter from the event's data byte (the first
    // for program change and channel pressure, which carry one, else the second) / 127 and
    // sends it. 0x80000003 without the program or the parameter; nothing is thrown.
    virtual CommonResult OnMidiController(int32_t parameterID, const platform::vst::VstMidiEvent& event,
                                          ZVBVstPreset* program);
    // Stores the rate; 1.
    virtual int32_t SetSampleRate(float rate);
    virtual void Resume();
    virtual void Suspend();
    // Sends a changed parameter (ID -1: all) of the program to the DSP.
    virtual int32_t ParameterChanged(int32_t parameterID, ZVBVstPreset* program, int32_t extra) = 0;
    virtual void SetGainStageActive(int32_t state) { m_gainStage.store(state, std::memory_order_relaxed); }
    // The derived class's own processing, in place on the caller's buffers.
    virtual void ProcessAudio(float** inputs, float** outputs, int32_t frames) = 0;
    // Reads a DSP value back.
    virtual float GetParameterFloat(int32_t parameterID) = 0;

    // Audio thread: runs Process into the scratch outputs (the caller's outputs stay as they
    // are), so that the DSP's state moves on while the effect is bypassed.
    void ProcessIntoScratch(float** inputs, int32_t frames);

    int32_t GetBlockSize() const { return m_blockSize; }
    float GetSampleRate() const { return m_sampleRate; }
    int32_t IsGainStageActive() const { return m_gainStage.load(std::memory_order_relaxed); }
    ZVBAudioEffectX* GetOwner() const { return m_owner; }

protected:
    // The arrays anew: peaks 0, gains 1. False when an allocation failed (then all are freed,
    // the gain flags and the gain stage cleared).
    bool AllocateArrays();
    // A failed allocation: everything freed, block size, gain flags and gain stage cleared.
    void FailAllocation();

    int32_t m_blockSize = 0;
    int32_t m_inputCount;
    int32_t m_outputCount;
    float m_sampleRate;

private:
    using Level = std::atomic<float>;
    static void SetGains(Level* gains, int32_t channels, std::atomic<int32_t>& active, const float* values,
                         int32_t count, bool inDecibels);
    // One stage over the channels: gains in place when active, peaks when the gain stage is on.
    void RunStage(float* const* buffers, int32_t channels, Level* gains, bool gainActive, Level* peaks,
                  int32_t frames);
    bool MakeScratch(int32_t frames, int32_t outputs);
    void ReleaseArrays();
    void FreeScratch();

    std::atomic<int32_t> m_inputGainActive{0};
    std::atomic<int32_t> m_outputGainActive{0};
    std::atomic<int32_t> m_metered{0};
    std::atomic<int32_t> m_active{0};
    std::atomic<int32_t> m_gainStage{0};
    ZVBAudioEffectX* m_owner;
    std::unique_ptr<Level[]> m_inputGains;
    std::unique_ptr<float[]> m_scratch;
    std::unique_ptr<float*[]> m_scratchOutputs;
    std::unique_ptr<Level[]> m_outputGains;
    std::unique_ptr<Level[]> m_inputPeaks;
    std::unique_ptr<Level[]> m_outputPeaks;
    // Channel counts the arrays were made for.
    int32_t m_arrayInputs = 0;
    int32_t m_arrayOutputs = 0;
};

} // namespace ZVBLibrary
