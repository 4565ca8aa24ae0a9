// The effect's answers to its host: the vendor requests its own dispatcher takes, identity
// and capabilities from the embedded configuration, parameter and program requests on the
// current program, channel configuration, and MIDI events with their assignments.
#include <algorithm>
#include <cstring>
#include <thread>

#include "ZVBLibrary/IZVBEditor.h"
#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBEmbeddedConfig.h"
#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBMidiAssignments.h"
#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPluginAlgorithm.h"
#include "ZVBLibrary/ZVBResultCodes.h"
#include "platform/vst/VstEditorBase.h"

namespace ZVBLibrary
{

using namespace platform::vst;

namespace
{

// A vendor request is matched by its code in index and, except for the short vendor string, by a
// second code in value. These numbers are agreed with the caller, so changing one makes the
// request fall through unanswered.
constexpr int32_t kShortVendorRequest = VstFourCC('K', 'V', 'A', 'U');
constexpr int32_t kWheelRequest = VstFourCC('s', 't', 'C', 'A');
constexpr intptr_t kWheelSelector = VstFourCC('W', 'h', 'e', 'e');
constexpr int32_t kFreezeRequest = VstFourCC('Z', 'e', 'l', 'm');
constexpr intptr_t kFreezeSelector = VstFourCC('f', 'r', 'e', 'z');
constexpr int32_t kAdaptorRequest = VstFourCC('A', 'U', 'I', 'F');
constexpr intptr_t kAdaptorSet = VstFourCC('S', 'E', 'T', 'I');
constexpr intptr_t kAdaptorGet = VstFourCC('G', 'E', 'T', 'I');

// Stands in only when the configuration has no pluginVendorVersion key; a key that is present
// replaces it, even with 0.
constexpr int32_t kDefaultVendorVersion = 1000;

// The configuration's answer to a channel pair is yes only when it is exactly 1.
bool ConfiguredYes(const char* key)
{
    // Starts at 0 because the lookup leaves it alone when the key is absent, so an unlisted
    // channel pair counts as a no, just as a value of 0, 2 or -1 does.
    int32_t answer = 0;
    GetEmbeddedConfigInt(key, &answer);
    return answer == 1;
}

// Clamps a negative count from the host to 0, so loops over the list simply do not run.
int32_t EventCount(const VstEvents* events)
{
    return events != nullptr ? std::max(events->numEvents, 0) : 0;
}

} // namespace

// Takes a few requests before the base class sees them. A vendor request that returns inside the
// block never reaches the base dispatcher; one whose index or value does not match drops out of
// the block and is passed on with its arguments unchanged.
intptr_t ZVBAudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Once an editor of the process times its own idle, the host's idle requests would run
    // every editor a second time, between the timer's calls.
    if (opcode == effEditIdle && VstEditorBase::IsEmbeddedInProcess())
        return 0;
    if (opcode == effVendorSpecific)
    {
        if (index == kShortVendorRequest)
        {
            if (ptr == nullptr)
                return 0;
            // The initial text is the fallback: a lookup that finds no key does not touch the
            // buffer. The request answers 1 either way, and 0 only without a destination.
            char name[kVstMaxVendorStrLen] = "Kvendal";
            GetEmbeddedConfigString("shortVendorString", name, sizeof(name));
            CopyHostText(static_cast<char*>(ptr), name, kVstMaxVendorStrLen);
            return 1;
        }
        // Answers 1 only when there is an editor and it reports the wheel movement as handled; opt
        // is passed to it as received.
        if (index == kWheelRequest && value == kWheelSelector)
            return m_zvbEditor != nullptr && m_zvbEditor->onWheel(opt) ? 1 : 0;
        // The sign of opt selects the direction: above 0 releases the processing, 0 or below
        // recreates it from m_freeze. While m_freeze.released is still 0 there is nothing to
        // recreate, so the answer is 0 and RecreateProcessing is not called.
        if (index == kFreezeRequest && value == kFreezeSelector)
        {
            if (opt > 0.0f)
                return CommonSucceeded(ReleaseProcessing()) ? 1 : 0;
            if (m_freeze.released == 0)
                return 0;
            return CommonSucceeded(RecreateProcessing(m_freeze)) ? 1 : 0;
        }
    }
    return VstEffectBase::dispatcher(opcode, index, value, ptr, opt);
}

// Keeps one opaque pointer for the caller: one selector stores it, the other hands the same value
// back as an integer. It is neither dereferenced nor freed here, so its lifetime stays with
// whoever set it, and storing null clears it.
intptr_t ZVBAudioEffectX::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    if (index != kAdaptorRequest)
        return 0;
    if (value == kAdaptorSet)
    {
        m_adaptor = ptr;
        return 1;
    }
    if (value == kAdaptorGet)
        return reinterpret_cast<intptr_t>(m_adaptor);
    return 0;
}

