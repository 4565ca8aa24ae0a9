/*
 * Connects the host's requests to a program bank, a processing object and an editor. InitPlugin
 * builds the bank from one template program and has to succeed before SetAlgorithm accepts a
 * processing object; resume then gives that object its channels, rate and block size and sets the
 * running flag, without which ProcessBlock only passes audio through. The main and audio threads
 * share the status word and the current-program and processing-object pointers as atomics, and
 * suspend and ReleaseAlgorithm also close the process gate before they touch the object. A
 * parameter change is stored in the current program first, then shown by the editor, then passed
 * on by NotifyParameterChanged, at once or at the next block. Chunk and preset calls work on the
 * same bank through a codec made for the one call; setChunk and LoadPresetFile finish by
 * refreshing every parameter.
 */
#include "ZVBLibrary/ZVBAudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZVBLibrary/IZVBCreator.h"
#include "ZVBLibrary/IZVBEditor.h"
#include "ZVBLibrary/ZVBChunkCodec.h"
#include "ZVBLibrary/ZVBEmbeddedConfig.h"
#include "ZVBLibrary/ZVBGlobalParameters.h"
#include "ZVBLibrary/ZVBGuard.h"
#include "ZVBLibrary/ZVBPluginAlgorithm.h"
#include "ZVBLibrary/ZVBPresetFile.h"
#include "ZVBLibrary/ZVBReadOnlyStream.h"
#include "ZVBLibrary/ZVBResultCodes.h"
#include "platform/vst/VstEditorBase.h"

namespace ZVBLibrary
{
namespace
{

constexpr uint32_t kChunkGrowthStep = 2048;
constexpr int32_t kDefaultVendorVersion = 1000;

// Throws a failed code so that the enclosing guard answers it.
void ThrowIfFailed(CommonResult code)
{
    if (CommonFailed(code))
        CommonThrow(code);
}

uint32_t BigEndianWord(const unsigned char* p)
{
    // The first byte is the most significant: 00 00 01 99 gives 0x199. Each byte is widened to
    // unsigned before the shift, because a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

} // namespace

ZVBAudioEffectX::ZVBAudioEffectX(platform::vst::VstHostCallback host) : VstEffectBase(host, 0, 0)
{
    try
    {
        m_chunkStream = std::make_unique<CommonMemStreamWrapper>(true, kChunkGrowthStep);
    }
    catch (...)
    {
        // Whatever was thrown, a failed allocation included, leaves the constructor as this one
        // result code.
        CommonThrow(kZVBErrSystemObject);
    }
    // The default is in place before the lookup, so a version is set even when the configuration
    // names none.
    int32_t version = kDefaultVendorVersion;
    GetEmbeddedConfigInt("pluginVendorVersion", &version);
    setVersion(version);
    // The table has no initialiser of its own; -1 marks a slot without a parameter.
    for (auto& source : m_midiAssignments)
        std::fill(std::begin(source), std::end(source), -1);
}

ZVBAudioEffectX::~ZVBAudioEffectX()
{
    // The editor goes first, while the programs its controls point into still exist; a
    // host that skipped effEditClose leaves it open.
    if (platform::vst::VstEditorBase* editor = m_editor)
    {
        // Both pointers are cleared before the editor closes: a call that comes back into the
        // effect meanwhile finds no editor, and the effect base, which otherwise owns the editor,
        // cannot find it again after the delete.
        m_zvbEditor = nullptr;
        m_editor = nullptr;
        if (editor->isOpen())
            editor->close();
        delete editor;
    }
    if (ZVBPluginAlgorithm* algorithm = m_algorithm.exchange(nullptr))
    {
        algorithm->FreeBuffers();
        delete algorithm;
    }
}

// ---- Initialisation ----

CommonResult ZVBAudioEffectX::InitPlugin()
{
    // The guard turns a thrown result code into the returned one, so the steps inside can give up
    // at any depth by throwing.
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            char vendor[platform::vst::kVstMaxVendorStrLen] = {};
            char product[platform::vst::kVstMaxProductStrLen] = {};
            getHostProductString(product);
            getHostVendorString(vendor);
            ThrowIfFailed(DetectHost(vendor, product, getHostVendorVersion()));

            // These values are the fallbacks for the configuration lookups that follow. The mono
            // value starts at -1 and is tested against 0, so mono is allowed unless the
            // configuration says 0.
            uint32_t uniqueID = 0;
            int32_t mono = -1;
            int32_t inputs = 2;
            int32_t outputs = 2;
            int32_t programs = 1;
            GetEmbeddedConfigFourCC("uniqueID", &uniqueID);
            GetEmbeddedConfigInt("canMono", &mono);
            GetEmbeddedConfigInt("maxInputChannels", &inputs);
            GetEmbeddedConfigInt("maxOutputChannels", &outputs);
            GetEmbeddedConfigInt("numberOfPrograms", &programs);
            setUniqueID(static_cast<int32_t>(uniqueID));
            setNumInputs(inputs);
            setNumOutputs(outputs);
            canMono(mono != 0);
            canProcessReplacing(true);
            programsAreChunks(true);
            // Chunks are written as version 0x100, while setChunk takes 0x100 up to and including
            // 0x199, which leaves room to read later revisions of the same layout.
            SetChunkVersion(0x100);
            SetMinChunkVersion(0x100);
            SetMaxChunkVersion(0x199);

            // The product fills this template once and every program of the bank is made from it,
            // so all programs start with the same parameter table. A code thrown by
            // CreateParameters ends in the guard.
            ZVBVstPreset templateProgram;
            templateProgram.InitName("Default");
            CreateParameters(&templateProgram);

            m_bank = std::make_unique<ZVBVstPresetBank>();
            for (int32_t i = 0; i < programs; ++i)
                m_bank->AddProgram(templateProgram);
            // A configured count of 0 or less adds no program. That fails the initialisation here,
            // since the current program is taken from index 0 just below.
            if (m_bank->GetCount() == 0)
                CommonThrow(kZVBErrFailed);
            // This has to follow the filling of the bank, because it also makes program 0 current.
            // The host is told the automatable count, not the full parameter count.
            SetProgramAndParameterCounts(m_bank->GetCount(), templateProgram.GetAutomatableCount());
            for (auto& source : m_midiAssignments)
                std::fill(std::begin(source), std::end(source), -1);
            return kCommonOK;
        });
}

