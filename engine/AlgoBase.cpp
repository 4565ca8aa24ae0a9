/*
 * Common base of processing blocks: it owns their sample buffers, wires inputs to the outputs of
 * other blocks and routes their named parameters. Audio is not copied on connection; each input
 * frame holds a pointer to a sample, either the shared zero sample or one in the source's output
 * buffer. Both tables are interleaved by frame, and the run tables summarise how each input's
 * pointers advance. SetConstructionParameters must run on the constructing thread before a block
 * is made, and execution rates belong before connections, since connections keep raw pointers into
 * the buffers. Parameters, gliders included, pass through m_DataParms to their handlers.
 */
#include "engine/AlgoBase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/VXErrorTexts.h"

namespace
{
// Construction parameters are per thread: two plug-in instances may build their graphs
// on two threads at once.
thread_local int t_nConstructInputs = -1;
thread_local int t_nConstructOutputs = -1;
thread_local int t_nConstructBlockSize = -1;

// Every unconnected input reads this sample.
const double g_ZeroSample = 0.0;

// Frames per call above this are refused (block size and execution rate).
constexpr int kMaxFramesPerCall = 1 << 16;
} // namespace

void AlgoBase::SetConstructionParameters(int numInputs, int numOutputs, int blockSize)
{
    // The values stay set after a construction, so further blocks made on this thread use them
    // until the next call.
    t_nConstructInputs = numInputs;
    t_nConstructOutputs = numOutputs;
    t_nConstructBlockSize = blockSize;
}

AlgoBase::AlgoBase(int minInputs, int maxInputs, int minOutputs, int maxOutputs, const char* versionText)
    : m_nMinInputs(minInputs), m_nMaxInputs(maxInputs), m_nMinOutputs(minOutputs), m_nMaxOutputs(maxOutputs),
      m_pVersionText(versionText ? versionText : ""), m_GliderBank(this)
{
    const int inputs = t_nConstructInputs;
    const int outputs = t_nConstructOutputs;
    // A thread that never set its parameters still has -1 here and is refused. The tests against
    // zero also cover a subclass with a negative minimum, because the counts become unsigned
    // buffer sizes.
    if (inputs < minInputs || inputs > maxInputs || outputs < minOutputs || outputs > maxOutputs ||
        inputs < 0 || outputs < 0)
        throw VXErr::kChannelsOutOfRange;
    if (t_nConstructBlockSize < 1 || t_nConstructBlockSize > kMaxFramesPerCall)
        throw VXErr::kInvalidBlockSize;
    m_nInputs = inputs;
    m_nOutputs = outputs;
    m_nBlockSize = t_nConstructBlockSize;
    m_nCurrentFrame = 0;
    AllocateBuffers();
    m_InputConnections.resize(static_cast<size_t>(m_nInputs));
    m_nState = kNew;
    RegisterSampleRateParm();
}

AlgoBase::~AlgoBase() = default;

void AlgoBase::SetName(const std::string& instanceName, const std::string& typeName)
{
    m_InstanceName = instanceName;
    m_TypeName = typeName;
}

bool AlgoBase::IsInfrastructureReady() const
{
    // -1 stands for an id or channel count not yet given, and the sample rate must have been set
    // to a positive value.
    return m_nBlockId != -1 && m_dSampleRate > 0.0 && m_nInputs != -1 && m_nOutputs != -1 && m_bBuffersMade;
}