// ---- Identity and capabilities ----

bool ZVBAudioEffectX::getEffectName(char* text)
{
    // The length constant is the whole size given to the lookup, including the NUL, so a name can
    // hold at most one byte less. The vendor and product strings below are limited in the same
    // way.
    GetEmbeddedConfigString("effectName", text, kVstMaxEffectNameLen);
    return true;
}

bool ZVBAudioEffectX::getVendorString(char* text)
{
    GetEmbeddedConfigString("longVendorString", text, kVstMaxVendorStrLen);
    return true;
}

bool ZVBAudioEffectX::getProductString(char* text)
{
    GetEmbeddedConfigString("productString", text, kVstMaxProductStrLen);
    return true;
}

int32_t ZVBAudioEffectX::getVendorVersion()
{
    int32_t version = kDefaultVendorVersion;
    GetEmbeddedConfigInt("pluginVendorVersion", &version);
    return version;
}

int32_t ZVBAudioEffectX::getPlugCategory()
{
    // The category falls back to effect only when plugCategory is absent. A key whose value holds
    // no known name counts as found and yields category 0.
    int32_t category = kPlugCategEffect;
    return GetEmbeddedPlugCategory(&category) != 0 ? category : kPlugCategEffect;
}

int32_t ZVBAudioEffectX::canDo(char* text)
{
    return EmbeddedCanDo(text);
}

bool ZVBAudioEffectX::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    return false;
}

// ---- Parameters ----

void ZVBAudioEffectX::getParameterName(int32_t index, char* text)
{
    // The name, display and label requests resolve the parameter through the current program on
    // every call, so they follow a program change at once. Without a program or a parameter at
    // index, the host's buffer is left as it was.
    ZVBVstPreset* program = GetCurrentProgram();
    if (ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr)
        parameter->GetName(text);
}

void ZVBAudioEffectX::getParameterDisplay(int32_t index, char* text)
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr)
        parameter->GetDisplay(text, kVstMaxParamStrLen);
}

void ZVBAudioEffectX::getParameterLabel(int32_t index, char* text)
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr)
        parameter->GetUnit(text);
}

bool ZVBAudioEffectX::string2parameter(int32_t index, char* text)
{
    // Returns true even for null text, which by VST convention is how a host asks whether text
    // input is supported; in that case no parameter is touched.
    ZVBVstPreset* program = GetCurrentProgram();
    if (text != nullptr && program != nullptr)
        program->SetParameterFromText(index, text);
    return true;
}

// ---- Programs ----

void ZVBAudioEffectX::setProgramName(char* name)
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (program == nullptr)
        return;
    program->SetName(name);
    // The editor is told only while it is flagged as open, and after the name is stored, so it
    // reads the new name when it refreshes.
    if (m_zvbEditor != nullptr && TestFlag(kZVBFlagEditorOpen))
        m_zvbEditor->OnProgramChanged();
}

void ZVBAudioEffectX::getProgramName(char* name)
{
    // Terminated first, so the host gets an empty string rather than old buffer content when there
    // is no current program.
    name[0] = '\0';
    if (ZVBVstPreset* program = GetCurrentProgram())
        program->GetName(name);
}

bool ZVBAudioEffectX::getProgramNameIndexed(int32_t category, int32_t index, char* text)
{
    // Looks the program up in the bank by index, independent of the current program; category is
    // ignored. A false answer leaves text untouched.
    const ZVBVstPreset* program = m_bank ? m_bank->GetProgram(index) : nullptr;
    if (program == nullptr)
        return false;
    program->GetName(text);
    return true;
}

bool ZVBAudioEffectX::copyProgram(int32_t destination)
{
    ZVBVstPreset* current = GetCurrentProgram();
    ZVBVstPreset* target = m_bank ? m_bank->GetProgram(destination) : nullptr;
    if (current == nullptr || target == nullptr)
        return false;
    // Copying a program onto itself is skipped but still counts as success; false means that the
    // bank, the current program or the destination does not exist.
    if (target != current)
        *target = *current;
    return true;
}

bool ZVBAudioEffectX::beginSetProgram()
{
    // Opens a bracket around a program load, which endSetProgram closes. The flag is the only link
    // between the two calls.
    SetFlag(kZVBFlagProgramLoad, true);
    return false;
}

