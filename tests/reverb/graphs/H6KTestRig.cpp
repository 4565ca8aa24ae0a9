/*
 * Builds a complete reverb graph without a mode table, giving its blocks fixed parameters by hand,
 * and plays test signals through the manager's float or double entry. The constructor works in a
 * strict order: strategy and graph, delay sizes and combiner ratios, the remaining values, the
 * sample rate, the output mix once more, then the stream start if wanted. Tests then change
 * parameters with Set, look into blocks with Block and send audio with Run. The stream keeps its
 * state between Run calls, so a signal may be played in several parts.
 */
#include "H6KTestRig.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "reverb/graphs/AlgorithmRegistry.h"
#include "reverb/graphs/H6KGraphData.h"

namespace
{

// Makes a one-dimensional text value with one element per string. The caller passes the new object
// on to the manager.
VXData* Strings(const std::vector<std::string>& texts)
{
    auto* v = new VXData({static_cast<uint32_t>(texts.size())}, VXData::STRING);
    for (uint32_t i = 0; i < texts.size(); ++i)
        v->SetStringAt(texts[i], i);
    return v;
}

} // namespace

H6KTestRig::H6KTestRig(const H6KRigOptions& options)
    : m_pManager(VXAlgorithmManager::CreateWith(std::make_unique<AlgorithmRegistry>(), nullptr, 0))
{
    try
    {
        m_pManager->SetParameterUpdateStrategy(options.strategy);
        m_pManager->SetAlgorithm(options.graph);
        const bool high = std::string(options.graph) == "H6KAlgorithm88200";
        // The 88200 graph works inside at half the host rate, so 96000 gives a core of 48000.
        // Delay parameters are in seconds, and samples() converts core-rate samples to them: 1023
        // at 44100 is about 0.0232 s.
        const double core = high ? options.sampleRate / 2 : options.sampleRate;
        auto samples = [core](double n) { return n / core; };

        // Sizes and ratios first: the delay lines need their size, and a combiner refuses
        // inputs before its ratio.
        for (const char* d : {"DELAY1_L", "DELAY1_R"})
            Set(d, "MaxDelayTime", samples(1023));
        for (const char* d : {"DELAY3_L", "DELAY3_R", "DELAY4_L", "DELAY4_R"})
            Set(d, "MaxDelayTime", samples(16383));
        for (const char* d : {"FEED_DELAY_L", "FEED_DELAY_R"})
            Set(d, "MaxDelayTime", samples(32767));
        for (const h6k::CombinerLayout& c : h6k::kCombiners)
            Set(h6k::Info(c.combiner).instanceName, "CombinerRatio", c.ratio);

        for (const char* d : {"DELAY1_L", "DELAY1_R", "DELAY3_L", "DELAY3_R", "DELAY4_L", "DELAY4_R",
                              "FEED_DELAY_L", "FEED_DELAY_R"})
            SetText(d, "InterpolationMethod", {"Linear"});
        for (const h6k::CombinerLayout& c : h6k::kCombiners)
            for (int i = 0; i < 6; ++i)
                if (!std::isnan(c.initial[i]))
                    Set(h6k::Info(c.combiner).instanceName, "InputParm" + std::to_string(i + 1),
                        c.initial[i]);
        // These two have no source in the coefficient block, so nothing would fill them in later.
        Set("Inverter", "Matrix", std::vector<double>{-1.0, 1.0});
        Set("SumDly", "Matrix", std::vector<double>{1.0, 1.0});

        // Lengths in core samples, one row per allpass and the columns left and right: AP1_L gets
        // 619 and AP1_R 663.
        const int allpass[9][2] = {{619, 663}, {839, 751}, {1104, 1280}, {179, 181}, {264, 261},
                                   {534, 466}, {628, 676}, {280, 335},   {332, 248}};
        for (int k = 0; k < 9; ++k)
            for (int side = 0; side < 2; ++side)
            {
                const std::string ap = "AP" + std::to_string(k + 1) + (side ? "_R" : "_L");
                SetText(ap, "Function", {"Ordinary"});
                Set(ap, "N", samples(allpass[k][side]));
                Set(ap, "G", 0.5);
            }
        // The damping filters' fixed taps; the coefficient block sets the rest.
        for (const char* f : {"HiCut_L", "HiCut_R", "LP1_L", "LP1_R", "LP2_L", "LP2_R", "RtFilt1_L",
                              "RtFilt1_R", "RtFilt2_L", "RtFilt2_R"})
        {
            // rfind with position 0 tests whether the name begins with HiCut; only those two
            // filters get the smaller value.
            Set(f, "C0", std::string(f).rfind("HiCut", 0) == 0 ? 0.4999999403953552 : 0.9999998807907104);
            for (const char* c : {"C1", "lpin", "lpfb", "lpout", "hpin", "hpfb", "dir"})
                Set(f, c, 0.0);
        }
        for (const char* side : {"_L", "_R"})
        {
            Set(std::string("FEED_DELAY_VALUES") + side, "Chan1", samples(652));
            Set(std::string("FEED_DELAY_VALUES") + side, "Chan2", samples(267));
            Set(std::string("DELAY1_VALUES") + side, "Chan1", samples(835));
            Set(std::string("DELAY1_VALUES") + side, "Chan2", samples(914));
            Set(std::string("DELAY2") + side, "DelayTime", samples(1765));
            Set(std::string("EARLY_SUM") + side, "Matrix", std::vector<double>{0.3, 0.3, 0.3});
            Set(std::string("TAIL_SUM") + side, "Matrix", std::vector<double>{0.5, 0.5});
            Set(std::string("Sum_RtFilt2") + side, "Matrix", std::vector<double>{0.5, 0.4, 0.4});
            for (const char* s : {"Sum_AP5", "Sum_AP6", "Sum_AP8", "Sum_AP9"})
                Set(std::string(s) + side, "Matrix", std::vector<double>{0.3, 1.0});
            for (const char* b : {"SHL1", "EQ1"})
            {
                Set(std::string(b) + side, "FlushStates", 1.0);
                Set(std::string(b) + side, "Coefficients", std::vector<double>{1.0, 0.0, 0.0, 1.0, 0.0, 0.0});
            }
            Set(std::string("OUT_SUM") + side, "Matrix", options.outSum);
        }
        for (const char* m : {"MOD3", "MOD4"})
        {
            SetText(m, "Waveform", {"Sine"});
            Set(m, "Wavetable", std::vector<double>{0.0, 0.0});
            Set(m, "Ampl", std::vector<double>{samples(-52), samples(-52)});
            Set(m, "Offset", std::vector<double>{samples(4445), samples(4226)});
            Set(m, "StartPhase", std::vector<double>{0.0, 0.0});
            Set(m, "Freq", 0.3);
        }
        // Kept tiny on purpose of the tests: they accept noise below 1e-6 before the impulse
        // arrives, so a larger gain here would make them fail.
        Set("NoiseInjection", "NoiseGain", 1e-7);
        Set("NoiseInjection", "NoiseOffs", 6e-8);
        Set("Downsample", "StartPhase", 0.0);
        Set("Downsample", "Coefficients", high ? std::vector<double>{1.0, 0.0} : std::vector<double>{1.0});
        SetText("Downsample", "Mode", {"Normal"});
        // Must agree with the core rate computed at the top: factor 2 halves the rate for the high
        // graph, and 1 leaves it as it is.
        Set("Downsample", "DownsamplingRate", high ? 2.0 : 1.0);
        Set("Upsample", "Coefficients", high ? std::vector<double>{1.0, 1.0} : std::vector<double>{1.0});
        Set("Upsample", "UpsamplingRate", high ? 2.0 : 1.0);
        Set("WET_GAIN", "GainDb", 0.0);
        // The numbers are passed as text because all elements of a string value are strings.
        SetText("WET_GAIN", "GLD_GainFactor", {"Linear", "0.1", "1e-006"});

        // Makes the coefficient block send its outputs through the combiners, so it has to come
        // after their ratios are set. It also overwrites values set by hand above, among them the
        // output mix.
        m_pManager->SetSampleRate(options.sampleRate);
        // The coefficient block has sent its outputs; the test's own mix goes on top.
        for (const char* side : {"_L", "_R"})
            Set(std::string("OUT_SUM") + side, "Matrix", options.outSum);
        // Without the start, a test can still set parameters that take effect at once.
        if (options.start)
            m_pManager->StartStreaming();
    }
    catch (const char* text)
    {
        // The destructor does not run for an object whose constructor throws, so the manager has
        // to be destroyed here. The text is thrown again as a standard exception, whose message
        // GoogleTest can print.
        VXAlgorithmManager::Destroy(m_pManager);
        throw std::runtime_error(text);
    }
}