void AlgoBase::AllocateBuffers()
{
    // A rate of 1 or less keeps the full block size; a higher one scales it, rounded to the
    // nearest frame. A block of 64 at rate 1.5 makes 96 frames per call.
    m_nFramesPerCall =
        m_dExecutionRate <= 1.0 ? m_nBlockSize : static_cast<int>(m_dExecutionRate * m_nBlockSize + 0.5);
    const size_t frames = static_cast<size_t>(m_nFramesPerCall);
    // Pointing each entry at the zero sample makes unconnected inputs read silence without a test
    // per sample. This also drops the pointers of earlier connections, so it must not run on a
    // connected block.
    m_InputPointers.assign(frames * static_cast<size_t>(m_nInputs), &g_ZeroSample);
    m_InputRuns.assign(static_cast<size_t>(m_nInputs), InputRun{&g_ZeroSample, 0});
    m_LeadingRuns.assign(static_cast<size_t>(m_nInputs),
                         LeadingRun{InputRun{&g_ZeroSample, 0}, m_nFramesPerCall});
    m_HeldRuns.assign(static_cast<size_t>(m_nInputs), HeldRun{});
    m_OutputBuffer.assign(frames * static_cast<size_t>(m_nOutputs), 0.0);
    m_LastWrittenFrame.assign(static_cast<size_t>(m_nOutputs), -1);
    m_StaleFrames.assign(static_cast<size_t>(m_nOutputs), 0);
    m_bHoldPending = false;
    m_bBuffersMade = true;
    ++m_nInputLayoutVersion;
}

// Detects an input whose source frames are each repeated equally often, as when a slower block
// feeds a faster one. Source frames 0,0,1,1,2,2,3,3 give hold 2 and a stride of one source frame.
// An input without repeats, or with one pointer for the whole call, gives the empty run.
AlgoBase::HeldRun AlgoBase::FindHeldRun(int c) const
{
    const auto at = [this, c](int f) { return m_InputPointers[static_cast<size_t>(f * m_nInputs + c)]; };
    int hold = 1;
    while (hold < m_nFramesPerCall && at(hold) == at(0))
        ++hold;
    if (hold < 2 || hold >= m_nFramesPerCall)
        return HeldRun{};
    const HeldRun run{at(0), at(hold) - at(0), hold};
    // The first step only suggests the pattern; each frame must fit it, since one odd pointer
    // would make base plus stride address a wrong sample.
    for (int f = 0; f < m_nFramesPerCall; ++f)
        if (at(f) != run.base + (f / hold) * run.stride)
            return HeldRun{};
    return run;
}

// Rebuilds the summaries of input c from its pointers, so it must follow each change to that
// column. The leading run counts how many frames from the start share one stride.
void AlgoBase::UpdateInputRun(int c)
{
    const auto at = [this, c](int f) { return m_InputPointers[static_cast<size_t>(f * m_nInputs + c)]; };
    const InputRun run{at(0), m_nFramesPerCall > 1 ? at(1) - at(0) : 0};
    int frames = m_nFramesPerCall > 1 ? 2 : m_nFramesPerCall;
    while (frames < m_nFramesPerCall && at(frames) - at(frames - 1) == run.stride)
        ++frames;
    m_LeadingRuns[static_cast<size_t>(c)] = LeadingRun{run, frames};
    // A null base says that one stride does not cover the whole call; the leading run still tells
    // how far it holds.
    m_InputRuns[static_cast<size_t>(c)] = frames == m_nFramesPerCall ? run : InputRun{nullptr, run.stride};
    m_HeldRuns[static_cast<size_t>(c)] = FindHeldRun(c);
    ++m_nInputLayoutVersion;
}

void AlgoBase::SetExecutionRate(double rate)
{
    // New buffers would leave connected blocks with dangling sample pointers, so the rate is fixed
    // once an output is in use. A block size of 1 may still change its rate after its inputs are
    // connected, because its buffers are kept below.
    if ((m_nState != kNew && m_nBlockSize != 1) || m_nOutputConnections > 0)
        throw VXErr::kExecRateAfterConnect;
    if (!std::isfinite(rate) || !(rate > 0.0) || rate * m_nBlockSize + 0.5 > kMaxFramesPerCall)
        throw VXErr::kInvalidExecutionRate;
    m_dExecutionRate = rate;
    if (m_nBlockSize != 1)
        AllocateBuffers();
}

void AlgoBase::SetSampleRate(double rate)
{
    if (!std::isfinite(rate) || !(rate > 0.0))
        throw VXErr::kInvalidSampleRate;
    // The member is set before the parameter and the gliders, so code run by the two calls below
    // already finds the new rate in it.
    m_dSampleRate = rate;
    SetDataParmReal("$SampleRate", rate);
    m_GliderBank.Reconfigure();
}