void ZVBAudioEffectX::SetProgramAndParameterCounts(int32_t programs, int32_t parameters)
{
    // Besides telling the effect base the counts, this resets the current program to the first
    // one, index and pointer together; without a bank the pointer becomes null.
    setProgramAndParameterCounts(programs, parameters);
    m_currentProgram = 0;
    m_currentProgramObject.store(m_bank ? m_bank->GetProgram(0) : nullptr, std::memory_order_release);
}

CommonResult ZVBAudioEffectX::DetectHost(const char* vendor, const char* product, int32_t version)
{
    // A null text counts as not containing the part, and the comparison is case-sensitive.
    const auto has = [](const char* text, const char* part)
    { return text != nullptr && std::strstr(text, part); };
    int32_t code = kZVBHostOther;
    if (has(vendor, "Steinberg"))
    {
        // The version limits split each product line: WaveLab 3999 gives the WaveLab 3 code, 4000
        // to 4999 the WaveLab 4 code and 5000 the WaveLab 5 code. A Steinberg product not named
        // here keeps the code for other hosts.
        if (has(product, "WaveLab"))
            code = version < 4000 ? kZVBHostWaveLab3 : version <= 4999 ? kZVBHostWaveLab4 : kZVBHostWaveLab5;
        else if (has(product, "Cubase"))
            code = version < 6000 ? kZVBHostCubase5 : version <= 6999 ? kZVBHostCubase6 : kZVBHostCubase7;
        else if (has(product, "Nuendo"))
            code = kZVBHostNuendo;
    }
    else if (has(vendor, "Ableton") && has(product, "Live"))
    {
        code = kZVBHostLive;
    }
    m_hostCode = code;
    return kCommonOK;
}

// ---- Status word, handler, editor ----

uint32_t ZVBAudioEffectX::SetFlag(uint32_t mask, bool on)
{
    // The atomic operation answers the word as it was before, so the mask is applied once more to
    // return the new word. Being one atomic step, it loses no bit that another thread changes at
    // the same time.
    if (on)
        return m_status.fetch_or(mask, std::memory_order_acq_rel) | mask;
    return m_status.fetch_and(~mask, std::memory_order_acq_rel) & ~mask;
}

int32_t ZVBAudioEffectX::TestFlag(uint32_t mask) const
{
    // With several bits in the mask the answer is 1 only when all of them are set: 0x81 tests
    // running and opened together.
    return (m_status.load(std::memory_order_acquire) & mask) == mask ? 1 : 0;
}

void ZVBAudioEffectX::RegisterHandler(void* value, uint32_t flags)
{
    // The first handler stays: a second registration is ignored until UnregisterHandler has
    // cleared the registered flag.
    if (value == nullptr || TestFlag(kZVBFlagHandlerRegistered))
        return;
    SetFlag(flags | kZVBFlagHandlerRegistered, true);
    m_registeredHandler = value;
}

int32_t ZVBAudioEffectX::UnregisterHandler(uint32_t flags)
{
    m_registeredHandler = nullptr;
    // The caller's flags are cleared together with both handler bits, and the answer is the whole
    // new status word, not a success code.
    return static_cast<int32_t>(SetFlag(flags | kZVBFlagHandlerRegistered | kZVBFlagHandlerExtra, false));
}

