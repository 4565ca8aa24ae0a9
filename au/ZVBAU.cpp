/*
 * Runs a single VST effect behind the Audio Unit interface by turning unit calls into dispatcher
 * requests and process calls on its effect record. Construction opens the effect and reads its
 * channel pairs, rates, names and presets; the later steps size and check everything against those
 * answers. Initialize accepts a channel pair and a rate, allocates the buffers and restarts the
 * effect, and only then can Render take a slice of more than zero frames. MIDI reaches Render
 * through a queue, which is open between Initialize and Cleanup. A locked set of living adaptors
 * lets other code test a pointer before using it.
 */
#include "au/ZVBAU.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <utility>

namespace zvbau
{

using platform::au::Put;
using platform::au::Take;

namespace
{

// NewBuffer and FreeBuffers must both pass this value: memory from aligned operator new has to be
// released with the same alignment.
constexpr std::align_val_t kBufferAlignment{16};

// A capability question and the channel counts it stands for. ReadCapabilities sends the key to
// the effect, and a supported row becomes an au::ChannelInfo offered to the host.
struct ChannelPair
{
    const char* key;
    int16_t inputs;
    int16_t outputs;
};

// clang-format off
constexpr ChannelPair kChannelPairs[ZVBAU::kChannelPairCount] = {
    {"0in1out", 0, 1}, {"0in2out", 0, 2}, {"0in4out", 0, 4}, {"0in6out", 0, 6}, {"0in8out", 0, 8},
    {"1in1out", 1, 1}, {"1in2out", 1, 2}, {"1in4out", 1, 4}, {"1in6out", 1, 6}, {"1in8out", 1, 8},
    {"2in1out", 2, 1}, {"2in2out", 2, 2}, {"2in4out", 2, 4}, {"2in6out", 2, 6}, {"2in8out", 2, 8},
    {"4in1out", 4, 1}, {"4in2out", 4, 2}, {"4in4out", 4, 4}, {"4in6out", 4, 6}, {"4in8out", 4, 8},
    {"6in1out", 6, 1}, {"6in2out", 6, 2}, {"6in4out", 6, 4}, {"6in6out", 6, 6}, {"6in8out", 6, 8},
    {"8in1out", 8, 1}, {"8in2out", 8, 2}, {"8in4out", 8, 4}, {"8in6out", 8, 6}, {"8in8out", 8, 8},
};

// Asked one by one in ReadCapabilities, and only when the effect neither offers a continuous range
// nor leaves the question open.
constexpr struct
{
    const char* key;
    double rate;
} kRates[] = {
    {"sampleRate_44100", 44100.0}, {"sampleRate_48000", 48000.0}, {"sampleRate_88200", 88200.0},
    {"sampleRate_96000", 96000.0}, {"sampleRate_176400", 176400.0}, {"sampleRate_192000", 192000.0},
};
// clang-format on

std::mutex g_liveAdaptorsLock;

// The set is built on first use. The caller must hold g_liveAdaptorsLock for as long as it uses
// the returned reference.
std::set<const void*>& LiveAdaptors()
{
    static std::set<const void*> adaptors;
    return adaptors;
}

// Dependent parameters of this product: (parameter ID, dependent IDs..., -1) records ended by
// -1; a record without dependents stands for all parameters. The product has none.
constexpr int32_t kDependentParameters[] = {-1};

} // namespace

// Walks the records from the front and collects those owned by id. The present list ends at once,
// so the result is empty. With {3, 5, 6, -1, -1}, id 3 would give 5 and 6; with {3, -1, -1} and a
// count of 4 it would give 0 to 3.
std::vector<int32_t> DependentsOf(int32_t id, int32_t count)
{
    std::vector<int32_t> dependents;
    for (size_t at = 0; kDependentParameters[at] >= 0;)
    {
        const int32_t owner = kDependentParameters[at++];
        const size_t first = at;
        while (kDependentParameters[at] >= 0)
            ++at;
        if (owner == id)
        {
            if (first == at)
                for (int32_t i = 0; i < count; ++i)
                    dependents.push_back(i);
            else
                dependents.assign(kDependentParameters + first, kDependentParameters + at);
        }
        // Steps over the -1 that closes this record; the loop condition then sees either the next
        // owner or the final -1.
        ++at;
    }
    return dependents;
}

namespace
{

// The zeros matter: Render hands the adaptor's own input buffers to the effect as silence.
// FreeBuffers releases the memory.
float* NewBuffer(uint32_t frames)
{
    auto* buffer = static_cast<float*>(::operator new(sizeof(float) * frames, kBufferAlignment));
    std::memset(buffer, 0, sizeof(float) * frames);
    return buffer;
}

// A text the effect writes into a buffer of ours: room beyond the interface's limits, and a
// NUL at the end whatever the effect wrote.
struct EffectText
{
    char text[256] = {};
    // Overwrites the last byte, so at most 255 characters survive and a later read stays inside
    // the buffer.
    const char* Terminated()
    {
        text[sizeof(text) - 1] = '\0';
        return text;
    }
};

} // namespace

// ---- 5.1 output element

uint32_t OutputElement_5dot1::GetChannelLayoutTags(uint32_t* tags, uint32_t capacity) const
{
    // The count is returned even when tags is null or has no room, so a caller can ask for the
    // size first.
    if (tags && capacity > 0)
        tags[0] = au::kChannelLayoutTag5dot1;
    return 1;
}

// A null layout asks for the size only. Otherwise the tag alone describes the layout and the
// remaining bytes are zero.
uint32_t OutputElement_5dot1::GetAudioChannelLayout(au::ChannelLayout* layout) const
{
    if (layout)
    {
        std::memset(layout, 0, sizeof(au::ChannelLayout));
        layout->tag = au::kChannelLayoutTag5dot1;
    }
    return sizeof(au::ChannelLayout);
}

// ---- construction

ZVBAU::ZVBAU(au::ComponentInstance* instance, VstEntry entry) : au::MidiEffectBase(instance, 1, 1)
{
    {
        // The adaptor counts as live before the effect exists, so IsLive already answers true
        // while the entry and Open run. The lock is released before the entry is called, because
        // the mutex is not recursive and IsLive takes it too.
        const std::lock_guard<std::mutex> hold(g_liveAdaptorsLock);
        LiveAdaptors().insert(this);
    }
    // A null entry is treated like an entry that returns no effect: the adaptor leaves the live
    // set again and the constructor throws.
    m_effect = entry ? entry(&ZVBAU::HostCallback) : nullptr;
    if (!m_effect || !m_effect->dispatcher)
    {
        const std::lock_guard<std::mutex> hold(g_liveAdaptorsLock);
        LiveAdaptors().erase(this);
    }
    if (!m_effect || !m_effect->dispatcher)
        throw au::kErrFailedInitialization;
    try
    {
        Open();
    }
    catch (...)
    {
        // A failed construction runs no destructor: the effect is closed here.
        Dispatch(vst::effClose);
        m_effect = nullptr;
        const std::lock_guard<std::mutex> hold(g_liveAdaptorsLock);
        LiveAdaptors().erase(this);
        throw;
    }
}

// The order counts. The effect is opened before it is questioned, the channel maxima from
// ReadCapabilities size the arrays below, and the parameter defaults are read before
// TakeFactoryPresets starts switching programs.
void ZVBAU::Open()
{
    Dispatch(vst::effOpen);
    ReadCapabilities();
    m_pluginInputs = static_cast<uint32_t>(std::max(0, m_effect->numInputs));
    m_pluginOutputs = static_cast<uint32_t>(std::max(0, m_effect->numOutputs));
    // Gives the effect this adaptor's address, which the host callback later asks back to find the
    // adaptor.
    Dispatch(vst::effVendorSpecific, kHandshakeIndex, kHandshakeSet, this);
    vst::VstSpeakerArrangement* arrangements[2] = {nullptr, nullptr};
    // The effect writes two pointers, the input one through the value argument and the output one
    // through ptr. Both stay null if it does not answer, so a user must test them. The adaptor
    // keeps the pointers, not copies of the arrangements.
    Dispatch(vst::effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangements[0]),
             &arrangements[1]);
    m_inputArrangement = arrangements[0];
    m_outputArrangement = arrangements[1];