void AlgoBase::CheckConnectionChannels(AlgoBase* destination, const std::vector<int>& sourceChannels,
                                       const std::vector<int>& destinationChannels) const
{
    if (sourceChannels.size() != destinationChannels.size())
        throw VXErr::kChanListLengths;
    // Channel numbers count from 1 on both sides. HasConnection and Connect index with them
    // unchecked, so this must come first.
    for (size_t k = 0; k < sourceChannels.size(); ++k)
    {
        if (sourceChannels[k] < 1 || sourceChannels[k] > m_nOutputs)
            throw VXErr::kSourceChannelRange;
        if (destinationChannels[k] < 1 || destinationChannels[k] > destination->m_nInputs)
            throw VXErr::kDestinationChannelRange;
    }
}

bool AlgoBase::HasConnection(AlgoBase* destination, int sourceChannel, int destinationChannel) const
{
    const AudioConnection* connection = destination->m_InputConnections[destinationChannel - 1].get();
    // The sample address is compared as well as the id, which tells apart two blocks that carry
    // the same id.
    return connection && connection->sourceBlockId == m_nBlockId &&
           connection->sourceChannel == sourceChannel &&
           connection->sourceSamples == &m_OutputBuffer[sourceChannel - 1];
}

AudioConnection* AlgoBase::AddOutputConnection(int sourceChannel)
{
    // Points at the channel's sample in frame 0; frame g lies g * m_nOutputs samples further on.
    // The caller takes ownership of the returned object.
    auto* connection = new AudioConnection{m_nBlockId, sourceChannel, &m_OutputBuffer[sourceChannel - 1]};
    ++m_nOutputConnections;
    return connection;
}

void AlgoBase::Connect(AlgoBase* source, const std::vector<int>& sourceChannels,
                       const std::vector<int>& destinationChannels)
{
    // Leaving kNew is what makes SetExecutionRate refuse a block whose size is not 1.
    if (m_nState == kNew)
        m_nState = kConnected;
    if (!source)
        throw VXErr::kNoSourceBlock;
    source->CheckConnectionChannels(this, sourceChannels, destinationChannels);
    std::set<int> fedNow;
    // The whole list is checked before the first connection is made, so a refused pair leaves none
    // of the others connected. An identical connection is tested first to get its own error code.
    for (size_t k = 0; k < sourceChannels.size(); ++k)
    {
        if (source->HasConnection(this, sourceChannels[k], destinationChannels[k]))
            throw VXErr::kConnectionExists;
        // A destination named twice in one call would be fed twice.
        if (m_InputConnections[destinationChannels[k] - 1] || !fedNow.insert(destinationChannels[k]).second)
            throw VXErr::kDestinationConnected;
    }
    for (size_t k = 0; k < sourceChannels.size(); ++k)
    {
        const int s = sourceChannels[k];
        const int d = destinationChannels[k];
        std::unique_ptr<AudioConnection> connection(source->AddOutputConnection(s));
        // Source frames to advance per destination frame. With a block size of 4, a source at rate
        // 1 and a destination at rate 2 the ratio is 0.5, and the eight destination frames read
        // source frames 0,0,1,1,2,2,3,3.
        const double ratio = source->m_dExecutionRate / m_dExecutionRate;
        const bool sameRate = source->m_dExecutionRate == m_dExecutionRate;
        double p = 0.0;
        for (int f = 0; f < m_nFramesPerCall; ++f)
        {
            // Repeated adding can land just below a whole number: six steps of 1/3 give slightly
            // less than 2. The small offset keeps the cast from falling back one frame, and equal
            // rates avoid the sum altogether.
            const int g = sameRate ? f : static_cast<int>(p + 1e-9);
            p += ratio;
            // Frames beyond the source's last one keep the zero sample. A destination at rate 0.5
            // with four frames reads frames 0 and 2 of a four-frame source at rate 1, then
            // silence.
            if (g < source->m_nFramesPerCall)
                m_InputPointers[static_cast<size_t>(f * m_nInputs + (d - 1))] =
                    connection->sourceSamples + static_cast<size_t>(g) * source->m_nOutputs;
        }
        m_InputConnections[static_cast<size_t>(d - 1)] = std::move(connection);
        UpdateInputRun(d - 1);
    }
}