void ZVBAudioEffectX::AttachEditor(IZVBEditor* editor)
{
    // The same editor is kept under two interfaces, the host's side in the effect base and the
    // framework's side here. Both are set together, and null detaches both.
    setEditor(editor != nullptr ? editor->GetVstEditor() : nullptr);
    m_zvbEditor = editor;
}

void ZVBAudioEffectX::programsAreChunks(bool state)
{
    // The status bit and the effect base's own setting are changed together so that they cannot
    // disagree.
    SetFlag(kZVBFlagProgramsAreChunks, state);
    VstEffectBase::programsAreChunks(state);
}

int32_t ZVBAudioEffectX::QueryAlgorithmHook()
{
    ZVBPluginAlgorithm* algorithm = GetAlgorithm();
    return algorithm != nullptr ? algorithm->QueryHook() : 0;
}

int32_t ZVBAudioEffectX::QueryEditorHook()
{
    return m_zvbEditor != nullptr ? m_zvbEditor->QueryHook() : 0;
}

int32_t ZVBAudioEffectX::GetNumInputs() const
{
    // This is the channel count the processing object works with, 0 without one. The base's
    // getNumInputs, which differs only in case, is the count declared to the host; SetupChannels
    // and ProcessBlock compare the two.
    ZVBPluginAlgorithm* algorithm = GetAlgorithm();
    return algorithm != nullptr ? algorithm->GetNumInputs() : 0;
}

int32_t ZVBAudioEffectX::GetNumOutputs() const
{
    ZVBPluginAlgorithm* algorithm = GetAlgorithm();
    return algorithm != nullptr ? algorithm->GetNumOutputs() : 0;
}

int32_t ZVBAudioEffectX::GetParameterCount() const
{
    ZVBVstPreset* program = GetCurrentProgram();
    return program != nullptr ? program->GetParameterCount() : 0;
}

int32_t ZVBAudioEffectX::GetAutomatableCount() const
{
    ZVBVstPreset* program = GetCurrentProgram();
    return program != nullptr ? program->GetAutomatableCount() : 0;
}

int32_t ZVBAudioEffectX::WasInputMetered() const
{
    ZVBPluginAlgorithm* algorithm = GetAlgorithm();
    return algorithm != nullptr ? algorithm->WasInputMetered() : 0;
}

void ZVBAudioEffectX::SetGainStageActive(int32_t state)
{
    if (ZVBPluginAlgorithm* algorithm = GetAlgorithm())
        algorithm->SetGainStageActive(state);
}

void ZVBAudioEffectX::SetParameterAssignment(int32_t parameterID, uint32_t word, int32_t colour)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(parameterID) : nullptr;
    if (parameter == nullptr)
        return;
    parameter->SetAssignmentAndColour(word, colour);
    parameter->SetChanged(1);
}

void ZVBAudioEffectX::GetMeterLevels(float* inputLevels, int32_t inputCount, float* outputLevels,
                                     int32_t outputCount)
{
    // Without a processing object the caller's arrays are left as they were, not zeroed.
    if (ZVBPluginAlgorithm* algorithm = GetAlgorithm())
        algorithm->ReadAndResetPeaks(inputLevels, inputCount, outputLevels, outputCount);
}

// ---- Parameters and programs ----

void ZVBAudioEffectX::RefreshAllParameters()
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (program == nullptr)
        return;
    // The marks are set even when NotifyParameterChanged then sends nothing because of a program
    // load or the halted state. The processing object gets a single call with ID -1 in place of
    // one for each parameter.
    for (int32_t i = 0; i < program->GetParameterCount(); ++i)
        program->GetParameterAt(i)->SetChanged(1);
    NotifyParameterChanged(-1, program, 0);
}

void ZVBAudioEffectX::NotifyParameterChanged(int32_t parameterID, ZVBVstPreset* program, int32_t extra)
{
    const uint32_t status = GetStatus();
    // Changes during a program load or while halted are dropped here, not queued. The values stay
    // in the program, so a later RefreshAllParameters passes them on.
    if ((status & (kZVBFlagProgramLoad | kZVBFlagHalted)) != 0 || program == nullptr)
        return;
    ZVBPluginAlgorithm* algorithm = GetAlgorithm();
    if (parameterID == -1)
    {
        if (algorithm != nullptr)
            algorithm->ParameterChanged(-1, program, extra);
        return;
    }
    ZVBParameterBase* parameter = program->GetParameter(parameterID);
    if (parameter == nullptr)
        return;
    // A parameter with this flag is not sent from the calling thread. It is only marked, and
    // ApplyPendingParameters sends it from the audio thread at the start of the next processed
    // block.
    if ((parameter->GetFlags() & kZVBParamPending) != 0)
        parameter->SetPending(1);
    else if (algorithm != nullptr)
        algorithm->ParameterChanged(parameterID, program, extra);
}

