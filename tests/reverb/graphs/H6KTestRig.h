// A reverb graph driven through the algorithm manager, set up directly with a small set of
// values in place of the mode tables: enough for every block to be ready and for the audio
// path to be deterministic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/VXAlgorithmManager.h"
#include "reverb/graphs/H6KAlgorithm.h"

struct H6KRigOptions
{
    const char* graph = "H6KAlgorithm44100";
    double sampleRate = 44100.0;
    int strategy = VXAlgorithmManager::kQueueWhileStreaming;
    // Weights of OUT_SUM_L and OUT_SUM_R (early, tail, dry), set after the sample rate so
    // that the coefficient block's values do not replace them.
    std::vector<double> outSum = {0.0, 0.0, 1.0};
    bool start = true;
};

class H6KTestRig
{
public:
    explicit H6KTestRig(const H6KRigOptions& options = {});
    ~H6KTestRig();
    H6KTestRig(const H6KTestRig&) = delete;
    H6KTestRig& operator=(const H6KTestRig&) = delete;

    VXAlgorithmManager& Manager() { return *m_pManager; }
    AlgorithmBase& Graph() { return *m_pManager->GetAlgorithm(); }
    AlgoBase& Block(const std::string& name);

    void Set(const std::string& block, const std::string& parm, double value);
    void Set(const std::string& block, const std::string& parm, const std::vector<double>& values);
    void SetText(const std::string& block, const std::string& parm, const std::vector<std::string>& texts);

    // Runs `input` (left, right) through the graph's float or double entry in calls of the
    // given lengths (repeated), and returns the output.
    std::vector<std::vector<double>> Run(const std::vector<std::vector<double>>& input, bool doubleEntry,
                                         const std::vector<int>& callLengths);

private:
    VXAlgorithmManager* m_pManager;
};

// A deterministic stereo test signal: noise bursts of a fixed seed.
std::vector<std::vector<double>> H6KTestSignal(int frames, unsigned seed);