    const int32_t count = ParameterCount();
    m_gestureOpen = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(std::max(count, 1)));
    // Room for the widest supported pair or the effect's own count, whichever is larger: an effect
    // with 2 inputs that also supports 8in8out gets 8 input pointers. AllocateBuffers and Render
    // take their channel counts from the sizes of these vectors.
    const uint32_t inputs = std::max(m_maxInputs, m_pluginInputs);
    const uint32_t outputs = std::max(m_maxOutputs, m_pluginOutputs);
    m_inputConnected = std::make_unique<std::atomic<uint8_t>[]>(std::max(inputs, 1u));
    m_outputConnected = std::make_unique<std::atomic<uint8_t>[]>(std::max(outputs, 1u));
    m_inputPointers.assign(inputs, nullptr);
    m_outputPointers.assign(outputs, nullptr);

    // One name string per parameter, handed out with a reference per call; the defaults are
    // the values the effect opened with.
    for (int32_t id = 0; id < count; ++id)
    {
        EffectText name;
        Dispatch(vst::effGetParamName, id, 0, name.text);
        m_parameterNames.push_back(cf::String::Create(name.Terminated(), cf::Encoding::MacRoman));
        const float opened = m_effect->getParameter(m_effect, id);
        // Clamping alone would let NaN through, so a value that is not finite becomes 0. An opened
        // value of 1.5 is kept as 1.0.
        m_parameterDefaults.push_back(std::isfinite(opened) ? std::clamp(opened, 0.0f, 1.0f) : 0.0f);
    }
    // The factory names and bank come from the bank the effect opened with, before any
    // state can be restored into it.
    TakeFactoryPresets();
    m_restartPending = true;
}

