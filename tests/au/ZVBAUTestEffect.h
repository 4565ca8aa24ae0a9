/*
 * Entry builds one Effect per load from a copy of g_config and hands out the record inside it,
 * whose object pointer leads the static callbacks back to that Effect. Dispatcher offers each
 * request to Editor first, then logs most of the rest, and answers them from the effect's state. A
 * test therefore sets g_config before it opens a unit through TestEntry, and afterwards uses
 * AdaptorOf and EffectOf to reach the live objects. The Effect deletes itself on effClose, so a
 * reference from EffectOf ends there.
 */
#pragma once
// A VST effect record of our own for the adaptor's tests: a gain effect with four parameters
// and three programs, a bank chunk, a configurable capability table, bypass answer, tail,
// latency and speaker arrangement, an editor that records what it is asked, and a log of the
// requests it was sent.

#include "au/ZVBAU.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fake
{

namespace vst = platform::vst;
namespace au = platform::au;

// Channel counts, flags and initialDelay are fixed in the record when Entry builds it. Fields read
// per request, such as tailSamples, canDo and the editor answers, can still be changed through the
// effect's own config while it is open; changing g_config then has no effect on it.
struct Config
{
    std::map<std::string, intptr_t> canDo = {{"1in1out", 1},
                                             {"1in2out", 1},
                                             {"2in2out", 1},
                                             {"sampleRateContinuous", 0},
                                             {"sampleRateDiscrete", 0}};
    int32_t inputs = 2;
    int32_t outputs = 2;
    bool canMono = false;
    bool chunks = true;
    bool acceptsBypass = false;
    bool answersHandshake = true;
    bool failLoad = false;
    int32_t tailSamples = 0;
    int32_t initialDelay = 0;
    int32_t arrangement = vst::kSpeakerArrStereo;
    bool lastValueNaN = false; // the last parameter of program 0 opens as a NaN
    // The editor: its rectangle (none without hasEditor), whether it opens, its answers to
    // keys and the wheel, and a hook every editor request runs.
    bool hasEditor = true;
    vst::ERect editorRect{0, 0, 60, 80};
    bool editorOpens = true;
    intptr_t keyAnswer = 1;
    intptr_t wheelAnswer = 1;
    std::function<void(int32_t opcode)> onEditorCall;
};

constexpr int32_t kWheelRequest = vst::VstFourCC('s', 't', 'C', 'A');

struct EditorCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float option;
};

// One object shared by every source file that includes this header, so a change made by one test
// stays until something sets it back.
inline Config g_config;

constexpr int32_t kParams = 4;
constexpr int32_t kPrograms = 3;
constexpr int32_t kUniqueId = vst::VstFourCC('Q', '5', 'T', 'R');
inline const char* const kProgramNames[kPrograms] = {"Alpha", "Beta", "Gamma"};

struct Effect
{
    vst::AEffect record{};
    vst::VstHostCallback host = nullptr;
    Config config;
    float programs[kPrograms][kParams] = {};
    char names[kPrograms][32] = {};
    int32_t current = 0;
    void* adaptor = nullptr;
    // Keeps the bytes that effGetChunk points the caller at. They stay valid until the next
    // effGetChunk or effClose.
    std::vector<uint8_t> chunk;
    // Guards log alone; the MIDI and process counters are atomics and need no lock.
    std::mutex logLock;
    std::vector<std::pair<int32_t, intptr_t>> log; // opcode, value
    float sampleRate = 0.0f;
    intptr_t blockSize = 0;
    std::atomic<int> midiEvents{0};
    std::atomic<int> processCalls{0};
    // The buffer addresses of the latest Process call, not copies of the samples. They belong to
    // the caller.
    float* lastInputs[8] = {};
    bool bypassed = false;
    vst::VstSpeakerArrangement in{}, out{};
    vst::ERect rect{};
    bool editorOpen = false;
    std::vector<EditorCall> editorCalls;

