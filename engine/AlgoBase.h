// AlgoBase: the base class of every DSP block.
//
// A block has fixed input and output channel counts and a block size (chunk frames), given
// with SetConstructionParameters just before it is constructed (ConstructBlock /
// VXBlockMember below); an execution rate (its frames per graph frame) and a sample rate
// with the data-parameter "$SampleRate"; an id, an instance and a type name; a state; its
// audio buffers and input connections; and its registries of data-parameters,
// transmitter-parameters and gliders.
//
// The block pattern: a class VX<Function>_<n>in_<m>out derives from AlgoBase, calls the
// AlgoBase constructor with its channel limits and version text, checks its channel counts,
// then registers its data-parameters (the Register... templates with VX_HANDLER), gives
// them properties, declares the dependencies of rate-dependent handlers on
// SampleRateHandler(), registers gliders and transmitter-parameters and sets defaults. It
// overrides NotReadyReason, and SampleRateChanged, Reset, Prepare, Stop as needed, and has a
// non-virtual per-frame Step() that reads GetInputSample(c) and writes SetOutputSample(c, v)
// at the current frame the graph has set. A block may add a noexcept StepChunk(int frames)
// that runs frames 0 .. frames-1 at once with exactly the results of that many Step() calls;
// the graphs prefer it.
//
// Threads: construction, identity, rates, connections and registrations run on the
// controlling thread while the graph is built; SetSampleRate and the state steps on the
// controlling thread while the graph does not stream. The per-frame accessors,
// PutOutputSample and HoldOutputsToChunkEnd run on the audio thread and allocate nothing.
// Failures are thrown as texts (engine/VXErrorTexts.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/DataParmFunctor.h"
#include "engine/DataParms.h"
#include "engine/Glider.h"
#include "engine/TransmitterParms.h"
#include "engine/VXData.h"

// One audio connection, made by the source block and owned by the destination block.
struct AudioConnection
{
    int32_t sourceBlockId;
    int32_t sourceChannel;       // from 1
    const double* sourceSamples; // the source's output sample of that channel at frame 0
};

class AlgoBase
{
public:
    // Block states.
    enum State : int
    {
        kNew = 1,
        kConnected = 2,
        kPrepared = 3,
        kStarted = 4,
        kReady = 5,
        kRunning = 6,
        kStopped = 7
    };

    // Values that the next AlgoBase constructor on this thread takes; -1 before the first
    // call. They stay until the next call.
    static void SetConstructionParameters(int numInputs, int numOutputs, int blockSize);

    AlgoBase(int minInputs, int maxInputs, int minOutputs, int maxOutputs, const char* versionText);
    virtual ~AlgoBase();
    AlgoBase(const AlgoBase&) = delete;
    AlgoBase& operator=(const AlgoBase&) = delete;

    // ---- virtual operations, in slot order
    virtual void Prepare() {}
    // Why the block cannot run, or null when it can.
    virtual const char* NotReadyReason() = 0;
    // Handler of "$SampleRate", run whenever a new sample rate has been stored.
    virtual void SampleRateChanged(DataParmEntry* entry, VXData* value) {}
    virtual void Reset() {}
    virtual void Stop() {}

    // ---- identity
    void SetBlockId(int id) { m_nBlockId = id; }
    int GetBlockId() const { return m_nBlockId; }
    void SetName(const std::string& instanceName, const std::string& typeName);
    const std::string& GetName() const { return m_InstanceName; }
    const std::string& GetTypeName() const { return m_TypeName; }
    const char* GetVersionText() const { return m_pVersionText; }
    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    bool IsRunning() const { return m_nState == kRunning; }
    // Block id, sample rate and channel counts set and the buffers made.
    bool IsInfrastructureReady() const;

    // ---- rates
    // Refused once an input is connected (unless the block size is 1) and once the block
    // feeds another block: "Cannot set the execution-rate after making audio-connection(s).".
    void SetExecutionRate(double rate);
    double GetExecutionRate() const { return m_dExecutionRate; }
    // Any finite positive rate; stores "$SampleRate" (running its handlers) and re-times
    // the gliders.
    void SetSampleRate(double rate);
    double GetSampleRate() const { return m_dSampleRate; }