// Teardown runs from the outside in: the adaptor stops counting as live, the view lets go, the
// effect closes, and the buffers it was handed are freed last.
ZVBAU::~ZVBAU()
{
    {
        const std::lock_guard<std::mutex> hold(g_liveAdaptorsLock);
        LiveAdaptors().erase(this);
    }
    // A host may close the unit before its view: the view lets go of the effect and editor
    // the close below deletes, and answers the host's events as not handled from then on.
    m_view.store(nullptr, std::memory_order_release);
    // The member is cleared before the call, so a ForgetView made from inside UnitClosing finds
    // nothing left to clear. IsLive on the view guards against a pointer to a view that is already
    // gone.
    if (au::ViewBase* view = std::exchange(m_shownView, nullptr); view && au::ViewBase::IsLive(view))
        view->UnitClosing();
    if (m_effect)
        Dispatch(vst::effClose); // deletes the effect and its editor
    FreeBuffers();
}

// Compares the address and does not dereference it, so a stale pointer may be passed. The answer
// holds for the moment of the call.
bool ZVBAU::IsLive(const void* adaptor)
{
    const std::lock_guard<std::mutex> hold(g_liveAdaptorsLock);
    return adaptor && LiveAdaptors().count(adaptor) != 0;
}

void ZVBAU::ForgetView(const au::ViewBase* view)
{
    if (m_shownView == view)
        m_shownView = nullptr;
    au::ViewBase* expected = const_cast<au::ViewBase*>(view);
    // Clears the registered view only if it is still this one; a different view stored in the
    // meantime stays. The const_cast above serves the comparison, and nothing is written through
    // the pointer.
    m_view.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

// Requires a non-null m_effect with a dispatcher and does not test for it; the constructor throws
// when either is missing.
intptr_t ZVBAU::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float option) const
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, option);
}