void ZVBAudioEffectX::setParameter(int32_t index, float value)
{
    ZVBVstPreset* program = GetCurrentProgram();
    // The host's index is used as the parameter ID. A value that is not finite is refused before
    // it is stored, as a NaN in the program would reach both the processing and saved chunks.
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr;
    if (parameter == nullptr || !std::isfinite(value))
        return;
    parameter->SetNormalizedValue(value);
    // During a program load the value is stored, but neither the editor nor the processing object
    // hears of each single change.
    if (TestFlag(kZVBFlagProgramLoad))
        return;
    if (m_zvbEditor != nullptr)
    {
        m_zvbEditor->setParameter(index, value);
        m_zvbEditor->postUpdate();
    }
    NotifyParameterChanged(index, program, 0);
}

float ZVBAudioEffectX::getParameter(int32_t index)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr;
    // An unknown index answers 0.0, which the caller cannot tell from a parameter that stands at
    // 0.
    return parameter != nullptr ? parameter->GetNormalized() : 0.0f;
}

void ZVBAudioEffectX::setProgram(int32_t program)
{
    // Choosing the program that is already current does nothing, so the host may repeat the
    // request without a refresh.
    if (!m_bank || program == m_currentProgram || program < 0 || program >= m_bank->GetCount())
        return;
    // Global parameters are copied while the old index is still known, and before the new program
    // is published, so the audio thread does not pick up the new program with outdated global
    // values.
    CarryGlobalParameters(m_currentProgram, program);
    m_currentProgram = program;
    m_currentProgramObject.store(m_bank->GetProgram(program), std::memory_order_release);
    RefreshAllParameters();
    if (m_zvbEditor != nullptr)
        m_zvbEditor->OnProgramChanged();
}

// ---- Attaching and releasing the processing object ----

CommonResult ZVBAudioEffectX::SetAlgorithm(ZVBPluginAlgorithm* algorithm)
{
    // A refusal neither keeps nor deletes the object, so it still belongs to the caller; ownership
    // passes only when the answer is kCommonOK.
    if (algorithm == nullptr)
        return kZVBErrMissing;
    if (!m_bank || m_bank->GetCount() == 0)
        return kZVBErrFailed;
    if (GetAlgorithm() != nullptr)
        return kZVBErrAttached;
    // A program made current before (by a host or a loaded chunk) stays current.
    if (GetCurrentProgram() == nullptr)
    {
        ZVBVstPreset* first = m_bank->GetProgram(0);
        if (first == nullptr)
            return kZVBErrFailed;
        m_currentProgram = 0;
        m_currentProgramObject.store(first, std::memory_order_release);
    }
    // The pointer is published only once a current program exists, and the refresh then sends the
    // new object every value that was set before it was attached.
    m_algorithm.store(algorithm, std::memory_order_release);
    RefreshAllParameters();
    return kCommonOK;
}

CommonResult ZVBAudioEffectX::ReleaseAlgorithm()
{
    if (GetAlgorithm() == nullptr)
        return kZVBErrMissing;
    // Closing the gate waits for process calls in flight and turns new ones to pass-through. The
    // pointer is taken out in between, so after the gate opens no call can reach the object, and
    // its slow freeing need not hold the gate.
    m_processGate.Close();
    ZVBPluginAlgorithm* algorithm = m_algorithm.exchange(nullptr, std::memory_order_acq_rel);
    m_processGate.Open();
    algorithm->FreeBuffers();
    delete algorithm;
    return kCommonOK;
}

// ---- Start and stop ----

void ZVBAudioEffectX::setSampleRate(float rate)
{
    VstEffectBase::setSampleRate(rate);
    // While the processing object is released by a freeze request, its record follows the host's
    // changes, so that it is rebuilt at the latest rate and not at the one it was released with.
    if (m_freeze.released != 0)
        m_freeze.sampleRate = rate;
}

void ZVBAudioEffectX::setBlockSize(int32_t frames)
{
    if (frames < 1)
        return;
    VstEffectBase::setBlockSize(frames);
    if (m_freeze.released != 0)
        m_freeze.blockSize = frames;
}

void ZVBAudioEffectX::setBlockSizeAndSampleRate(int32_t frames, float rate)
{
    // Going through the two setters keeps their rules: with 0 frames the new rate is stored and
    // the old block size stays.
    setSampleRate(rate);
    setBlockSize(frames);
}