    // ---- audio
    int GetNumInputs() const { return m_nInputs; }
    int GetNumOutputs() const { return m_nOutputs; }
    int GetBlockSize() const { return m_nBlockSize; }
    int GetFramesPerCall() const { return m_nFramesPerCall; }
    void SetCurrentFrame(int frame) { m_nCurrentFrame = frame; }
    int GetCurrentFrame() const { return m_nCurrentFrame; }
    // Input channel c (from 0) at the current frame.
    double GetInputSample(int c) const { return *m_InputPointers[m_nCurrentFrame * m_nInputs + c]; }
    // Output channel c (from 0) at the current frame.
    void SetOutputSample(int c, double value) { m_OutputBuffer[m_nCurrentFrame * m_nOutputs + c] = value; }
    double GetOutputSample(int c) const { return m_OutputBuffer[m_nCurrentFrame * m_nOutputs + c]; }
    // Interleaved: frame f, channel c at f * outputs + c.
    const double* GetOutputBuffer() const { return m_OutputBuffer.data(); }
    const double* GetInputPointer(int frame, int c) const { return m_InputPointers[frame * m_nInputs + c]; }
    // For chunk steps: the input pointers of every frame (frame f, channel c at
    // f * inputs + c) and the writable interleaved output buffer. Audio thread.
    const double* const* GetInputPointers() const { return m_InputPointers.data(); }
    double* GetOutputData() { return m_OutputBuffer.data(); }
    const AudioConnection* GetInputConnection(int input) const { return m_InputConnections[input].get(); }
    // Input channel c over a call as a strided run: frame f's sample is base[f * stride]. Inputs
    // from blocks at the same rate, or at a whole multiple of it, and unconnected inputs (stride
    // 0) read this way; for any other spacing base is null and the per-frame pointers serve.
    struct InputRun
    {
        const double* base = nullptr;
        std::ptrdiff_t stride = 0;
    };
    InputRun GetInputRun(int c) const { return m_InputRuns[static_cast<std::size_t>(c)]; }
    // The same over frames 0 .. frames-1 only, for a block that steps fewer frames per schedule
    // run than its call holds (one at half its source's rate): those may form a run where the
    // whole call's frames do not. Base is null when they do not.
    InputRun GetInputRun(int c, int frames) const
    {
        const LeadingRun& lead = m_LeadingRuns[static_cast<std::size_t>(c)];
        return frames <= lead.frames ? lead.run : InputRun{};
    }
    // Input channel c from a source at 1/hold of this block's rate (hold a whole number, 2 or
    // more), over a call: frame f's sample is base[(f / hold) * stride], each source frame read
    // by `hold` frames in a row. Base is null for an input that is not read this way.
    struct HeldRun
    {
        const double* base = nullptr;
        std::ptrdiff_t stride = 0;
        int hold = 0;
    };
    HeldRun GetInputHeldRun(int c) const { return m_HeldRuns[static_cast<std::size_t>(c)]; }
    // Changes whenever an input's per-frame pointers or runs may have changed (a connection made,
    // the buffers made again): a block that keeps what it read of them compares this. A source's
    // buffers are not made again once it feeds a block (its rate is then fixed), so the samples an
    // input points at stay where they are while the version stays.
    unsigned GetInputLayoutVersion() const { return m_nInputLayoutVersion; }

    // Called on the destination; channels count from 1. All pairs are checked before any
    // is made.
    void Connect(AlgoBase* source, const std::vector<int>& sourceChannels,
                 const std::vector<int>& destinationChannels);
    // Called on the source.
    void CheckConnectionChannels(AlgoBase* destination, const std::vector<int>& sourceChannels,
                                 const std::vector<int>& destinationChannels) const;
    bool HasConnection(AlgoBase* destination, int sourceChannel, int destinationChannel) const;
    AudioConnection* AddOutputConnection(int sourceChannel);