bool ZVBAudioEffectX::endSetProgram()
{
    // Refreshes only when beginSetProgram set the flag, so an unpaired or repeated end does
    // nothing. The flag is cleared before the refresh, so the refresh already runs outside the
    // load state.
    if (TestFlag(kZVBFlagProgramLoad))
    {
        SetFlag(kZVBFlagProgramLoad, false);
        RefreshAllParameters();
    }
    return false;
}

bool ZVBAudioEffectX::updateDisplay()
{
    const bool answer = VstEffectBase::updateDisplay();
    if (m_zvbEditor != nullptr)
        m_zvbEditor->OnProgramChanged();
    return answer;
}

// ---- Channels ----

bool ZVBAudioEffectX::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (input == nullptr || output == nullptr)
        return false;
    // Only the channel counts decide, not the speaker types. Mono and stereo pairs need their own
    // key set to 1, and larger layouts must fit both limits. Mixed pairs such as 2 in and 1 out,
    // or 2 in and 6 out, match no branch and are refused.
    const int32_t inputs = input->numChannels;
    const int32_t outputs = output->numChannels;
    bool accepted = false;
    if (inputs == 1 && outputs == 1)
        accepted = ConfiguredYes("1in1out");
    else if (inputs == 1 && outputs == 2)
        accepted = ConfiguredYes("1in2out");
    else if (inputs == 2 && outputs == 2)
        accepted = ConfiguredYes("2in2out");
    else if (inputs > 2 && outputs > 2)
    {
        // Both limits start at 0, so a missing key refuses these layouts, whose counts are at
        // least 3. With limits of 6 and 6, a 6 by 6 layout passes and 8 by 8 does not.
        int32_t maxInputs = 0;
        int32_t maxOutputs = 0;
        GetEmbeddedConfigInt("maxInputChannels", &maxInputs);
        GetEmbeddedConfigInt("maxOutputChannels", &maxOutputs);
        accepted = inputs <= maxInputs && outputs <= maxOutputs;
    }
    if (!accepted)
        return false;
    // The counts change only after acceptance, so a refused arrangement leaves the current
    // configuration in place.
    setNumInputs(inputs);
    setNumOutputs(outputs);
    return true;
}

// ---- MIDI ----

int32_t ZVBAudioEffectX::processEvents(VstEvents* events)
{
    if (events == nullptr)
        return 1;
    // The processing object must stay while its MIDI is applied: release waits for this.
    ZVBGatePass pass(m_processGate);
    // The algorithm is fetched only once the gate is passed, and pass lives to the end of the
    // function, so it covers both applying and learning. Events are dropped unless the effect is
    // running and opened, and not halted.
    ZVBPluginAlgorithm* algorithm = pass ? GetAlgorithm() : nullptr;
    const uint32_t status = GetStatus();
    if (algorithm == nullptr || GetCurrentProgram() == nullptr ||
        (status & (kZVBFlagRunning | kZVBFlagOpened)) != (kZVBFlagRunning | kZVBFlagOpened) ||
        (status & kZVBFlagHalted) != 0)
        return 1;
    // Offsets are clamped before the loop, because each event is handed to the algorithm with the
    // offset it then carries.
    algorithm->ClampEventOffsets(events);
    VstEvent* const* list = EventsOf(events);
    for (int32_t i = 0; i < EventCount(events); ++i)
        if (list[i] != nullptr && list[i]->type == kVstMidiType)
            ApplyMidiEvent(*reinterpret_cast<const VstMidiEvent*>(list[i]));
    // Learning comes after the events are applied, so the event that teaches an assignment does
    // not drive the parameter through it; later calls do.
    HandleMidiLearn(events);
    return 1;
}

void ZVBAudioEffectX::ApplyMidiEvent(const VstMidiEvent& event)
{
    ZVBPluginAlgorithm* algorithm = GetAlgorithm();
    ZVBVstPreset* program = GetCurrentProgram();
    if (algorithm == nullptr || program == nullptr)
        return;
    // The first two MIDI bytes are reduced to one source number, and the table then calls the
    // algorithm once for each parameter ID it lists under that source.
    const int32_t source = ZVBMidiAssignments::SourceOf(event.midiData[0], event.midiData[1]);
    ZVBMidiAssignments(m_midiAssignments)
        .ForEach(source, [&](int32_t id) { algorithm->OnMidiController(id, event, program); });
}