void ZVBAudioEffectX::suspend()
{
    if (!TestFlag(kZVBFlagRunning))
        return;
    // No process call may be inside while the processing object stops.
    m_processGate.Close();
    // The flag is cleared while the gate is closed, so a call that enters after it opens sees the
    // effect stopped and passes audio through.
    SetFlag(kZVBFlagRunning, false);
    if (ZVBPluginAlgorithm* algorithm = GetAlgorithm())
        algorithm->Suspend();
    m_processGate.Open();
    // The product's hook runs after the gate has opened and under a guard, so nothing it throws
    // reaches the host. Its result is not used, since the effect has already stopped.
    ZVBGuarded([&] { return OnSuspend(); });
    RedrawRequest(1);
}

void ZVBAudioEffectX::resume()
{
    VstEffectBase::resume();
    // Already running: the audio thread is using the processing object as it is.
    if (TestFlag(kZVBFlagRunning))
        return;
    // Asks the host for idle calls, which fxIdle needs to adopt a larger block size and to request
    // redraws.
    needIdle();
    const CommonResult result = ZVBGuarded(
        [&]() -> CommonResult
        {
            const float rate = getSampleRate();
            if (!std::isfinite(rate) || rate <= 0.0f)
            {
                // Nothing runs at such a rate: audio passes through and the editor shows the
                // effect halted. The next good rate is applied even when it equals the last.
                SetFlag(kZVBFlagHalted, true);
                m_appliedSampleRate = 0.0f;
                return kZVBErrFailed;
            }
            ThrowIfFailed(SetupChannels());
            ZVBPluginAlgorithm* algorithm = GetAlgorithm();
            // The applied rate is remembered only after the processing object took it, so a
            // refused rate is tried again at the next start. After a change, say from 44100 to
            // 48000, every parameter is sent again for the new rate.
            if (rate != m_appliedSampleRate)
            {
                if (algorithm != nullptr && algorithm->SetSampleRate(rate) == 0)
                    return kZVBErrFailed;
                m_appliedSampleRate = rate;
                RefreshAllParameters();
            }
            const int32_t frames = getBlockSize();
            if (frames != m_appliedBlockSize)
            {
                if (algorithm != nullptr && algorithm->SetBlockSize(frames) == 0)
                    return kZVBErrFailed;
                m_appliedBlockSize = frames;
            }
            ThrowIfFailed(OnResume());
            if (algorithm != nullptr)
                algorithm->Resume();
            // Set last, because this flag is what lets the audio thread in: a process call that
            // sees it also sees the channels, rate and block size set above.
            SetFlag(kZVBFlagRunning, true);
            RedrawRequest(1);
            return kCommonOK;
        });
    // Covers returned failures as well as thrown ones: the effect stays stopped and passes audio
    // through.
    if (CommonFailed(result))
    {
        SetFlag(kZVBFlagRunning, false);
        RedrawRequest(1);
    }
}

CommonResult ZVBAudioEffectX::SetupChannels()
{
    return ZVBGuarded(
        [&]() -> CommonResult
        {
            int32_t inputs = 0;
            int32_t outputs = 0;
            // Counting stops at the first unconnected pin, so with inputs 0 and 2 connected and 1
            // not, the count is 1. A synth keeps 0 inputs.
            if ((m_record.flags & platform::vst::effFlagsIsSynth) == 0)
                while (inputs < getNumInputs() && isInputConnected(inputs))
                    ++inputs;
            while (outputs < getNumOutputs() && isOutputConnected(outputs))
                ++outputs;
            ZVBPluginAlgorithm* algorithm = GetAlgorithm();
            const bool noneConfirmed = outputs == 0;
            if (noneConfirmed)
            {
                // A host that confirms no output is taken as giving no usable answer, so the input
                // count is dropped too and the processing object's present channels are used. They
                // are set again even though they are unchanged.
                inputs = GetNumInputs();
                outputs = GetNumOutputs();
            }
            if (algorithm == nullptr)
                return kCommonOK;
            if (noneConfirmed || inputs != algorithm->GetNumInputs() || outputs != algorithm->GetNumOutputs())
            {
                // The editor is asked first, so when it refuses, the processing object still has
                // its old channels.
                if (m_zvbEditor != nullptr)
                    ThrowIfFailed(m_zvbEditor->OnChannelsChanged(inputs, outputs));
                ThrowIfFailed(algorithm->SetChannels(inputs, outputs));
            }
            return kCommonOK;
        });
}

// ---- Processing ----

void ZVBAudioEffectX::PassThrough(float** inputs, float** outputs, int32_t frames, bool replacing)
{
    ZVBPassThroughChannels(inputs, getNumInputs(), outputs, getNumOutputs(), frames, replacing);
}