    // For sparsely written outputs: writes at the current frame after filling the frames
    // since the channel's last write with its last value. Audio thread.
    void PutOutputSample(int c, double value) noexcept
    {
        const int now = m_nCurrentFrame;
        const int last = m_LastWrittenFrame[static_cast<std::size_t>(c)];
        double* const column = m_OutputBuffer.data() + c;
        if (last >= 0)
        {
            // The frames after the last write up to this one, wrapping at the chunk end: one or
            // two straight runs (a write at the same frame again goes all the way round).
            const double held = column[last * m_nOutputs];
            if (now > last)
                Fill(column, last + 1, now, held);
            else
            {
                Fill(column, last + 1, m_nFramesPerCall, held);
                Fill(column, 0, now, held);
            }
        }
        NoteOutputWritten(c, now);
        column[now * m_nOutputs] = value;
    }
    // Fills every written channel's frames after its last write to the chunk end with its last
    // value; the last frame then counts as written. The frames before that write still hold
    // this chunk's earlier values: a channel not written in the next chunk has them filled with
    // its last value at that chunk's hold, so a chunk without writes holds one value throughout.
    void HoldOutputsToChunkEnd() noexcept
    {
        if (!m_bHoldPending)
            return;
        const int end = m_nFramesPerCall - 1;
        bool stale = false;
        for (int c = 0; c < m_nOutputs; ++c)
        {
            int& staleFrames = m_StaleFrames[static_cast<std::size_t>(c)];
            double* const column = m_OutputBuffer.data() + c;
            if (staleFrames != kWrittenThisChunk)
            {
                // Not written since the last hold.
                if (staleFrames > 0)
                    Fill(column, 0, staleFrames, column[end * m_nOutputs]);
                staleFrames = 0;
                continue;
            }
            const int last = m_LastWrittenFrame[static_cast<std::size_t>(c)];
            if (last < end)
                Fill(column, last + 1, end + 1, column[last * m_nOutputs]);
            m_LastWrittenFrame[static_cast<std::size_t>(c)] = end;
            staleFrames = last;
            stale = stale || last > 0;
        }
        m_bHoldPending = stale;
    }
    // For a sparse writer that wrote channel c at `frame` and filled the frames since its previous
    // write itself: records the write as PutOutputSample at that frame does.
    void NoteOutputWritten(int c, int frame) noexcept
    {
        m_LastWrittenFrame[static_cast<std::size_t>(c)] = frame;
        m_StaleFrames[static_cast<std::size_t>(c)] = kWrittenThisChunk;
        m_bHoldPending = true;
    }

    // ---- data-parameters (DataParms)
    bool HasDataParm(const std::string& name) const { return m_DataParms.IsRegistered(name); }
    void UnregisterDataParm(const std::string& name) { m_DataParms.UnregisterDataParm(name); }
    // Takes the value over, also when it fails.
    void SetDataParm(const std::string& name, VXData* value) { m_DataParms.SetDataParm(name, value); }
    // Stores a copy of value in storage the parameter kept from earlier values (DataParms).
    void SetDataParmCopy(const std::string& name, const VXData& value)
    {
        m_DataParms.SetDataParmCopy(name, value);
    }
    void SetDataParmReal(const std::string& name, double value);
    void SetDataParmText(const std::string& name, const std::string& text);
    VXData* GetDataParm(const std::string& name) const { return m_DataParms.GetDataParm(name); }
    bool IsDataParmPending(const std::string& name) const { return m_DataParms.IsPending(name); }
    // Takes the value over, also when it fails.
    void SetParmProperty(const std::string& parameter, const std::string& property, VXData* value)
    {
        m_DataParms.SetProperty(parameter, property, value);
    }
    void SetParmPropertyReal(const std::string& parameter, const std::string& property, double value);
    void SetParmPropertyText(const std::string& parameter, const std::string& property, const char* text);
    bool HasParmProperty(const std::string& parameter, const std::string& property) const
    {
        return m_DataParms.HasProperty(parameter, property);
    }
    VXData* GetParmProperty(const std::string& parameter, const std::string& property) const
    {
        return m_DataParms.GetProperty(parameter, property);
    }
    // "Min", "Max", "Default" unless NaN; "Scale", "Unit" unless empty (or null).
    void SetDataParmProperties(const std::string& name, double min, double max, double def, const char* scale,
                               const char* unit);
    DataParms& GetDataParms() { return m_DataParms; }

