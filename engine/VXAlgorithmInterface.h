// VXAlgorithmInterface: the abstract interface of the DSP engine. The plug-in framework
// holds the engine only through it, and a graph's process entry calls back through it to
// let the algorithm manager apply its queued commands. Its implementation is
// VXAlgorithmManager; an object behind it is destroyed only by VXAlgorithmManager::Destroy.
//
// Threads: every operation but Process, ProcessDouble, ProcessCommandQueue and
// SetParameterReal comes from the controlling thread (SetParameter and SetMode may also
// come from a host's automation thread); Process and ProcessDouble from the audio thread;
// ProcessCommandQueue from the graph's process entry (audio thread) and the manager
// itself. Failures are thrown as texts (`const char*`).
#pragma once

#include <string>
#include <vector>

class VXData;

class VXAlgorithmInterface
{
public:
    virtual int GetNumInputChannels() = 0;
    virtual int GetNumOutputChannels() = 0;
    virtual void SetParameterUpdateStrategy(int strategy) = 0;
    // Takes the value over, also when it fails.
    virtual void SetParameter(const std::string& block, const std::string& parameter, VXData* value) = 0;
    // The block's own current value (not to be freed), or null while no graph is usable.
    virtual VXData* GetParameter(const std::string& block, const std::string& parameter) = 0;
    virtual void SetMode(const std::string& mode) = 0;
    // Appends, without clearing.
    virtual void GetModeNames(std::vector<std::string>& names) = 0;
    virtual void SetAlgorithm(const std::string& name) = 0;
    // Appends, without clearing.
    virtual void GetAlgorithmNames(std::vector<std::string>& names) = 0;
    virtual void SetSampleRate(double fs) = 0;
    virtual void StartStreaming() = 0;
    virtual void StopStreaming() = 0;
    virtual void Process(float** in, float** out, int frames) = 0;
    virtual void ProcessDouble(double** in, double** out, int frames) = 0;
    // Takes the value over, also when it fails.
    virtual void SetParameterDirect(const std::string& block, const std::string& parameter,
                                    VXData* value) = 0;
    virtual void SetModeDirect(const std::string& mode) = 0;
    virtual void SetAlgorithmDirect(const std::string& name) = 0;
    virtual void ProcessCommandQueue() = 0;
    // A one-element REAL change, as SetParameter, from any thread, the audio thread included:
    // while the graph streams it is queued without allocating, locking or waiting; otherwise
    // it is applied at once on the caller's thread. Never throws: the failure text, or null.
    virtual const char* SetParameterReal(const std::string& block, const std::string& parameter,
                                         double value) noexcept = 0;

protected:
    ~VXAlgorithmInterface() = default;
};