H6KTestRig::~H6KTestRig()
{
    VXAlgorithmManager::Destroy(m_pManager);
}

// The reference points into the live graph, so it must not be used after the rig is gone. The name
// has to exist, as the index is not checked.
AlgoBase& H6KTestRig::Block(const std::string& name)
{
    AlgorithmBase& g = Graph();
    return *g.GetBlock(g.GetBlockIndex(name));
}

// While a stream runs with queueing on, the value only enters the ring and takes effect at a later
// drain, so reading it back at once still gives the old one.
void H6KTestRig::Set(const std::string& block, const std::string& parm, double value)
{
    m_pManager->SetParameter(block, parm, new VXData(value));
}

void H6KTestRig::Set(const std::string& block, const std::string& parm, const std::vector<double>& values)
{
    m_pManager->SetParameter(block, parm, new VXData(values));
}

void H6KTestRig::SetText(const std::string& block, const std::string& parm,
                         const std::vector<std::string>& texts)
{
    m_pManager->SetParameter(block, parm, Strings(texts));
}

// Plays the input in calls of the given lengths, starting the list again when it ends. Both
// channels need the same length, and the list needs at least one positive entry, or the loop would
// not advance. An entry of 0 makes an empty call.
std::vector<std::vector<double>> H6KTestRig::Run(const std::vector<std::vector<double>>& input,
                                                 bool doubleEntry, const std::vector<int>& callLengths)
{
    const int frames = static_cast<int>(input[0].size());
    std::vector<std::vector<double>> output(2, std::vector<double>(frames, 0.0));
    std::vector<std::vector<float>> inF(2, std::vector<float>(frames)), outF(2, std::vector<float>(frames));
    std::vector<std::vector<double>> inD = input, outD(2, std::vector<double>(frames));
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < frames; ++n)
            inF[c][n] = static_cast<float>(input[c][n]);

    size_t call = 0;
    for (int n = 0; n < frames;)
    {
        // The last call is cut to what is left: 300 frames in calls of 7 make 42 full calls and
        // one of 6.
        const int len = std::min(callLengths[call++ % callLengths.size()], frames - n);
        if (doubleEntry)
        {
            // Input and output are separate buffers here; sharing them is tested on its own in
            // H6KProcessTest.cpp.
            double* in[2] = {inD[0].data() + n, inD[1].data() + n};
            double* out[2] = {outD[0].data() + n, outD[1].data() + n};
            m_pManager->ProcessDouble(in, out, len);
        }
        else
        {
            float* in[2] = {inF[0].data() + n, inF[1].data() + n};
            float* out[2] = {outF[0].data() + n, outF[1].data() + n};
            m_pManager->Process(in, out, len);
        }
        n += len;
    }
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < frames; ++n)
            output[c][n] = doubleEntry ? outD[c][n] : static_cast<double>(outF[c][n]);
    // Both entries return doubles. Float results widen without loss, so tests can compare them
    // exactly.
    return output;
}

// Makes bursts of noise 50 frames long with 100 frames of silence between them: 0 to 49, 150 to
// 199 and so on. The gaps let the reverb sound without new input. Numbers are drawn frame by
// frame, left then right, so a shorter signal equals the beginning of a longer one with the same
// seed.
std::vector<std::vector<double>> H6KTestSignal(int frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> sample(-0.5, 0.5);
    std::vector<std::vector<double>> signal(2, std::vector<double>(frames, 0.0));
    for (int n = 0; n < frames; ++n)
        if ((n / 50) % 3 == 0)
            for (int c = 0; c < 2; ++c)
                signal[c][n] = sample(random);
    return signal;
}