    std::vector<int32_t> EditorOpcodes() const
    {
        std::vector<int32_t> opcodes;
        for (const EditorCall& call : editorCalls)
            opcodes.push_back(call.opcode);
        return opcodes;
    }
    // What the editor part answers; false for requests of the rest.
    bool Editor(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt, intptr_t& answer)
    {
        // effVendorSpecific also carries the handshake, so only the index tells a wheel request
        // apart.
        const bool wheel = opcode == vst::effVendorSpecific && index == kWheelRequest;
        // Opcodes in this range without a branch below are still recorded and answered with 1.
        // effEditKeyDown is tested by itself because the range does not cover it.
        if (!wheel && (opcode < vst::effEditGetRect || opcode > vst::effEditIdle) &&
            opcode != vst::effEditKeyDown)
            return false;
        editorCalls.push_back(EditorCall{opcode, index, value, ptr, opt});
        // Runs after the call is recorded but before the answer is chosen, so a hook that changes
        // this effect's config changes the answer to the same request.
        if (config.onEditorCall)
            config.onEditorCall(opcode);
        answer = 1;
        if (wheel)
            answer = config.wheelAnswer;
        else if (opcode == vst::effEditKeyDown)
            answer = config.keyAnswer;
        else if (opcode == vst::effEditGetRect)
        {
            // The caller receives a pointer, so the rectangle is copied to a member that outlives
            // the call.
            rect = config.editorRect;
            *static_cast<vst::ERect**>(ptr) = config.hasEditor ? &rect : nullptr;
            answer = config.hasEditor ? 1 : 0;
        }
        else if (opcode == vst::effEditOpen)
        {
            editorOpen = config.editorOpens;
            answer = editorOpen ? 1 : 0;
        }
        else if (opcode == vst::effEditClose)
            editorOpen = false;
        return true;
    }

    void Log(int32_t opcode, intptr_t value)
    {
        const std::lock_guard<std::mutex> hold(logLock);
        log.emplace_back(opcode, value);
    }
    std::vector<int32_t> Opcodes()
    {
        const std::lock_guard<std::mutex> hold(logLock);
        std::vector<int32_t> opcodes;
        for (const auto& entry : log)
            opcodes.push_back(entry.first);
        return opcodes;
    }
    void ClearLog()
    {
        const std::lock_guard<std::mutex> hold(logLock);
        log.clear();
    }

    // The bank: "FAKE", then for each program its name (32 bytes) and its values.
    std::vector<uint8_t> Bank() const
    {
        std::vector<uint8_t> bytes = {'F', 'A', 'K', 'E'};
        for (int32_t p = 0; p < kPrograms; ++p)
        {
            // Copies the full fixed field, terminator and padding included, so each program takes
            // 32 + 4 * 4 = 48 bytes. Programs start at 4, 52 and 100, and the bank is 148 bytes
            // long.
            bytes.insert(bytes.end(), names[p], names[p] + 32);
            const auto* values = reinterpret_cast<const uint8_t*>(programs[p]);
            bytes.insert(bytes.end(), values, values + sizeof(programs[p]));
        }
        return bytes;
    }
    // Like many effects, reads program after program and keeps what it read when it fails.
    intptr_t SetBank(const uint8_t* bytes, size_t size)
    {
        const size_t programSize = 32 + sizeof(programs[0]);
        if (size < 4 || std::memcmp(bytes, "FAKE", 4) != 0)
            return 0;
        size_t at = 4;
        for (int32_t p = 0; p < kPrograms; ++p, at += programSize)
        {
            // With size 100 the first two programs fit exactly (52 and 100), the third would need
            // 148, and the call returns 0 with two programs already replaced.
            if (at + programSize > size)
                return 0;
            std::memcpy(names[p], bytes + at, 32);
            // The incoming field may have no terminator, and effGetProgramName prints the name as
            // a C string.
            names[p][31] = '\0';
            std::memcpy(programs[p], bytes + at + 32, sizeof(programs[p]));
        }
        // The number of bytes used, 148 for a whole bank; bytes after that are ignored.
        return static_cast<intptr_t>(at);
    }

    static Effect& Of(vst::AEffect* e) { return *static_cast<Effect*>(e->object); }