    // Registration templates, called by a block class T from its constructor.
    // A trigger: the handler gets the value as its argument.
    template <class T> void RegisterDataParm(const std::string& name, const DataParmHandler<T>& handler)
    {
        Register(name, nullptr, nullptr, MakeFunctor(handler));
    }
    // Bound to a VXData* member kept pointing at the current value.
    template <class T>
    void RegisterDataParmBound(const std::string& name, VXData** valueVar, const DataParmHandler<T>& handler)
    {
        Register(name, valueVar, nullptr, MakeFunctor(handler));
    }
    // Bound to a double* member kept pointing at the elements; "DataType" REAL.
    template <class T>
    void RegisterDataParmArray(const std::string& name, double** arrayVar, const DataParmHandler<T>& handler)
    {
        Register(name, nullptr, arrayVar, MakeFunctor(handler));
        SetParmPropertyReal(name, "DataType", VXData::REAL);
    }
    // Bound to a std::string* member kept pointing at the elements; "DataType" STRING.
    template <class T>
    void RegisterDataParmStringArray(const std::string& name, std::string** arrayVar,
                                     const DataParmHandler<T>& handler)
    {
        Register(name, nullptr, arrayVar, MakeFunctor(handler));
        SetParmPropertyReal(name, "DataType", VXData::STRING);
    }
    // Bound to a double* member, without a handler; "DataType" REAL.
    template <class T = AlgoBase>
    void RegisterDataParmArrayNoHandler(const std::string& name, double** arrayVar)
    {
        Register(name, nullptr, arrayVar, nullptr);
        SetParmPropertyReal(name, "DataType", VXData::REAL);
    }
    // Handler a depends on handler b; both on this block.
    template <class TA, class TB>
    void AddHandlerDependency(const DataParmHandler<TA>& a, const DataParmHandler<TB>& b)
    {
        std::unique_ptr<DataParmFunctorBase> fa(MakeFunctor(a));
        std::unique_ptr<DataParmFunctorBase> fb(MakeFunctor(b));
        m_DataParms.AddDependency(fa.release(), fb.release());
    }
    // The block base's sample-rate handler (reserved key), for dependencies.
    static DataParmHandler<AlgoBase> SampleRateHandler()
    {
        return DataParmHandler<AlgoBase>(&AlgoBase::SampleRateChanged, kSampleRateHandlerKey);
    }

    // ---- transmitter-parameters (TransmitterParms)
    void RegisterTransmitterParm(const std::string& name) { m_TransmitterParms.RegisterTransmitParm(name); }
    void UnregisterTransmitterParm(const std::string& name)
    {
        m_TransmitterParms.UnregisterTransmitParm(name);
    }
    bool HasTransmitterParm(const std::string& name) const { return m_TransmitterParms.IsRegistered(name); }
    void TransmitParm(const std::string& name, const VXData& value)
    {
        m_TransmitterParms.TransmitParm(name, value);
    }
    void TransmitParm(TransmitterParms::Port& port, const VXData& value)
    {
        m_TransmitterParms.TransmitParm(port, value);
    }
    void TransmitParmReal(const std::string& name, double value);
    // For a name sent again and again: the port keeps what the first send looked up.
    void TransmitParmReal(TransmitterParms::Port& port, double value);
    // Called on the transmitting block.
    void ConnectParm(AlgoBase* receiver, const std::string& transmitterName, const std::string& receiverName);
    TransmitterParms& GetTransmitterParms() { return m_TransmitterParms; }

    // ---- gliders (GliderBank)
    void SetGliderManager(GliderManager* manager) { m_GliderBank.SetManager(manager); }
    // Registers the glider (if given) under the name and creates "GLD_" + name.
    void RegisterGlider(const std::string& name, Glider* glider);
    // Writes "GLD_" + name: the law's name, the time and the threshold as texts.
    void SetGlider(const std::string& name, int lawIndex, double time, double threshold);
    // Handler of the "GLD_" parameters: STRING {law, time [, threshold]}.
    void OnGliderParm(DataParmEntry* entry, VXData* value);
    GliderBank& GetGliderBank() { return m_GliderBank; }