void AlgoBase::Register(const std::string& name, VXData** valueVar, DataParmArrayBinding arrayVar,
                        DataParmFunctorBase* handler)
{
    // Holds the handler until the entry exists, so a throwing allocation or constructor does not
    // leak it.
    std::unique_ptr<DataParmFunctorBase> ownedHandler(handler);
    auto* entry = new DataParmEntry(name, valueVar, arrayVar, ownedHandler.get());
    ownedHandler.release();
    m_DataParms.RegisterDataParm(name, entry);
}

void AlgoBase::RegisterSampleRateParm()
{
    Register("$SampleRate", nullptr, &m_pSampleRateBinding, MakeFunctor(SampleRateHandler()));
}

void AlgoBase::SetDataParmReal(const std::string& name, double value)
{
    m_DataParms.SetDataParm(name, new VXData(value));
}

void AlgoBase::SetDataParmText(const std::string& name, const std::string& text)
{
    m_DataParms.SetDataParm(name, new VXData(text));
}

void AlgoBase::SetParmPropertyReal(const std::string& parameter, const std::string& property, double value)
{
    m_DataParms.SetProperty(parameter, property, new VXData(value));
}

void AlgoBase::SetParmPropertyText(const std::string& parameter, const std::string& property,
                                   const char* text)
{
    m_DataParms.SetProperty(parameter, property, new VXData(text));
}

void AlgoBase::SetDataParmProperties(const std::string& name, double min, double max, double def,
                                     const char* scale, const char* unit)
{
    // NaN marks a number the caller does not want to set, because any ordinary value, 0 included,
    // could be a real limit. For the texts, null and "" mean the same.
    if (!std::isnan(min))
        SetParmPropertyReal(name, "Min", min);
    if (!std::isnan(max))
        SetParmPropertyReal(name, "Max", max);
    if (!std::isnan(def))
        SetParmPropertyReal(name, "Default", def);
    if (scale && *scale)
        SetParmPropertyText(name, "Scale", scale);
    if (unit && *unit)
        SetParmPropertyText(name, "Unit", unit);
}

namespace
{
// Sends a real value as a one-element REAL value: the kept one, or a value on the stack when
// a receiver's handler transmits again from inside the send.
template <class Send> void SendReal(bool& transmitting, VXData& kept, double value, const Send& send)
{
    // The outer send is still handing out the kept value, so a nested send must not overwrite it;
    // receivers still to come would get the wrong number.
    if (transmitting)
    {
        const VXData data(value);
        send(data);
        return;
    }
    // Clears the flag on leaving the scope, also when a receiver throws; otherwise later sends
    // would keep taking the nested path.
    struct Sending
    {
        bool& flag;
        ~Sending() { flag = false; }
    } sending{transmitting = true};
    kept.SetRealAt(&value, 0);
    send(kept);
}
} // namespace

void AlgoBase::TransmitParmReal(const std::string& name, double value)
{
    SendReal(m_bTransmitting, m_TransmitValue, value,
             [&](const VXData& data) { m_TransmitterParms.TransmitParm(name, data); });
}

void AlgoBase::TransmitParmReal(TransmitterParms::Port& port, double value)
{
    SendReal(m_bTransmitting, m_TransmitValue, value,
             [&](const VXData& data) { m_TransmitterParms.TransmitParm(port, data); });
}

void AlgoBase::ConnectParm(AlgoBase* receiver, const std::string& transmitterName,
                           const std::string& receiverName)
{
    if (!receiver)
        throw VXErr::kNoReceiver;
    if (!receiver->HasDataParm(receiverName))
        throw VXErr::kDestinationParmMissing;
    m_TransmitterParms.ConnectTransmitParm(receiver, transmitterName, receiverName);
}