    static intptr_t Dispatcher(vst::AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt)
    {
        Effect& self = Of(e);
        // Editor requests return here, before Log, so they show up in EditorOpcodes and not in
        // Opcodes.
        if (intptr_t answer = 0; self.Editor(opcode, index, value, ptr, opt, answer))
            return answer;
        // These four requests leave no log entry. effSetSampleRate carries its rate in opt, so
        // that is logged in place of value: 44100.0 becomes 44100. The magnitude is capped at 1e9,
        // and fmin also turns a NaN into 1e9, which keeps the conversion to an integer defined.
        if (opcode != vst::effVendorSpecific && opcode != vst::effProcessEvents &&
            opcode != vst::effGetTailSize && opcode != vst::effCanDo)
            self.Log(opcode, opcode == vst::effSetSampleRate
                                 ? static_cast<intptr_t>(std::fmin(std::fabs(opt), 1e9f))
                                 : value);
        switch (opcode)
        {
        case vst::effClose:
            // The record is a member of the Effect, so both self and e are gone after this and
            // nothing may touch them.
            delete &self;
            return 1;
        case vst::effSetProgram:
            // An index out of range is ignored, which keeps current usable as an index into
            // programs and names.
            if (value >= 0 && value < kPrograms)
                self.current = static_cast<int32_t>(value);
            return 0;
        case vst::effGetProgram:
            return self.current;
        case vst::effGetProgramName:
            // Writes at most 24 characters and a terminator, although a stored name may have 31.
            std::snprintf(static_cast<char*>(ptr), 25, "%s", self.names[self.current]);
            return 0;
        case vst::effGetParamName:
            std::snprintf(static_cast<char*>(ptr), 32, "Param %d", index);
            return 0;
        case vst::effGetParamDisplay:
            std::snprintf(static_cast<char*>(ptr), 32, "%.1f", self.programs[self.current][index] * 100.0f);
            return 0;
        case vst::effGetParamLabel:
            std::snprintf(static_cast<char*>(ptr), 32, "ms");
            return 0;
        case vst::effSetSampleRate:
            self.sampleRate = opt;
            return 0;
        case vst::effSetBlockSize:
            self.blockSize = value;
            return 0;
        case vst::effGetChunk:
            self.chunk = self.Bank();
            *static_cast<void**>(ptr) = self.chunk.data();
            return static_cast<intptr_t>(self.chunk.size());
        case vst::effSetChunk:
            return self.SetBank(static_cast<const uint8_t*>(ptr), static_cast<size_t>(value));
        case vst::effProcessEvents:
        {
            const auto* events = static_cast<const vst::VstEvents*>(ptr);
            // Adds up events rather than requests: one block of three events counts as three.
            self.midiEvents.fetch_add(events->numEvents);
            return 1;
        }
        case vst::effGetPlugCategory:
            return vst::kPlugCategRoomFx;
        case vst::effSetBypass:
            // Without acceptsBypass the flag stays false whatever is asked, and the answer is 0.
            self.bypassed = self.config.acceptsBypass && value != 0;
            return self.config.acceptsBypass ? 1 : 0;
        case vst::effVendorSpecific:
            // The set request stores the adaptor's pointer and the get request returns it as an
            // integer, which is 0 until a set has arrived.
            if (!self.config.answersHandshake || index != zvbau::kHandshakeIndex)
                return 0;
            if (value == zvbau::kHandshakeSet)
            {
                self.adaptor = ptr;
                return 1;
            }
            return value == zvbau::kHandshakeGet ? reinterpret_cast<intptr_t>(self.adaptor) : 0;
        case vst::effCanDo:
        {
            const auto it = self.config.canDo.find(static_cast<const char*>(ptr));
            // A capability missing from the table gets the same answer as one listed with 0.
            return it == self.config.canDo.end() ? 0 : it->second;
        }
        case vst::effGetTailSize:
            return self.config.tailSamples;
        // Two addresses come in, the input side in value and the output side in ptr. Each receives
        // a pointer to a member, valid until effClose. Entry fills in only the type of out.
        case vst::effGetSpeakerArrangement:
            *reinterpret_cast<vst::VstSpeakerArrangement**>(value) = &self.in;
            *static_cast<vst::VstSpeakerArrangement**>(ptr) = &self.out;
            return 1;
        default:
            return 0;
        }
    }