void ZVBAudioEffectX::ApplyPendingParameters()
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (program == nullptr)
        return;
    ZVBPluginAlgorithm* algorithm = GetAlgorithm();
    for (int32_t i = 0; i < program->GetParameterCount(); ++i)
    {
        ZVBParameterBase* parameter = program->GetParameterAt(i);
        if (parameter->IsPending() == 0)
            continue;
        // The value is sent before the mark is cleared. Without a processing object the mark is
        // cleared all the same; SetAlgorithm sends all values when one is attached.
        if (algorithm != nullptr)
            algorithm->ParameterChanged(parameter->GetID(), program, 0);
        parameter->SetPending(0);
    }
}

void ZVBAudioEffectX::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    ProcessBlock(inputs, outputs, frames, true);
}

void ZVBAudioEffectX::process(float** inputs, float** outputs, int32_t frames)
{
    ProcessBlock(inputs, outputs, frames, false);
}

void ZVBAudioEffectX::ProcessBlock(float** inputs, float** outputs, int32_t frames, bool replacing)
{
    // The common path of both process forms: note an oversized block, enter the gate, check that
    // processing is possible, then process in slices or pass the input through. Every exit after
    // this check leaves the outputs handled.
    if (outputs == nullptr || frames <= 0)
        return;
    // Kept for fxIdle, which may adopt it as the block size.
    const int32_t blockSize = getBlockSize();
    if (frames > blockSize)
    {
        // Keeps the maximum without a lock: a failed exchange reloads the stored value and the
        // loop ends once that is large enough. With a block size of 512, calls of 700 and then 600
        // frames leave 700.
        int32_t largest = m_largestOversized.load(std::memory_order_relaxed);
        while (frames > largest &&
               !m_largestOversized.compare_exchange_weak(largest, frames, std::memory_order_relaxed))
        {
        }
    }

    // The pass is taken before the processing object is read and is held until the function
    // returns, so the pointer stays valid throughout. When the gate is closed the call does not
    // wait but passes the input through.
    ZVBGatePass pass(m_processGate);
    // The status is read once, so the whole block is treated by one state even if a flag such as
    // bypass changes meanwhile.
    const uint32_t status = GetStatus();
    ZVBPluginAlgorithm* algorithm = pass ? GetAlgorithm() : nullptr;
    const bool running =
        (status & (kZVBFlagRunning | kZVBFlagOpened)) == (kZVBFlagRunning | kZVBFlagOpened) &&
        (status & kZVBFlagHalted) == 0;
    if (algorithm == nullptr || !running || inputs == nullptr)
    {
        PassThrough(inputs, outputs, frames, replacing);
        return;
    }
    // Only now, with the start published, is the processing object's set-up read.
    const int32_t slice = algorithm->GetBlockSize();
    const int32_t inputCount = algorithm->GetNumInputs();
    const int32_t outputCount = algorithm->GetNumOutputs();
    // The host's arrays hold only as many pointers as the effect declared, so larger channel
    // counts must not index them. A null input makes the block unusable, while a null output is
    // allowed and handed on as null.
    bool usable = slice > 0 && inputCount <= getNumInputs() && outputCount <= getNumOutputs();
    for (int32_t c = 0; c < inputCount && usable; ++c)
        usable = inputs[c] != nullptr;
    if (!usable)
    {
        PassThrough(inputs, outputs, frames, replacing);
        return;
    }

    ApplyPendingParameters();
    if ((status & kZVBFlagBypassed) != 0)
    {
        // The input is the output; the processing runs on into its scratch outputs so that
        // its state and tail go on as if it were heard.
        PassThrough(inputs, outputs, frames, replacing);
        algorithm->ProcessIntoScratch(inputs, frames);
    }
    else
    {
        float* in[ZVBPluginAlgorithm::kMaxChannels];
        float* out[ZVBPluginAlgorithm::kMaxChannels];
        for (int32_t done = 0; done < frames;)
        {
            // No slice is longer than the size the processing object was set up for: 1000 frames
            // with a slice of 512 run as 512 and then 488. This keeps oversized blocks working
            // until fxIdle adopts the larger size.
            const int32_t n = std::min(frames - done, slice);
            for (int32_t c = 0; c < inputCount; ++c)
                in[c] = inputs[c] + done;
            for (int32_t c = 0; c < outputCount; ++c)
                out[c] = outputs[c] != nullptr ? outputs[c] + done : nullptr;
            // The accumulating form adds to what the outputs already hold. That is why only the
            // replacing form clears the surplus outputs below: adding silence would change
            // nothing.
            if (replacing)
                algorithm->Process(in, out, n);
            else
                algorithm->ProcessAccumulating(in, out, n);
            done += n;
        }
        // Outputs the processing object does not have are silent.
        if (replacing)
            for (int32_t c = outputCount; c < getNumOutputs(); ++c)
                if (outputs[c] != nullptr)
                    std::memset(outputs[c], 0, static_cast<size_t>(frames) * sizeof(float));
    }
    // Sent after the audio and for bypassed blocks too. The gate pass is still held here, so the
    // event list cannot be freed during the host call.
    VstEvents* events = algorithm->GetMidiOutEvents();
    if (events != nullptr && events->numEvents > 0)
        sendVstEventsToHost(events);
}