CommonResult ZVBAudioEffectX::AssignMidiController(int32_t parameterID, int32_t status, int32_t data)
{
    // A spin lock shared with HandleMidiLearn, which gives up instead of waiting. The acquire here
    // pairs with the release below, so each writer sees the previous one's finished changes.
    // Nothing may return between the two, or this loop would never end for the next caller.
    while (m_midiAssignWriter.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    const CommonResult result = WriteMidiAssignment(parameterID, status, data);
    m_midiAssignWriter.clear(std::memory_order_release);
    return result;
}

// Must be called with m_midiAssignWriter held, as both callers do. The source is stored twice, in
// the parameter and in the lookup table, and the two have to change together.
CommonResult ZVBAudioEffectX::WriteMidiAssignment(int32_t parameterID, int32_t status, int32_t data)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(parameterID) : nullptr;
    // An ID without a parameter would sit in the table and drive nothing, or whatever
    // parameter takes the ID later.
    if (parameter == nullptr)
        return kZVBErrMissing;
    const int32_t source =
        ZVBMidiAssignments::SourceOf(static_cast<unsigned char>(status), static_cast<unsigned char>(data));
    parameter->SetMidiAssignment(source);
    ZVBMidiAssignments(m_midiAssignments).Assign(parameterID, source);
    return kCommonOK;
}

// Reads a flat list of ID and source pairs that ends at the first negative ID. For example {3, 7,
// -1} assigns controller 7 to parameter 3. Results are not checked, so a pair naming a missing
// parameter is passed over and the rest still apply.
void ZVBAudioEffectX::AssignMidiControllers(const int32_t* pairs)
{
    if (pairs == nullptr)
        return;
    for (; pairs[0] >= 0; pairs += 2)
    {
        const int32_t id = pairs[0];
        const int32_t source = pairs[1];
        // Each source number is turned back into MIDI bytes, because AssignMidiController takes a
        // status and a data byte. The default status 0xB0 is a control change; the cases replace
        // it with their own message type and leave data at 0.
        int32_t status = 0xB0;
        int32_t data = 0;
        switch (source)
        {
        case ZVBMidiAssignments::kNoteSource:
            status = 0x80;
            break;
        case ZVBMidiAssignments::kPitchBendSource:
            status = 0xE0;
            break;
        case ZVBMidiAssignments::kChannelPressureSource:
            status = 0xD0;
            break;
        case ZVBMidiAssignments::kKeyPressureSource:
            status = 0xA0;
            break;
        case ZVBMidiAssignments::kProgramChangeSource:
            status = 0xC0;
            break;
        default:
            data = source >= 0 && source < 128 ? source : 0;
            break;
        }
        AssignMidiController(id, status, data);
    }
}

void ZVBAudioEffectX::HandleMidiLearn(VstEvents* events)
{
    if (m_zvbEditor == nullptr || events == nullptr)
        return;
    const int32_t learned = m_zvbEditor->GetMidiLearnParameter();
    // -1 means that no parameter is waiting to learn. The ID is read once, so every controller
    // event accepted from this list is written for the same parameter.
    if (learned == -1)
        return;
    VstEvent* const* list = EventsOf(events);
    for (int32_t i = 0; i < EventCount(events); ++i)
    {
        if (list[i] == nullptr || list[i]->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(list[i]);
        const unsigned char status = midi->midiData[0];
        const unsigned char controller = midi->midiData[1];
        // Masking the low four bits accepts a control change on any channel: 0xB3 passes, while
        // 0x93, a note-on, does not. A controller byte above 127 is not valid MIDI data.
        if ((status & 0xF0) != 0xB0 || controller > 127)
            continue;
        // Never waits: while the main thread unassigns, this event is not learned (the
        // controller's next event is), and the panel is told only of what was stored, so it
        // never shows a controller the table does not hold.
        if (m_midiAssignWriter.test_and_set(std::memory_order_acquire))
            continue;
        const CommonResult stored = WriteMidiAssignment(learned, status, controller);
        // Released before the editor is told, so a callback that itself calls AssignMidiController
        // does not spin on a flag held by its own thread.
        m_midiAssignWriter.clear(std::memory_order_release);
        if (CommonSucceeded(stored))
            m_zvbEditor->OnMidiLearnEvent(status, controller);
    }
}

int32_t ZVBAudioEffectX::CountMidiEvents(const VstEvents* events) const
{
    int32_t count = 0;
    if (events == nullptr)
        return 0;
    VstEvent* const* list = EventsOf(events);
    for (int32_t i = 0; i < EventCount(events); ++i)
        if (list[i] != nullptr && list[i]->type == kVstMidiType)
            ++count;
    return count;
}

int32_t ZVBAudioEffectX::GetMidiAssignment(int32_t source, int32_t slot) const
{
    // The wrapper takes a mutable table, so the const has to be cast away for this lookup.
    return ZVBMidiAssignments(const_cast<ZVBMidiAssignments::Table&>(m_midiAssignments)).Entry(source, slot);
}

} // namespace ZVBLibrary