    // Number texts, independent of the process locale. RealToString is %.16g;
    // StringToReal reads the number at the start of the text (leading blanks skipped), 0.0
    // when the text does not begin with one, and fails with a text when the text is empty
    // or blank.
    static std::string RealToString(double value);
    static double StringToReal(const std::string& text);

private:
    template <class T> DataParmFunctorBase* MakeFunctor(const DataParmHandler<T>& handler)
    {
        return new DataParmFunctor<T>(static_cast<T*>(this), handler);
    }
    void Register(const std::string& name, VXData** valueVar, DataParmArrayBinding arrayVar,
                  DataParmFunctorBase* handler);
    void AllocateBuffers();
    // column[f x outputs] := value for from <= f < to.
    void Fill(double* column, int from, int to, double value) const noexcept
    {
        const int stride = m_nOutputs;
        for (int f = from; f < to; ++f)
            column[f * stride] = value;
    }
    void UpdateInputRun(int c);
    HeldRun FindHeldRun(int c) const;
    void RegisterSampleRateParm();

    int m_nMinInputs, m_nMaxInputs, m_nMinOutputs, m_nMaxOutputs;
    const char* m_pVersionText;
    std::vector<double> m_OutputBuffer;
    double* m_pSampleRateBinding = nullptr;
    int m_nBlockId = -1;
    std::string m_InstanceName;
    std::string m_TypeName;
    int m_nState = kNew;
    double m_dSampleRate = -1.0;
    double m_dExecutionRate = 1.0;
    int m_nInputs = -1;
    int m_nOutputs = -1;
    int m_nBlockSize = -1;
    int m_nFramesPerCall = 0;
    std::vector<int> m_LastWrittenFrame;
    // Per channel: kWrittenThisChunk after a write since the last hold; otherwise the count of
    // frames from frame 0 that still hold values from before the channel's last write.
    static constexpr int kWrittenThisChunk = -1;
    std::vector<int> m_StaleFrames;
    bool m_bHoldPending = false; // a write, or frames left stale, since the last hold
    bool m_bBuffersMade = false;
    int m_nCurrentFrame = 0;
    int m_nOutputConnections = 0; // connections made from this block's outputs
    unsigned m_nInputLayoutVersion = 0;
    std::vector<const double*> m_InputPointers;
    std::vector<InputRun> m_InputRuns; // from m_InputPointers, per input
    // The longest run from frame 0 on, per input: frames 0 .. frames-1 at run.base[f x run.stride].
    struct LeadingRun
    {
        InputRun run;
        int frames = 0;
    };
    std::vector<LeadingRun> m_LeadingRuns;
    std::vector<HeldRun> m_HeldRuns;
    std::vector<std::unique_ptr<AudioConnection>> m_InputConnections;
    DataParms m_DataParms;
    TransmitterParms m_TransmitterParms;
    GliderBank m_GliderBank;
    // The value TransmitParmReal sends, kept so that sending allocates nothing; a transmission
    // that comes back to this block while it sends uses a value of its own.
    VXData m_TransmitValue{0.0};
    bool m_bTransmitting = false;
};

// Constructs a block of class T in place with the given channel counts and a block size of
// 32 (the graphs' own step of building a member block).
template <class T> T* ConstructBlock(void* memory, int numInputs, int numOutputs, int blockSize = 32)
{
    AlgoBase::SetConstructionParameters(numInputs, numOutputs, blockSize);
    return new (memory) T();
}

// A graph member block of class T built with In inputs and Out outputs: the construction
// parameters are set by a base that is constructed before T.
//     VXBlockMember<VXDelay_1in_1out, 1, 1> m_Delay2L;
template <int In, int Out, int BlockSize = 32> struct VXConstructionParameters
{
    VXConstructionParameters() { AlgoBase::SetConstructionParameters(In, Out, BlockSize); }
};

template <class T, int In, int Out, int BlockSize = 32>
class VXBlockMember : private VXConstructionParameters<In, Out, BlockSize>, public T
{
public:
    VXBlockMember() = default;
};
