// The VST host callback of the wrapped effect: its requests answered in Audio Unit terms.
#include "au/ZVBAU.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zvbau
{

namespace
{

// Turns the requests a wrapped VST effect makes of its host into reads and updates of the Audio
// Unit that wraps it. HostCallback is the entry: it finds the adaptor by asking the effect itself
// through AdaptorOf, then lets AnswerHostRequest pick the answer by opcode. Parameter gestures are
// tracked in m_gestureOpen, shared by the automation and the begin/end edit cases. UpdateTimeInfo
// refills m_timeInfo from m_renderTime, and the time request hands out the address of that same
// record.
constexpr char kVendorString[] = "Kvendal";
constexpr char kProductString[] = "Q5T Reverb";
constexpr intptr_t kHostVersion = 2300;
constexpr intptr_t kHostVendorVersion = 30;

ZVBAU* AdaptorOf(vst::AEffect* effect)
{
    // An effect without a dispatcher cannot be asked, and one without an object is taken as having
    // no adaptor yet.
    if (!effect || !effect->dispatcher || !effect->object)
        return nullptr;
    // The answer is an integer carrying the adaptor's address. An answer of 0 becomes a null
    // adaptor, which the cases in AnswerHostRequest have to allow for.
    return reinterpret_cast<ZVBAU*>(
        effect->dispatcher(effect, vst::effVendorSpecific, kHandshakeIndex, kHandshakeGet, nullptr, 0.0f));
}

} // namespace

intptr_t AnswerHostRequest(ZVBAU* adaptor, vst::AEffect* effect, int32_t opcode, int32_t index,
                           intptr_t value, void* ptr, float option)
{
    switch (opcode)
    {
    case vst::audioMasterAutomate:
        // The index comes from the effect and subscripts m_gestureOpen below, where -1 would turn
        // into a huge size_t.
        if (adaptor && effect && index >= 0 && index < effect->numParams)
        {
            const au::AudioUnitParameter parameter{adaptor->GetComponentInstance(),
                                                   static_cast<au::ParameterId>(index), au::kScopeGlobal, 0};
            // The value is read back from the effect instead of taken from the option argument, so
            // the host hears what the effect holds now.
            au::ParameterSet(parameter, effect->getParameter(effect, index));
            // Inside the effect's own begin/end bracket the host heard the begin already: a
            // begin per automation step would leave it with gestures that never end.
            au::ViewBase* view = adaptor->GetRegisteredView();
            if (view &&
                adaptor->m_gestureOpen[static_cast<size_t>(index)].load(std::memory_order_acquire) == 0)
                view->TellListener(parameter, au::ViewEventId::MouseDownInControl, nullptr);
        }
        return 0;
    case vst::audioMasterVersion:
        return kHostVersion;
    case vst::audioMasterCurrentId:
        return effect ? effect->uniqueID : 0;
    case vst::audioMasterPinConnected:
    {
        // 0 answers connected; an index beyond the channels is not.
        if (!adaptor)
            return 0;
        // A nonzero value asks about an output, zero about an input. With two outputs, index 1
        // reads its connection flag and index 2 answers 1, not connected.
        const bool output = value != 0;
        const size_t count = output ? adaptor->m_outputPointers.size() : adaptor->m_inputPointers.size();
        if (index < 0 || static_cast<size_t>(index) >= count)
            return 1;
        const auto& connected = output ? adaptor->m_outputConnected : adaptor->m_inputConnected;
        return connected[static_cast<size_t>(index)].load(std::memory_order_relaxed) ? 0 : 1;
    }
    case vst::audioMasterGetTime:
        // The effect gets a pointer into the adaptor, not a copy: the next UpdateTimeInfo changes
        // what it points at. Without a valid sample time the answer is 0, which the effect sees as
        // no time record.
        if (adaptor && (adaptor->m_renderTime.flags & au::kTimeStampSampleTimeValid))
            return reinterpret_cast<intptr_t>(&adaptor->m_timeInfo);
        return 0;
    case vst::audioMasterProcessEvents:
        return 0; // the effect's MIDI output goes nowhere
    case vst::audioMasterGetParameterQuantization:
    case vst::audioMasterWillReplaceOrAccumulate:
    case vst::audioMasterGetLanguage:
        return 1;
    case vst::audioMasterIOChanged:
        if (adaptor && effect)
        {
            // The delay is in samples and the host wants seconds: 441 samples at 44100 Hz give
            // 0.01. It is stored before the notification, so a listener that reads the latency at
            // once finds the new value.
            adaptor->m_latencySeconds.store(static_cast<double>(effect->initialDelay) / adaptor->m_rate,
                                            std::memory_order_relaxed);
            adaptor->PropertyChanged(au::kPropertyLatency, au::kScopeGlobal, 0);
        }
        return 0;
    case vst::audioMasterGetVendorString:
        if (!ptr)
            return 0;
        // The size includes the terminating zero. No buffer length comes with the request, so the
        // effect's buffer must hold the whole constant, and a longer constant needs more room
        // there.
        std::memcpy(ptr, kVendorString, sizeof(kVendorString));
        return 1;
    case vst::audioMasterGetProductString:
        if (!ptr)
            return 0;
        std::memcpy(ptr, kProductString, sizeof(kProductString));
        return 1;
    case vst::audioMasterGetVendorVersion:
        return kHostVendorVersion;
    case vst::audioMasterCanDo:
    {
        if (!ptr)
            return -1;
        const char* text = static_cast<const char*>(ptr);
        // The match is exact and case-sensitive. Other texts get -1, a plain no, where 0 would
        // mean "don't know" in VST.
        return std::strcmp(text, "supplyIdle") == 0 || std::strcmp(text, "sendVstTimeInfo") == 0 ? 1 : -1;
    }
    case vst::audioMasterUpdateDisplay:
        // Nothing is drawn here, since the effect may call from any thread. The view's Idle takes
        // the flag with an exchange and redraws then.
        if (adaptor)
            adaptor->m_displayChanged.store(true, std::memory_order_release);
        return 0;
    case vst::audioMasterBeginEdit:
    case vst::audioMasterEndEdit:
    {
        const bool begin = opcode == vst::audioMasterBeginEdit;
        if (!adaptor || !effect || index < 0 || index >= effect->numParams)
            return 0;
        // Without a view there is nobody to tell, and the gesture flag stays as it was.
        au::ViewBase* view = adaptor->GetRegisteredView();
        if (!view)
            return 0;
        std::atomic<uint8_t>& open = adaptor->m_gestureOpen[static_cast<size_t>(index)];
        // One begin per gesture and one end after it, however often the effect asks.
        uint8_t expected = begin ? 0 : 1;
        // Test and change are one atomic step, so two threads cannot both report the same begin.
        // The sequence begin, begin, end, end reaches the listener as one mouse-down and one
        // mouse-up.
        if (!open.compare_exchange_strong(expected, begin ? 1 : 0))
            return 0;
        const au::AudioUnitParameter parameter{adaptor->GetComponentInstance(),
                                               static_cast<au::ParameterId>(index), au::kScopeGlobal, 0};
        view->TellListener(parameter,
                           begin ? au::ViewEventId::MouseDownInControl : au::ViewEventId::MouseUpInControl,
                           nullptr);
        return 0;
    }
    case vst::audioMasterCloseFileSelector:
        return -1;
    default:
        return 0;
    }
}

intptr_t ZVBAU::HostCallback(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float option)
{
    // The version is asked before the effect exists, with no record.
    try
    {
        return AnswerHostRequest(AdaptorOf(effect), effect, opcode, index, value, ptr, option);
    }
    catch (...)
    {
        // Exceptions must not unwind into the effect. It gets the same 0 as for an unknown opcode.
        return 0;
    }
}

// Writes into the record in place without clearing it first. A field whose flag is not set may
// still hold the number of an earlier call, so readers must go by the flags.
void ZVBAU::UpdateTimeInfo()
{
    const au::TimeStamp& time = m_renderTime;
    vst::VstTimeInfo& info = m_timeInfo;
    info.samplePos = time.sampleTime;
    info.sampleRate = m_rate;
    info.nanoSeconds = static_cast<double>(time.hostTime);
    info.smpteOffset = static_cast<int32_t>(time.smpteTime.counter);
    // Audio Unit SMPTE types 0..5 against the VST frame-rate codes.
    static constexpr int32_t kSmpteRates[] = {0, 1, 5, 3, 2, 4};
    // Type 2 becomes code 5, for example. The bound keeps the index inside the table; a type
    // beyond it leaves the previous frame rate standing.
    if (time.smpteTime.type < 6)
        info.smpteFrameRate = kSmpteRates[time.smpteTime.type];
    int32_t flags = 0;
    if (time.flags & au::kTimeStampSmpteTimeValid)
        flags |= vst::kVstSmpteValid;
    if (time.flags & au::kTimeStampHostTimeValid)
        flags |= vst::kVstNanosValid;
    double beat = 0.0;
    double tempo = 0.0;
    // The host's numbers are taken only when an effect can use them: a tempo or time signature
    // that is not a finite, positive number in range is left unflagged rather than converted.
    if (CallHostBeatAndTempo(&beat, &tempo) == au::kNoErr && std::isfinite(tempo) && tempo > 0.0)
    {
        info.tempo = tempo;
        flags |= vst::kVstTempoValid;
    }
    uint32_t toNextBeat = 0;
    float numerator = 0.0f;
    uint32_t denominator = 0;
    double downBeat = 0.0;
    // Converting a float outside the int32_t range is undefined, hence the bound at 2^31, the
    // first float too large. A numerator of 3.5 passes and is cut to 3.
    if (CallHostMusicalTimeLocation(&toNextBeat, &numerator, &denominator, &downBeat) == au::kNoErr &&
        std::isfinite(numerator) && numerator >= 1.0f && numerator < 2147483648.0f &&
        denominator <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
    {
        info.samplesToNextClock = static_cast<int32_t>(toNextBeat);
        info.timeSigNumerator = static_cast<int32_t>(numerator);
        info.timeSigDenominator = static_cast<int32_t>(denominator);
        info.barStartPos = downBeat;
        flags |= vst::kVstBarsValid | vst::kVstTimeSigValid;
    }
    info.flags = flags;
}

} // namespace zvbau