int32_t ZVBAudioEffectX::fxIdle()
{
    const int32_t largest = m_largestOversized.load(std::memory_order_relaxed);
    if (largest > getBlockSize())
    {
        // The block size changes only between a stop and a new start, as resume is where the
        // processing object receives it. The noted maximum is reset so that a later, larger block
        // is noted afresh.
        suspend();
        setBlockSize(largest);
        m_largestOversized.store(0, std::memory_order_relaxed);
        resume();
    }
    RedrawRequest(0);
    return 1;
}

bool ZVBAudioEffectX::setBypass(bool on)
{
    if (!TestFlag(kZVBFlagBypassSupported))
        return false;
    // The audio thread picks the flag up at its next block; the processing object is told
    // separately through its hook. False means the request was refused and nothing changed.
    SetFlag(kZVBFlagBypassed, on);
    if (ZVBPluginAlgorithm* algorithm = GetAlgorithm())
        algorithm->ExtraHook(on ? 1 : 0);
    return true;
}

// ---- Chunk records ----

namespace
{

// Runs a codec operation over the effect's bank; 0x80000003 without a bank.
template <typename Operation>
CommonResult WithCodec(ZVBVstPresetBank* bank, int32_t uniqueID, int32_t current, Operation operation)
{
    if (bank == nullptr)
        return kZVBErrMissing;
    // The codec lives for one operation, so it works with the unique ID and current program index
    // of that moment.
    ZVBChunkCodec codec(*bank, static_cast<uint32_t>(uniqueID), current);
    return operation(codec);
}

} // namespace

CommonResult ZVBAudioEffectX::WriteBank(ICommonStream* stream)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.WriteBank(stream); });
}

CommonResult ZVBAudioEffectX::WriteBankContent(ICommonStream* stream)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.WriteBankContent(stream); });
}

CommonResult ZVBAudioEffectX::WritePreset(ICommonStream* stream, int32_t index, int32_t mode)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.WritePreset(stream, index, mode); });
}

CommonResult ZVBAudioEffectX::WritePresetContent(ICommonStream* stream, int32_t index, int32_t mode)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.WritePresetContent(stream, index, mode); });
}

CommonResult ZVBAudioEffectX::ReadBank(ICommonStream* stream)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.ReadBank(stream); });
}

CommonResult ZVBAudioEffectX::ReadBankContent(ICommonStream* stream)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.ReadBankContent(stream); });
}

CommonResult ZVBAudioEffectX::ReadPreset(ICommonStream* stream, int32_t index, int32_t mode)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.ReadPreset(stream, index, mode); });
}

CommonResult ZVBAudioEffectX::ReadPresetContent(ICommonStream* stream, int32_t index, int32_t mode)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.ReadPresetContent(stream, index, mode); });
}

CommonResult ZVBAudioEffectX::SkipParameters(ICommonStream* stream, uint32_t count)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return codec.SkipParameters(stream, count); });
}

int32_t ZVBAudioEffectX::GetPresetFolderName(char* text, size_t size)
{
    // Without room for text nothing is written, yet the answer is still 1, so the result says
    // nothing about success.
    if (text == nullptr || size == 0)
        return 1;
    if (GetEmbeddedConfigString("effectNameForPresetHandling", text, size) == 0)
        GetEmbeddedConfigString("effectName", text, size);
    return 1;
}

CommonResult ZVBAudioEffectX::LoadPresetFile(const CommonFileSpec& file, const CommonFileSpec& root)
{
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one.
    const CommonResult result =
        WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                  [&](ZVBChunkCodec& codec) { return ZVBLibrary::LoadPresetFile(codec, file, root); });
    if (CommonFailed(result))
        return result;
    RefreshAllParameters();
    updateDisplay();
    return kCommonOK;
}

CommonResult ZVBAudioEffectX::SavePresetFile(const CommonFileSpec& file, const CommonFileSpec& root)
{
    return WithCodec(m_bank.get(), m_record.uniqueID, m_currentProgram,
                     [&](ZVBChunkCodec& codec) { return ZVBLibrary::SavePresetFile(codec, file, root); });
}

CommonResult ZVBAudioEffectX::CheckUniqueID(uint32_t id) const
{
    return id == static_cast<uint32_t>(m_record.uniqueID) ? kCommonOK : kZVBErrFailed;
}

