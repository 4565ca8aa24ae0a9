/*
 * Carries requests between a VST host and an effect object in both directions. The host calls the
 * C entry points in the record; they find the object through FromRecord, and dispatcher requests
 * go on through the virtual dispatcher to Dispatch, which checks the arguments, calls a virtual
 * operation and turns its result into the integer the host expects. Requests to the host go
 * through callHost, which passes the same record. The constructor fills the record, and its
 * program and parameter counts are the limits for later index checks. Closing deletes the object
 * and the record inside it, so effClose must be the host's last request.
 */
#include "platform/vst/VstEffectBase.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "platform/vst/VstEditorBase.h"

namespace platform::vst
{
namespace
{

// Room for what any request writes before it is cut to the interface's size.
constexpr int32_t kTextRoom = 256;

// A text the host hands in, read up to capacity - 1 characters and terminated.
void ReadHostText(char* local, const char* text, int32_t capacity)
{
    // Terminated before the null test, so a null text reads as an empty one.
    local[0] = '\0';
    if (text == nullptr)
        return;
    // The length is bounded before copying, so a host text without a NUL is read no further than
    // capacity - 1 bytes. With capacity 25, a 40-character name gives 24 characters and a NUL. The
    // capacity must be at least 1 and no larger than the local buffer.
    const size_t length = strnlen(text, static_cast<size_t>(capacity - 1));
    std::memcpy(local, text, length);
    local[length] = '\0';
}

} // namespace

void CopyHostText(char* buffer, const char* text, int32_t capacity)
{
    if (buffer == nullptr || capacity < 1)
        return;
    if (text == nullptr)
        text = "";
    // A capacity of 1 gives length 0, so just the NUL is written.
    const size_t length = strnlen(text, static_cast<size_t>(capacity - 1));
    // memmove allows the two buffers to overlap.
    std::memmove(buffer, text, length);
    buffer[length] = '\0';
}

VstEffectBase::VstEffectBase(VstHostCallback host, int32_t programCount, int32_t parameterCount)
    : m_host(host)
{
    // Clears the flags, reserved fields and latency, so a new effect announces no capability until
    // a setter adds its flag. It must come before the assignments below.
    std::memset(&m_record, 0, sizeof m_record);
    m_record.magic = kEffectMagic;
    m_record.dispatcher = &DispatcherEntry;
    m_record.process = &ProcessEntry;
    m_record.setParameter = &SetParameterEntry;
    m_record.getParameter = &GetParameterEntry;
    m_record.numPrograms = programCount;
    m_record.numParams = parameterCount;
    // One input and two outputs stand until setNumInputs and setNumOutputs change them, as the ID
    // and version below stand until their setters run.
    m_record.numInputs = 1;
    m_record.numOutputs = 2;
    m_record.ioRatio = 1.0f;
    // Stored as a VstEffectBase pointer, the very type FromRecord casts back to, so the round trip
    // through void* also holds for derived classes. Copying is deleted, so the record never points
    // at another object.
    m_record.object = this;
    m_record.uniqueID = VstFourCC('N', 'o', 'E', 'f');
    m_record.version = 1;
    m_record.processReplacing = &ProcessReplacingEntry;
    m_record.processDoubleReplacing = &ProcessDoubleEntry;
}

namespace
{
// Shared by all editors that use this code, not kept per effect.
std::atomic<bool> g_editorEmbedded{false};
} // namespace

void VstEditorBase::MarkEmbeddedInProcess()
{
    // Relaxed order is enough because the flag stands alone: no other data is published with it.
    g_editorEmbedded.store(true, std::memory_order_relaxed);
}

bool VstEditorBase::IsEmbeddedInProcess()
{
    return g_editorEmbedded.load(std::memory_order_relaxed);
}

VstEffectBase::~VstEffectBase()
{
    // This runs after the derived effect's own destructor, so an editor's destructor must not rely
    // on derived members or overrides of the effect. The full editor type is needed here, since
    // the header just forward-declares it.
    delete m_editor;
    m_editor = nullptr;
}

VstEffectBase* VstEffectBase::FromRecord(AEffect* effect)
{
    // The magic number is compared before the object field is used, so a record with another magic
    // gives null and the entry points answer with their neutral value.
    if (effect == nullptr || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<VstEffectBase*>(effect->object);
}

void VstEffectBase::setEditor(VstEditorBase* editor)
{
    // The pointer and the has-editor flag change together; passing null clears both. The effect
    // deletes the editor held at its destruction, while one replaced earlier is left to the
    // caller.
    m_editor = editor;
    SetRecordFlag(effFlagsHasEditor, editor != nullptr);
}

void VstEffectBase::setProgramAndParameterCounts(int32_t programs, int32_t parameters)
{
    // The index checks read these counts on each request, so the new limits apply at once. With 16
    // programs, 0 to 15 pass and 16 is refused. The host is not told from here.
    m_record.numPrograms = programs;
    m_record.numParams = parameters;
}

void VstEffectBase::SetRecordFlag(int32_t flag, bool state)
{
    // Other bits stay as they are: setting 16 in flags 1 gives 17, and clearing 1 then leaves 16.
    if (state)
        m_record.flags |= flag;
    else
        m_record.flags &= ~flag;
}

intptr_t VstEffectBase::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Dispatch is private, so an override of dispatcher handles its own opcodes and calls this
    // base version for the rest.
    return Dispatch(opcode, index, value, ptr, opt);
}

intptr_t VstEffectBase::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Zeroed for each request, so an operation that writes nothing yields an empty text.
    // Operations write here, not into the host's buffer, and have 256 bytes at most.
    char text[kTextRoom] = {};
    // Writes what a text request produced into the host's buffer, cut to its size.
    const auto answerText = [&](int32_t capacity, intptr_t answer) -> intptr_t
    {
        // Keeps the text terminated even when an operation filled the whole buffer.
        text[kTextRoom - 1] = '\0';
        CopyHostText(static_cast<char*>(ptr), text, capacity);
        return answer;
    };

    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        // The object must have been created with new. Nothing may touch a member after this line,
        // so the answer is a constant.
        delete this;
        return 1;
    case effSetProgram:
        // Checked at full width before the cast: 4294967296 would otherwise narrow to program 0.
        if (IsProgramIndex(value))
            setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr == nullptr)
            return 0;
        // The name constant excludes the NUL, hence the + 1: 24 characters fit. The parameter,
        // effect and vendor sizes include it, so 32 there means 31 characters.
        ReadHostText(text, static_cast<const char*>(ptr), kVstMaxProgNameLen + 1);
        setProgramName(text);
        return 0;
    case effGetProgramName:
        if (ptr == nullptr)
            return 0;
        getProgramName(text);
        return answerText(kVstMaxProgNameLen + 1, 0);
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (ptr == nullptr || !IsParameterIndex(index))
            return 0;
        if (opcode == effGetParamLabel)
            getParameterLabel(index, text);
        else if (opcode == effGetParamDisplay)
            getParameterDisplay(index, text);
        else
            getParameterName(index, text);
        return answerText(kVstMaxParamStrLen, 0);
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        // The upper limit guards the cast below: 4294967297 would become a block size of 1.
        if (value < 1 || value > INT32_MAX)
            return 0;
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effSetBlockSizeAndSampleRate:
        if (value < 1 || value > INT32_MAX)
            return 0;
        // The default implementation calls setBlockSize and then setSampleRate, so overrides of
        // those two also see this combined request.
        setBlockSizeAndSampleRate(static_cast<int32_t>(value), opt);
        return 0;
    case effMainsChanged:
        // Any nonzero value switches the effect on.
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (ptr == nullptr || m_editor == nullptr)
            return 0;
        return m_editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        // The && binds tighter than the ?:, so a missing editor and a failed open both answer 0.
        return m_editor != nullptr && m_editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (m_editor == nullptr)
            return 0;
        m_editor->close();
        return 1;
    case effEditIdle:
        if (m_editor == nullptr)
            return 0;
        m_editor->idle();
        return 1;
    case effEditDraw:
        if (m_editor == nullptr)
            return 0;
        m_editor->draw(static_cast<ERect*>(ptr));
        return 1;
    case effEditMouse:
        if (m_editor == nullptr || value < INT32_MIN || value > INT32_MAX)
            return 0;
        // The x coordinate comes in index and y in value, which is why just y needs a range check
        // before its cast.
        return m_editor->mouse(index, static_cast<int32_t>(value)) ? 1 : 0;
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        // The answer is the chunk's size in bytes; a nonzero index asks for a single preset.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        if (ptr == nullptr || value < 1 || value > INT32_MAX)
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    case effProcessEvents:
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return IsParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        if (!IsParameterIndex(index))
            return 0;
        // A null text is passed on rather than refused, so an override must accept null and decide
        // the answer.
        if (ptr == nullptr)
            return string2parameter(index, nullptr) ? 1 : 0;
        ReadHostText(text, static_cast<const char*>(ptr), kTextRoom);
        return string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
        if (ptr == nullptr || !IsProgramIndex(index) || value < INT32_MIN || value > INT32_MAX)
            return 0;
        // The operation is an argument of answerText, so it has filled the text before the copy
        // starts. The copy happens on failure too, which gives the host an empty name if nothing
        // was written. The category comes in value and may be negative.
        return answerText(kVstMaxProgNameLen + 1,
                          getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0);
    case effCopyProgram:
        return IsProgramIndex(index) && copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        if (value == 0 || ptr == nullptr)
            return 0;
        // Two pointers are needed, so the input arrangement travels as an integer in value and the
        // output one in ptr.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
        if (value == 0 || ptr == nullptr)
            return 0;
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        if (ptr == nullptr)
            return 0;
        return answerText(kVstMaxEffectNameLen, getEffectName(text) ? 1 : 0);
    case effGetVendorString:
        if (ptr == nullptr)
            return 0;
        return answerText(kVstMaxVendorStrLen, getVendorString(text) ? 1 : 0);
    case effGetProductString:
        if (ptr == nullptr)
            return 0;
        return answerText(kVstMaxProductStrLen, getProductString(text) ? 1 : 0);
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        // All arguments pass through unchecked because their meaning belongs to the override.
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        if (ptr == nullptr)
            return 0;
        ReadHostText(text, static_cast<const char*>(ptr), kVstMaxNameLen);
        return canDo(text);
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        if (ptr == nullptr || !IsParameterIndex(index))
            return 0;
        return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
    {
        // A virtual key or modifier byte outside 0..255 would wrap onto another key.
        if (m_editor == nullptr || value < 0 || value > 255 || !(opt >= 0.0f && opt <= 255.0f))
            return 0;
        // Both values fit a byte here; the negated test above also turns away NaN, which fails
        // both comparisons. An opt of 4.0 becomes modifier 4, MODIFIER_COMMAND.
        VstKeyCode key;
        key.character = index;
        key.virt = static_cast<unsigned char>(value);
        key.modifier = static_cast<unsigned char>(opt);
        const bool used = opcode == effEditKeyDown ? m_editor->onKeyDown(key) : m_editor->onKeyUp(key);
        return used ? 1 : 0;
    }
    case effSetEditKnobMode:
        return m_editor != nullptr && m_editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    // Opcodes without a case, such as effGetMidiKeyName or effShellGetNextPlugin, answer 0; an
    // effect that supports one handles it in its dispatcher override.
    default:
        return 0;
    }
}