// Fills the channel and rate limits from the effect's answers, where 1 means yes, -1 means no and
// 0 means it does not know. The pair list is appended to, so this runs once per adaptor, from
// Open.
void ZVBAU::ReadCapabilities()
{
    auto canDo = [&](const char* key) { return Dispatch(vst::effCanDo, 0, 0, const_cast<char*>(key)); };
    m_canMono = (m_effect->flags & vst::effFlagsCanMono) != 0;
    bool any = false;
    for (size_t i = 0; i < kChannelPairCount; ++i)
    {
        m_pairSupported[i] = canDo(kChannelPairs[i].key) == 1;
        any = any || m_pairSupported[i];
    }
    // An effect that confirms no pair is judged by its own counts. With 2 inputs and 2 outputs it
    // gets 2in2out, and also 1in2out if it can take mono. Counts outside the table, such as 3
    // outputs, leave the list empty, and Initialize then refuses every format.
    if (!any)
    {
        for (size_t i = 0; i < kChannelPairCount; ++i)
            m_pairSupported[i] = kChannelPairs[i].outputs == m_effect->numOutputs &&
                                 (kChannelPairs[i].inputs == m_effect->numInputs ||
                                  (m_canMono && kChannelPairs[i].inputs == 1));
    }
    for (size_t i = 0; i < kChannelPairCount; ++i)
    {
        if (!m_pairSupported[i])
            continue;
        m_channels.push_back(au::ChannelInfo{kChannelPairs[i].inputs, kChannelPairs[i].outputs});
        m_maxInputs = std::max<uint32_t>(m_maxInputs, static_cast<uint32_t>(kChannelPairs[i].inputs));
        m_maxOutputs = std::max<uint32_t>(m_maxOutputs, static_cast<uint32_t>(kChannelPairs[i].outputs));
    }
    const intptr_t continuous = canDo("sampleRateContinuous");
    const intptr_t discrete = canDo("sampleRateDiscrete");
    // A yes to discrete rates wins over a continuous range. Without it, a continuous yes sets a
    // range, "does not know" admits any rate, and a continuous no falls through to the table.
    if (discrete != 1 && continuous == 1)
    {
        m_rateRestricted = true;
        m_rateContinuous = true;
        // Here the answer is the rate itself, in whole hertz, not a yes or no.
        m_minRate = static_cast<double>(canDo("sampleRateMin"));
        m_maxRate = static_cast<double>(canDo("sampleRateMax"));
    }
    else if (discrete != 1 && continuous != -1)
    {
        m_rateRestricted = false;
    }
    else
    {
        for (const auto& rate : kRates)
            if (canDo(rate.key) == 1)
                m_allowedRates.push_back(rate.rate);
        // If no table rate is confirmed, the effect counts as unrestricted; an empty list does not
        // refuse everything.
        m_rateRestricted = !m_allowedRates.empty();
    }
}

bool ZVBAU::RatePasses(double rate) const
{
    if (!std::isfinite(rate) || rate <= 0.0 || rate > au::kMaxSampleRate)
        return false;
    if (!m_rateRestricted)
        return true;
    // Hosts may carry small fractions: 44099.98 rounds to 44100 and matches a listed 44100, while
    // 44100.6 becomes 44101 and does not.
    const double rounded = std::round(rate);
    if (m_rateContinuous)
        return m_minRate <= m_maxRate && rounded >= m_minRate && rounded <= m_maxRate;
    return std::find(m_allowedRates.begin(), m_allowedRates.end(), rounded) != m_allowedRates.end();
}

// Changes the channel counts only; each element keeps its own sample rate. A side with 0 channels
// is left as it is.
void ZVBAU::SetStreamFormats(uint32_t inputs, uint32_t outputs)
{
    if (au::IOElement* input = GetIOElement(au::kScopeInput, 0); input && inputs > 0)
        input->SetStreamFormat(au::CanonicalFormat(input->GetStreamFormat().sampleRate, inputs));
    if (au::IOElement* output = GetIOElement(au::kScopeOutput, 0); output && outputs > 0)
        output->SetStreamFormat(au::CanonicalFormat(output->GetStreamFormat().sampleRate, outputs));
}

// Depends on the channel counts and output arrangement that Open stores, so elements made after it
// get the effect's real layout. The 5.1 element is used for any output element when the
// arrangement says so; a null arrangement falls back to the base class.
au::UnitElement* ZVBAU::CreateElement(au::Scope scope, au::Element element)
{
    au::UnitElement* made = nullptr;
    if (scope == au::kScopeOutput && m_outputArrangement && m_outputArrangement->type == vst::kSpeakerArr51)
        made = new OutputElement_5dot1(*this);
    else
        made = au::MidiEffectBase::CreateElement(scope, element);
    if (scope == au::kScopeGlobal)
        made->UseIndexedParameters(static_cast<uint32_t>(ParameterCount()));
    // A fresh unit offers the effect's own pair, not the current counts (none yet).
    if (scope == au::kScopeInput || scope == au::kScopeOutput)
    {
        auto* io = static_cast<au::IOElement*>(made);
        const uint32_t channels = scope == au::kScopeInput ? m_pluginInputs : m_pluginOutputs;
        // A side on which the effect has no channels still gets a stereo format.
        io->SetStreamFormat(au::CanonicalFormat(44100.0, channels > 0 ? channels : 2));
    }
    return made;
}