    static void SetParameter(vst::AEffect* e, int32_t index, float value)
    {
        Effect& self = Of(e);
        if (index >= 0 && index < kParams)
            self.programs[self.current][index] = value;
    }
    static float GetParameter(vst::AEffect* e, int32_t index)
    {
        Effect& self = Of(e);
        return index >= 0 && index < kParams ? self.programs[self.current][index] : 0.0f;
    }
    // out = in * 2 * parameter 0.
    static void Process(vst::AEffect* e, float** inputs, float** outputs, int32_t frames)
    {
        Effect& self = Of(e);
        self.processCalls.fetch_add(1);
        // Parameter 0 at 0.5 passes the signal unchanged; the opening value 0.1 of program 0 gives
        // a gain of 0.2.
        const float gain = 2.0f * self.programs[self.current][0];
        for (int32_t c = 0; c < self.record.numInputs; ++c)
            self.lastInputs[c] = inputs[c];
        // An output with no input of its own takes input 0, so with one input and two outputs both
        // carry the same signal.
        for (int32_t c = 0; c < self.record.numOutputs; ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c < self.record.numInputs ? c : 0][i] * gain;
    }

    // What the effect's automation and editor gestures send the host.
    intptr_t Host(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
    {
        return host(&record, opcode, index, value, ptr, 0.0f);
    }
};

inline vst::AEffect* Entry(vst::VstHostCallback host)
{
    // No record exists yet, so the host is asked with a null effect. A version of 0 refuses the
    // load, as does failLoad, and nothing has been allocated by then.
    if (host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0 || g_config.failLoad)
        return nullptr;
    auto* effect = new Effect();
    effect->config = g_config;
    effect->host = host;
    vst::AEffect& r = effect->record;
    r.magic = vst::kEffectMagic;
    r.dispatcher = Effect::Dispatcher;
    r.setParameter = Effect::SetParameter;
    r.getParameter = Effect::GetParameter;
    r.processReplacing = Effect::Process;
    r.numPrograms = kPrograms;
    r.numParams = kParams;
    r.numInputs = g_config.inputs;
    r.numOutputs = g_config.outputs;
    r.flags = vst::effFlagsCanReplacing | (g_config.canMono ? vst::effFlagsCanMono : 0) |
              (g_config.chunks ? vst::effFlagsProgramChunks : 0);
    r.initialDelay = g_config.initialDelay;
    // Each callback finds its Effect through this pointer, so it has to be set before the record
    // is returned.
    r.object = effect;
    r.uniqueID = kUniqueId;
    effect->out.type = g_config.arrangement;
    for (int32_t p = 0; p < kPrograms; ++p)
    {
        std::snprintf(effect->names[p], 32, "%s", kProgramNames[p]);
        // Gives every parameter of every program its own value: program 1, parameter 2 opens at
        // 0.2 + 0.02 = 0.22.
        for (int32_t i = 0; i < kParams; ++i)
            effect->programs[p][i] = 0.1f * static_cast<float>(p + 1) + 0.01f * static_cast<float>(i);
    }
    if (g_config.lastValueNaN)
        effect->programs[0][kParams - 1] = std::numeric_limits<float>::quiet_NaN();
    return &r;
}

class TestAU final : public zvbau::ZVBAU
{
public:
    explicit TestAU(au::ComponentInstance* instance) : zvbau::ZVBAU(instance, Entry) {}
};

inline au::OSStatus TestEntry(au::ComponentInstance* instance, int32_t selector)
{
    return au::ComponentEntryFor<TestAU>(instance, selector);
}

inline zvbau::ZVBAU& AdaptorOf(au::HostUnit& host)
{
    // The casts are unchecked, so the unit must have been opened with an entry whose class derives
    // from ZVBAU.
    return *static_cast<zvbau::ZVBAU*>(static_cast<au::UnitBase*>(host.Instance()->storage));
}

inline Effect& EffectOf(au::HostUnit& host)
{
    // Needs a loaded effect whose record came from Entry, because object is taken to be an Effect
    // without a check.
    return *static_cast<Effect*>(AdaptorOf(host).GetEffect()->object);
}

} // namespace fake