intptr_t VstEffectBase::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // The record goes along so the host can tell which effect is asking. Without a host the answer
    // is 0, which the wrappers below then interpret.
    return m_host != nullptr ? m_host(&m_record, opcode, index, value, ptr, opt) : 0;
}

int32_t VstEffectBase::getMasterVersion()
{
    const intptr_t version = callHost(audioMasterVersion);
    // An answer of 0 counts as version 1, so without a host this gives 1, not 0.
    return version != 0 ? static_cast<int32_t>(version) : 1;
}

int32_t VstEffectBase::getCurrentUniqueId()
{
    return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

void VstEffectBase::masterIdle()
{
    callHost(audioMasterIdle);
}

bool VstEffectBase::getHostVendorString(char* text)
{
    // The host writes into 256 local bytes, and the result is then cut to 63 characters and a NUL.
    // The caller's buffer therefore needs 64 bytes, and it receives an empty text if the host
    // wrote nothing.
    char answer[kTextRoom] = {};
    const bool known = callHost(audioMasterGetVendorString, 0, 0, answer) != 0;
    answer[kTextRoom - 1] = '\0';
    CopyHostText(text, answer, kVstMaxVendorStrLen);
    return known;
}

bool VstEffectBase::getHostProductString(char* text)
{
    char answer[kTextRoom] = {};
    const bool known = callHost(audioMasterGetProductString, 0, 0, answer) != 0;
    answer[kTextRoom - 1] = '\0';
    CopyHostText(text, answer, kVstMaxProductStrLen);
    return known;
}

int32_t VstEffectBase::getHostVendorVersion()
{
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

int32_t VstEffectBase::canHostDo(const char* text)
{
    return static_cast<int32_t>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

bool VstEffectBase::isInputConnected(int32_t input)
{
    // The comparison is inverted because 0 means connected, so a missing host also reads as
    // connected. The last argument picks the side: 0 for inputs, 1 for outputs.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool VstEffectBase::isOutputConnected(int32_t output)
{
    return callHost(audioMasterPinConnected, output, 1) == 0;
}

bool VstEffectBase::needIdle()
{
    return callHost(audioMasterNeedIdle) != 0;
}

bool VstEffectBase::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool VstEffectBase::sizeWindow(int32_t width, int32_t height)
{
    // Width travels in index and height in value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool VstEffectBase::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool VstEffectBase::beginEdit(int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool VstEffectBase::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

void VstEffectBase::setParameterAutomated(int32_t index, float value)
{
    // The effect takes the value before the host hears of it, so a host that reads the parameter
    // back during the callback can get the new one. The index is not checked here, unlike in
    // SetParameterEntry.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstTimeInfo* VstEffectBase::getTimeInfo(int32_t filter)
{
    // The host's answer is a pointer carried as an integer. It is null without a host, so callers
    // must test it; filter holds the VstTimeInfoFlags bits wanted.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

int32_t VstEffectBase::getCurrentProcessLevel()
{
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

bool VstEffectBase::sendVstEventsToHost(VstEvents* events)
{
    // Just the answer 1 counts as success here, where other requests accept any nonzero value.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

// ---- C entry points ----

intptr_t VstEffectBase::DispatcherEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                        void* ptr, float opt)
{
    VstEffectBase* self = FromRecord(effect);
    if (self == nullptr)
        return 0;
    // An exception must not unwind through the C function pointer into the host's code.
    try
    {
        // After effClose the object is gone, so nothing here may use self once this call returns.
        return self->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

void VstEffectBase::ProcessEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (VstEffectBase* self = FromRecord(effect))
    {
        // The audio entry points have no answer to give: after an exception the outputs keep
        // whatever was written up to then.
        try
        {
            self->process(inputs, outputs, frames);
        }
        catch (...)
        {
        }
    }
}

void VstEffectBase::ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (VstEffectBase* self = FromRecord(effect))
    {
        try
        {
            self->processReplacing(inputs, outputs, frames);
        }
        catch (...)
        {
        }
    }
}

void VstEffectBase::ProcessDoubleEntry(AEffect* effect, double** inputs, double** outputs, int32_t frames)
{
    if (VstEffectBase* self = FromRecord(effect))
    {
        try
        {
            self->processDoubleReplacing(inputs, outputs, frames);
        }
        catch (...)
        {
        }
    }
}

void VstEffectBase::SetParameterEntry(AEffect* effect, int32_t index, float value)
{
    VstEffectBase* self = FromRecord(effect);
    // The index is checked before the virtual call, so overrides reached from the host may index
    // their storage directly, provided it covers the record's numParams.
    if (self == nullptr || !self->IsParameterIndex(index))
        return;
    try
    {
        self->setParameter(index, value);
    }
    catch (...)
    {
    }
}

float VstEffectBase::GetParameterEntry(AEffect* effect, int32_t index)
{
    VstEffectBase* self = FromRecord(effect);
    // An unknown record, an index out of range and an exception all read as 0.0, which the host
    // cannot tell from a real value of 0.
    if (self == nullptr || !self->IsParameterIndex(index))
        return 0.0f;
    try
    {
        return self->getParameter(index);
    }
    catch (...)
    {
        return 0.0f;
    }
}

} // namespace platform::vst