// Selects each program in turn because the name request answers for the current one, then returns
// to program 0. It therefore changes the effect's state and must not run once a state has been
// restored.
void ZVBAU::TakeFactoryPresets()
{
    m_factoryPresets = au::PresetList::Create();
    for (int32_t i = 0; i < m_effect->numPrograms; ++i)
    {
        EffectText name;
        // Stays as the name if the effect writes nothing, for example "Preset 0".
        std::snprintf(name.text, sizeof(name.text), "Preset %i", static_cast<int>(i));
        Dispatch(vst::effBeginSetProgram);
        Dispatch(vst::effSetProgram, 0, i);
        Dispatch(vst::effEndSetProgram);
        Dispatch(vst::effGetProgramName, 0, 0, name.text);
        m_factoryPresets->Add(i, cf::String::Create(name.Terminated(), cf::Encoding::MacRoman).Get());
    }
    Dispatch(vst::effBeginSetProgram);
    Dispatch(vst::effSetProgram, 0, 0);
    Dispatch(vst::effEndSetProgram);
    if (m_effect->flags & vst::effFlagsProgramChunks)
    {
        void* data = nullptr;
        // Index 0 asks for the whole bank, not a single program. The memory belongs to the effect,
        // so the bytes are copied.
        const intptr_t size = Dispatch(vst::effGetChunk, 0, 0, &data);
        if (data && size > 0)
            m_factoryBank.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
}

// ---- lifecycle

void ZVBAU::AllocateBuffers()
{
    // Makes a second Initialize without a Cleanup between them release the earlier buffers.
    FreeBuffers();
    const uint32_t frames = std::max(GetMaxFramesPerSlice(), 1u);
    for (size_t i = 0; i < m_inputPointers.size(); ++i)
        m_ownInputs.push_back(NewBuffer(frames));
    for (size_t i = 0; i < m_outputPointers.size(); ++i)
        m_ownOutputs.push_back(NewBuffer(frames));
    m_bufferFrames = frames;
    // Reserved here so that Render need not grow them. With 512 frames there is room for 512
    // events and 513 event pointers.
    m_midiEvents.assign(frames, vst::VstMidiEvent{});
    m_midiListStorage.assign(offsetof(vst::VstEvents, events) + sizeof(vst::VstEvent*) * (frames + 1), 0);
}

// May be called repeatedly, since the lists are emptied. With m_bufferFrames at 0, Render refuses
// any slice that has frames before it touches a buffer.
void ZVBAU::FreeBuffers()
{
    for (float* buffer : m_ownInputs)
        ::operator delete(buffer, kBufferAlignment);
    for (float* buffer : m_ownOutputs)
        ::operator delete(buffer, kBufferAlignment);
    m_ownInputs.clear();
    m_ownOutputs.clear();
    m_bufferFrames = 0;
    m_midiEvents.clear();
    m_midiListStorage.clear();
}

// Checks come first: a refused channel pair or rate returns before buffers are allocated or MIDI
// is accepted.
OSStatus ZVBAU::Initialize()
{
    const OSStatus base = au::MidiEffectBase::Initialize();
    if (base != au::kNoErr)
        return base;
    const au::IOElement* input = GetIOElement(au::kScopeInput, 0);
    const au::IOElement* output = GetIOElement(au::kScopeOutput, 0);
    const auto inputs = static_cast<int16_t>(input ? input->ChannelCount() : 0);
    const auto outputs = static_cast<int16_t>(output ? output->ChannelCount() : 0);
    // Both counts must match one listed pair, and a missing element counts as 0 channels. With
    // 1in1out and 2in2out listed, 1 in and 2 out is refused although each count occurs.
    const bool listed = std::any_of(m_channels.begin(), m_channels.end(),
                                    [&](const au::ChannelInfo& pair)
                                    { return pair.inChannels == inputs && pair.outChannels == outputs; });
    if (!listed)
        return au::kErrFormatNotSupported;
    m_currentInputs = static_cast<uint32_t>(inputs);
    m_currentOutputs = static_cast<uint32_t>(outputs);
    SetStreamFormats(m_currentInputs, m_currentOutputs);
    if (!RatePasses(GetOutputSampleRate()))
        return au::kErrFormatNotSupported;
    m_rate = GetOutputSampleRate();
    Dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(m_rate));
    // The effect answers in samples: 22050 at a rate of 44100 gives 0.5 seconds. RatePasses has
    // already ruled out a zero rate.
    m_tailSeconds.store(static_cast<double>(Dispatch(vst::effGetTailSize)) / m_rate,
                        std::memory_order_relaxed);

    // Only the first Initialize selects a preset; a later one keeps the current settings.
    if (!m_everInitialized)
    {
        m_everInitialized = true;
        if (m_factoryPresets->Count() > 0)
            SetAFactoryPresetAsCurrent(m_factoryPresets->At(0));
        PropertyChanged(au::kPropertyPresentPreset, au::kScopeGlobal, 0);
    }
    AllocateBuffers();
    MidiRecord stale{};
    // Events left from an earlier run must not sound in this one. The queue is emptied while it is
    // still closed to new events.
    while (m_midiQueue.Pop(stale))
    {
    }
    m_midiAccepting.store(true, std::memory_order_release);
    for (uint32_t i = 0; i < m_inputPointers.size(); ++i)
        m_inputConnected[i].store(i < m_currentInputs ? 1 : 0, std::memory_order_relaxed);
    for (uint32_t i = 0; i < m_outputPointers.size(); ++i)
        m_outputConnected[i].store(i < m_currentOutputs ? 1 : 0, std::memory_order_relaxed);
    // Always restart here: a slice size set before (the usual order) has run a restart at
    // the construction rate, and this rate must reach the processing.
    m_restartPending = true;
    Restart();
    return au::kNoErr;
}