void AlgoBase::RegisterGlider(const std::string& name, Glider* glider)
{
    // A null glider registers just the parameter.
    if (glider)
        m_GliderBank.Register(glider, name);
    const std::string parameter = GliderBank::AddPrefix(name);
    // Registering a second glider under a known name stops here, so the handler and properties are
    // set up once per parameter.
    if (HasDataParm(parameter))
        return;
    RegisterDataParm(parameter, DataParmHandler<AlgoBase>(&AlgoBase::OnGliderParm, kGliderHandlerKey));
    AddHandlerDependency(DataParmHandler<AlgoBase>(&AlgoBase::OnGliderParm, kGliderHandlerKey),
                         SampleRateHandler());
    SetParmPropertyReal(parameter, "IsGlider", 1.0);
    SetParmPropertyReal(parameter, "UpdateOrder", 10001.0);
}

void AlgoBase::OnGliderParm(DataParmEntry* entry, VXData* value)
{
    const std::string name = GliderBank::StripPrefix(entry->m_Name);
    // Expects the strings law, time and, optionally, threshold. Two elements give a threshold of
    // 1e-6.
    if (value->m_nType != VXData::STRING || (value->m_nElements != 3 && value->m_nElements != 2))
        throw VXErr::kGliderParmShape;
    const std::string& law = value->GetStringAt(0);
    const double time = StringToReal(value->GetStringAt(1));
    const double threshold = value->m_nElements == 3 ? StringToReal(value->GetStringAt(2)) : 1e-6;
    if (!std::isfinite(time) || time < 0.0 || !std::isfinite(threshold) || threshold < 0.0)
        throw VXErr::kGliderParmNumbers;
    m_GliderBank.Configure(name, law, time, threshold);
}

void AlgoBase::SetGlider(const std::string& name, int lawIndex, double time, double threshold)
{
    // Checked before the value is allocated and before the index reaches GetTypeName.
    if (lawIndex < 0 || lawIndex >= Glider::kTypeCount)
        throw VXErr::kUnknownGliderType;
    // Sent as text through the parameter, so a call from code takes the same route and checks in
    // OnGliderParm as a value set by name.
    auto* value = new VXData(std::vector<uint32_t>{3}, VXData::STRING);
    value->AppendString(Glider::GetTypeName(lawIndex));
    value->AppendString(RealToString(time));
    value->AppendString(RealToString(threshold));
    m_DataParms.SetDataParm(GliderBank::AddPrefix(name), value);
}

std::string AlgoBase::RealToString(double value)
{
    char buffer[64];
    // Sixteen significant digits without trailing zeros, so 0.1 gives "0.1". The longest result is
    // far shorter than the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    return std::string(buffer, result.ptr);
}

double AlgoBase::StringToReal(const std::string& text)
{
    // The C library's "%lf" follows the process locale, and a host may run with a decimal
    // comma; from_chars always reads the C form.
    const char* p = text.c_str();
    const char* end = p + text.size();
    // strchr also finds the terminating zero of its list, so the test of *p keeps an embedded zero
    // character from counting as a blank.
    while (p < end && std::strchr(" \t\n\v\f\r", *p) && *p)
        ++p;
    if (p == end)
        throw VXErr::kNotANumber;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
        // from_chars would accept a minus here itself, and "--5" would come out as 5; a second
        // sign therefore counts as no number and gives 0.
        if (p < end && (*p == '+' || *p == '-'))
            return 0.0;
    }
    double value = 0.0;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        // A hexadecimal number, as "%lf" reads it; "0x" with no digits is the number 0.
        const auto hex = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (hex.ec == std::errc())
            return negative ? -value : value;
    }
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars leaves value unchanged in this case and does not say which side was passed, so
    // the sign of the exponent decides: "1e-400" gives 0 and "1e400" infinity.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large gives infinity, too small zero, as the C library does.
        const char* exponent = std::find_if(p, result.ptr, [](char ch) { return ch == 'e' || ch == 'E'; });
        const bool tiny = exponent + 1 < result.ptr && exponent[1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}