void ZVBAudioEffectX::SyncGlobalParameters()
{
    if (m_bank)
        ZVBLibrary::SyncGlobalParameters(*m_bank, m_currentProgram);
}

void ZVBAudioEffectX::CarryGlobalParameters(int32_t oldIndex, int32_t newIndex)
{
    if (m_bank)
        ZVBLibrary::CarryGlobalParameters(*m_bank, oldIndex, newIndex);
}

int32_t ZVBAudioEffectX::GetToolbarParameterID(int32_t k) const
{
    return m_bank ? m_bank->GetToolbarParameterID(k) : -1;
}

// ---- Chunks ----

int32_t ZVBAudioEffectX::getChunk(void** data, bool isPreset)
{
    if (data == nullptr)
        return 0;
    *data = nullptr;
    if (!m_bank || !m_chunkStream)
        return 0;
    // The current program's global parameters are copied into all programs first, so a saved bank
    // holds the same global values everywhere.
    SyncGlobalParameters();
    ICommonStream* stream = m_chunkStream->Get();
    // The stream is reused for every chunk; emptying it keeps the remains of a longer earlier
    // chunk out of this one. The host gets a pointer into its buffer, which stays the effect's and
    // is good only until the next getChunk.
    if (stream == nullptr || CommonFailed(stream->SetPosition(0)) || CommonFailed(stream->SetSize(0)))
        return 0;
    ZVBChunkCodec codec(*m_bank, static_cast<uint32_t>(m_record.uniqueID), m_currentProgram);
    if (CommonFailed(codec.WriteChunk(stream, isPreset, m_chunkVersionWritten)))
        return 0;
    const int64_t size = stream->GetPosition();
    // The size is answered as a 32-bit number, so a larger chunk is refused, not cut short.
    if (size <= 0 || size > INT32_MAX)
        return 0;
    *data = m_chunkStream->GetBuffer();
    return static_cast<int32_t>(size);
}

int32_t ZVBAudioEffectX::setChunk(void* data, int32_t size, bool isPreset)
{
    // The tag and version words are read directly from the bytes, so a shorter block must be
    // refused before that.
    if (data == nullptr || size < 12 || !m_bank)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Bytes 4 to 7 hold the version: 00 00 01 00 is 0x100 and accepted, 00 00 02 00 is 0x200 and
    // above the default maximum of 0x199.
    const uint32_t version = BigEndianWord(bytes + 4);
    if (std::memcmp(bytes, "ZVBC", 4) != 0 || version < m_minChunkVersion || version > m_maxChunkVersion)
        return 0;
    // The caller's bytes are read where they are: a host may hand back the very buffer
    // getChunk gave it, which the chunk stream must not overwrite while reading it.
    ZVBReadOnlyStreamRef stream(data, size);
    if (stream.Get() == nullptr)
        return 0;
    ZVBChunkCodec codec(*m_bank, static_cast<uint32_t>(m_record.uniqueID), m_currentProgram);
    uint32_t read = 0;
    if (CommonFailed(codec.ReadChunk(stream.Get(), isPreset, &read)))
        return 0;
    // Recorded only after a successful read, so a refused chunk leaves the last version as it was.
    m_lastChunkVersionRead = read;
    const int64_t consumed = stream.Get()->GetPosition();
    RefreshAllParameters();
    if (m_zvbEditor != nullptr)
        m_zvbEditor->OnProgramChanged();
    return static_cast<int32_t>(consumed);
}

int32_t ZVBAudioEffectX::PresetMatchesChunk(ICommonStream* stream, int32_t index, uint32_t include,
                                            uint32_t exclude)
{
    if (!m_bank)
        return kZVBErrMissing;
    ZVBChunkCodec codec(*m_bank, static_cast<uint32_t>(m_record.uniqueID), m_currentProgram);
    // Bank programs are written with the bank's content (mode 1), so they are counted so.
    return codec.PresetMatches(stream, index, include, exclude, kZVBModeBank);
}

int32_t ZVBAudioEffectX::ChunkMatchesBank(const void* data, int32_t size, uint32_t include, uint32_t exclude)
{
    // Unusable data, a version outside the accepted range and an effect without a bank all answer
    // 0 before any program is compared.
    if (data == nullptr || size < 12 || !m_bank)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const uint32_t version = BigEndianWord(bytes + 4);
    if (version < m_minChunkVersion || version > m_maxChunkVersion)
        return 0;
    ZVBReadOnlyStreamRef stream(data, size);
    if (stream.Get() == nullptr)
        return 0;
    ZVBChunkCodec codec(*m_bank, static_cast<uint32_t>(m_record.uniqueID), m_currentProgram);
    return codec.BankMatches(stream.Get(), include, exclude);
}

} // namespace ZVBLibrary