// Switches the effect off, sets rate and block size, and switches it on again, because VST effects
// expect these to change only while suspended. Does nothing unless a restart is pending.
void ZVBAU::Restart()
{
    if (!m_restartPending)
        return;
    m_restartPending = false;
    Dispatch(vst::effMainsChanged, 0, 0);
    m_rate = GetOutputSampleRate();
    Dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(m_rate));
    Dispatch(vst::effSetBlockSize, 0, static_cast<intptr_t>(GetMaxFramesPerSlice()));
    Dispatch(vst::effMainsChanged, 0, 1);
    // Read after the effect is running again, as the delay may depend on the new rate. 441 samples
    // at 44100 give 0.01 seconds, and hosts are told only of a change.
    const double latency = static_cast<double>(m_effect->initialDelay) / m_rate;
    if (latency != m_latencySeconds.load(std::memory_order_relaxed))
    {
        m_latencySeconds.store(latency, std::memory_order_relaxed);
        PropertyChanged(au::kPropertyLatency, au::kScopeGlobal, 0);
    }
    m_started = true;
}

OSStatus ZVBAU::Reset(au::Scope scope, au::Element element)
{
    m_restartPending = true;
    Restart();
    return au::MidiEffectBase::Reset(scope, element);
}

// A size of 0 is ignored. The base class takes the new size first, since Restart reads it back.
// The buffers keep their length until the next Initialize.
void ZVBAU::SetMaxFramesPerSlice(uint32_t frames)
{
    if (frames == 0)
        return;
    au::MidiEffectBase::SetMaxFramesPerSlice(frames);
    m_restartPending = true;
    Restart();
}

void ZVBAU::Cleanup()
{
    // Closed first, so that events arriving during the teardown are dropped.
    m_midiAccepting.store(false, std::memory_order_release);
    au::MidiEffectBase::Cleanup();
    FreeBuffers();
    m_started = false;
}

// ---- rendering

OSStatus ZVBAU::Render(uint32_t& actionFlags, const au::TimeStamp& timeStamp, uint32_t frames)
{
    // Also refuses slices outside Initialize and Cleanup, when m_bufferFrames is 0.
    if (frames > m_bufferFrames)
        return au::kErrTooManyFramesToProcess;
    m_renderTime = timeStamp;
    UpdateTimeInfo();

    const size_t inputs = m_inputPointers.size();
    const size_t outputs = m_outputPointers.size();
    au::InputElement* input = m_currentInputs > 0 ? GetInput(0) : nullptr;
    if (input && input->PullInput(actionFlags, timeStamp, 0, frames) == au::kNoErr)
    {
        const au::AudioBufferList& pulled = input->GetBufferList();
        // Inputs beyond the pulled buffers repeat buffer 0: a mono source feeds both inputs of a
        // stereo effect.
        const uint32_t count = std::min<uint32_t>(pulled.numberBuffers, static_cast<uint32_t>(inputs));
        for (size_t i = 0; i < inputs; ++i)
            m_inputPointers[i] =
                static_cast<float*>(au::BufferAt(pulled, i < count ? static_cast<uint32_t>(i) : 0).data);
    }
    else
    {
        // A failed pull does not fail the slice; the effect runs on silence.
        for (size_t i = 0; i < inputs; ++i)
            m_inputPointers[i] = m_ownInputs[i]; // silence
    }

    // Output elements are laid end to end: with two stereo elements, the first buffer of the
    // second one is output 2.
    size_t filled = 0;
    for (au::Element e = 0; e < ElementCount(au::kScopeOutput) && filled < outputs; ++e)
    {
        au::AudioBufferList* list = GetOutput(e)->GetBufferList();
        for (uint32_t b = 0; list && b < list->numberBuffers && filled < outputs; ++b)
            m_outputPointers[filled++] = static_cast<float*>(au::BufferAt(*list, b).data);
    }
    for (size_t i = filled; i < outputs; ++i)
    {
        // Outputs the host gave no buffer for still need a valid pointer. The buffer is cleared
        // because it holds the previous slice.
        std::memset(m_ownOutputs[i], 0, sizeof(float) * frames);
        m_outputPointers[i] = m_ownOutputs[i];
    }

    // The adaptor copies the input through only when the effect has not accepted the bypass
    // itself; otherwise the effect keeps processing.
    if (m_bypass.load(std::memory_order_relaxed) && !m_bypassAccepted.load(std::memory_order_relaxed))
    {
        for (size_t i = 0; i < outputs; ++i)
        {
            const float* source = inputs == 0 ? m_ownInputs.empty() ? nullptr : m_ownInputs[0]
                                              : m_inputPointers[i < inputs ? i : 0];
            // Outputs without a matching input take input 0, and nothing is copied when a buffer
            // is its own source. With no source at all the output is zeroed.
            if (source && source != m_outputPointers[i])
                std::memmove(m_outputPointers[i], source, sizeof(float) * frames);
            else if (!source)
                std::memset(m_outputPointers[i], 0, sizeof(float) * frames);
        }
    }
    else
    {
        // Events beyond the slice's frame count are dropped.
        auto* list = reinterpret_cast<vst::VstEvents*>(m_midiListStorage.data());
        int32_t count = 0;
        MidiRecord record{};
        while (m_midiQueue.Pop(record))
        {
            // The limit is the allocated slice size, not this slice's length: with buffers for 512
            // frames, a 64-frame slice still takes 512 events. The loop goes on draining, so
            // surplus events are counted and do not reach the next slice.
            if (static_cast<size_t>(count) >= m_midiEvents.size())
            {
                m_midiDroppedInRender.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            vst::VstMidiEvent& event = m_midiEvents[static_cast<size_t>(count)];
            event = vst::VstMidiEvent{};
            event.type = vst::kVstMidiType;
            event.byteSize = sizeof(vst::VstMidiEvent);
            // Keeps the event inside the slice: an offset of 600 in 512 frames becomes 511, and an
            // empty slice gives 0.
            event.deltaFrames = static_cast<int32_t>(std::min(record.offset, frames > 0 ? frames - 1 : 0));
            event.midiData[0] = record.bytes[0];
            event.midiData[1] = record.bytes[1];
            event.midiData[2] = record.bytes[2];
            event.noteOffVelocity = 64;
            // Writes into the pointer table inside the byte storage. The event addresses stay
            // valid because m_midiEvents is not resized while rendering.
            reinterpret_cast<vst::VstEvent**>(m_midiListStorage.data() +
                                              offsetof(vst::VstEvents, events))[count] =
                reinterpret_cast<vst::VstEvent*>(&event);
            ++count;
        }
        if (count > 0)
        {
            list->numEvents = count;
            Dispatch(vst::effProcessEvents, 0, 0, list);
        }
        if (m_effect->processReplacing)
            m_effect->processReplacing(m_effect, m_inputPointers.data(), m_outputPointers.data(),
                                       static_cast<int32_t>(frames));
    }

    const double tail = static_cast<double>(Dispatch(vst::effGetTailSize)) / m_rate;
    if (tail != m_tailSeconds.load(std::memory_order_relaxed))
    {
        m_tailSeconds.store(tail, std::memory_order_relaxed);
        PropertyChanged(au::kPropertyTailTime, au::kScopeGlobal, 0);
    }
    // PullInput received the flags by reference and may have marked silence, yet the effect can
    // still sound, for example in its tail.
    actionFlags &= ~au::kRenderOutputIsSilence;
    return au::kNoErr;
}

OSStatus ZVBAU::HandleMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                                uint32_t offset)
{
    // Before Initialize and after Cleanup nothing renders: the event is dropped.
    if (!m_midiAccepting.load(std::memory_order_acquire))
        return au::kNoErr;
    // Rebuilds the status byte, so 0x90 on channel 2 becomes 0x92. A full queue still answers
    // kNoErr; the loss shows up in DroppedMidiEvents.
    m_midiQueue.Push(MidiRecord{{static_cast<uint8_t>(status | channel), data1, data2}, offset});
    return au::kNoErr;
}

OSStatus ZVBAU::SetConnection(const au::Connection& connection)
{
    // Inputs the effect does not have are not reported to it, but the base class gets every
    // connection. A null source unit means the input was disconnected.
    if (connection.destInputNumber < m_pluginInputs && connection.destInputNumber < m_inputPointers.size())
    {
        const bool connected = connection.sourceUnit != nullptr;
        m_inputConnected[connection.destInputNumber].store(connected ? 1 : 0, std::memory_order_relaxed);
        Dispatch(vst::effConnectInput, static_cast<int32_t>(connection.destInputNumber), connected ? 1 : 0);
    }
    return au::MidiEffectBase::SetConnection(connection);
}

// Judges each side alone, as a host sets input and output separately; Initialize checks the
// combination. The effect's own count passes even when no listed pair has it.
bool ZVBAU::ValidFormat(au::Scope scope, au::Element element, const au::StreamFormat& format) const
{
    auto pairHas = [&](bool inputSide, uint32_t channels)
    {
        return std::any_of(
            m_channels.begin(), m_channels.end(),
            [&](const au::ChannelInfo& pair)
            { return static_cast<uint32_t>(inputSide ? pair.inChannels : pair.outChannels) == channels; });
    };
    if (scope == au::kScopeOutput && format.channelsPerFrame != m_pluginOutputs &&
        !pairHas(false, format.channelsPerFrame))
        return false;
    if (scope == au::kScopeInput && format.channelsPerFrame != m_pluginInputs &&
        !pairHas(true, format.channelsPerFrame))
        return false;
    // Render treats the buffers as 32-bit floats, so no other sample format may get through.
    if (format.formatId != au::kFormatLinearPcm || format.bitsPerChannel != 32 ||
        format.formatFlags != au::kFormatFlagsCanonical || !RatePasses(format.sampleRate))
        return false;
    return au::MidiEffectBase::ValidFormat(scope, element, format);
}

// The host receives a pointer into m_channels, so that list must not change after Open.
uint32_t ZVBAU::SupportedNumChannels(const au::ChannelInfo** pairs) const
{
    if (pairs)
        *pairs = m_channels.data();
    return static_cast<uint32_t>(m_channels.size());
}

// Writes one description, matching GetNumCustomUIComponents; the caller provides the room. The
// effect's unique ID is the subtype that identifies its view.
void ZVBAU::GetUIComponentDescs(au::ComponentDescription* descriptions) const
{
    descriptions[0] = au::ComponentDescription{kViewType, static_cast<uint32_t>(m_effect->uniqueID),
                                               kViewManufacturer, 0, 0};
}

} // namespace zvbau
