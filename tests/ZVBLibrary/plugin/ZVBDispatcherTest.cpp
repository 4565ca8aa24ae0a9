// The host requests the effect answers, on the test product linked into the test and
// reached through its effect record; texts through buffers with guard bytes.
#include <array>

#include "ZVBLibrary/ZVBMidiAssignments.h"
#include "tests/ZVBLibrary/plugin/PluginTestSupport.h"
#include "tests/ZVBLibrary/plugin/TestPluginBank.h"

using namespace zvb::plugintest;
using namespace platform::vst;
using namespace ZVBLibrary;

namespace
{

// Fixture that gives each test a linked effect already started at 44100 Hz with blocks of 512.
// Faults found around text buffers are gathered during the test and judged once in TearDown.
class Dispatcher : public PluginTest
{
protected:
    void SetUp() override
    {
        // A null host ends SetUp here, before Start dereferences it; gtest then skips the test
        // body but still runs TearDown, where resetting an empty pointer does nothing.
        m_host = StartLinked();
        ASSERT_NE(m_host, nullptr);
        Start(*m_host, 44100.0f, 512);
    }
    void TearDown() override
    {
        // The host goes first, so whatever runs while it is destroyed still sees the options the
        // test chose. The options outlive a test, so without the reset a learnParameter set by one
        // test would reach the next.
        m_host.reset();
        ZVBTestProduct::GetOptions() = ZVBTestProduct::Options{};
        EXPECT_TRUE(m_faults.empty());
    }
    // Faults are copied into the fixture because the caller gets only the string; a test that
    // ignores the text still fails in TearDown if the effect wrote outside the buffer.
    std::string Text(int32_t opcode, int32_t index, size_t size)
    {
        std::string text = m_host->GetText(opcode, index, size);
        for (const auto& fault : m_host->TextFaults())
            m_faults.push_back(fault);
        return text;
    }
    // The input arrangement travels as an integer in the value argument and the output one as the
    // pointer. Only the channel counts are set; the other fields stay zero.
    intptr_t SpeakerArrangement(int32_t inputs, int32_t outputs)
    {
        VstSpeakerArrangement in{}, out{};
        in.numChannels = inputs;
        out.numChannels = outputs;
        return m_host->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out);
    }
    ZVBTestProduct::Plugin& Effect() { return EffectOf(*m_host); }
    float Normalized(int32_t id) { return Effect().GetCurrentProgram()->GetParameter(id)->GetNormalized(); }

    std::unique_ptr<VstHost> m_host;
    std::vector<std::string> m_faults;
};

// A list of MIDI events as a host allocates it: room for every pointer.
struct EventList
{
    explicit EventList(std::vector<std::array<unsigned char, 3>> messages)
    {
        // Sized once, before any address is taken: the list built below points into this vector,
        // so growing it later would leave those pointers dangling. The new records are zeroed, so
        // fields not set here are 0.
        midi.resize(messages.size());
        for (size_t i = 0; i < messages.size(); ++i)
        {
            midi[i].type = kVstMidiType;
            midi[i].byteSize = sizeof(VstMidiEvent);
            std::copy(messages[i].begin(), messages[i].end(), midi[i].midiData);
        }
        // The size of the header plus one pointer per message, so that events[i] stays inside the
        // storage for each message, whatever length the array is declared with.
        storage.resize(sizeof(VstEvents) + messages.size() * sizeof(VstEvent*));
        list()->numEvents = static_cast<int32_t>(messages.size());
        VstEvent** events = list()->events;
        for (size_t i = 0; i < messages.size(); ++i)
            events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    VstEvents* list() { return reinterpret_cast<VstEvents*>(storage.data()); }
    std::vector<VstMidiEvent> midi;
    std::vector<unsigned char> storage;
};

} // namespace

TEST_F(Dispatcher, IdentityAndCapabilitiesComeFromTheConfiguration)
{
    EXPECT_EQ(Text(effGetEffectName, 0, kVstMaxEffectNameLen), "ZVB Test Effect");
    EXPECT_EQ(Text(effGetVendorString, 0, kVstMaxVendorStrLen), "ZVB Tests");
    EXPECT_EQ(Text(effGetProductString, 0, kVstMaxProductStrLen), "ZVB Test Product");
    EXPECT_EQ(m_host->Dispatch(effGetVendorVersion), 1007);
    EXPECT_EQ(m_host->Dispatch(effGetPlugCategory), kPlugCategEffect);
    // The temporary buffer lives until the end of the full expression, so the pointer is valid
    // throughout the call. The answer is 0 even though there is room for properties.
    EXPECT_EQ(m_host->Dispatch(effGetParameterProperties, 0, 0, std::vector<char>(200).data()), 0);
    const struct
    {
        const char* text;
        intptr_t answer;
    } capabilities[] = {{"2in2out", 1}, {"1in1out", 1}, {"2in1out", 0}, {"canMono", 1}, {"sendVstEvents", 0}};
    for (const auto& c : capabilities)
    {
        // The request takes a non-const pointer, so each capability is copied into a writable
        // string first.
        std::string text = c.text;
        EXPECT_EQ(m_host->Dispatch(effCanDo, 0, 0, text.data()), c.answer) << c.text;
    }
    EXPECT_EQ(m_host->Dispatch(effCanDo), 0);
}

TEST_F(Dispatcher, VendorRequestsKeepPointersAndCodesWhole)
{
    // Without a buffer the request answers 0; the next line sends the same code with a buffer and
    // gets the text.
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, VstFourCC('K', 'V', 'A', 'U')), 0);
    EXPECT_EQ(Text(effVendorSpecific, VstFourCC('K', 'V', 'A', 'U'), kVstMaxVendorStrLen), "ZVB");

    // An adaptor above 4 GiB comes back as it went in.
    void* adaptor = reinterpret_cast<void*>(uintptr_t{0x7f12'3456'7890});
    const int32_t handshake = VstFourCC('A', 'U', 'I', 'F');
    // Storing answers 1 and fetching returns the pointer as the result itself. A path through 32
    // bits would give back 0x34567890 instead of 0x7f1234567890.
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, handshake, VstFourCC('S', 'E', 'T', 'I'), adaptor), 1);
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, handshake, VstFourCC('G', 'E', 'T', 'I')),
              reinterpret_cast<intptr_t>(adaptor));

    // Only the whole selector is the freeze request; its low 32 bits alone are not.
    const intptr_t notFreeze = (intptr_t{1} << 40) | VstFourCC('f', 'r', 'e', 'z');
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, VstFourCC('Z', 'e', 'l', 'm'), notFreeze, nullptr, 1.0f),
              0);
    // Option 1.0 with the true freeze selector releases the processing object, so finding it still
    // here proves that the selector was compared in full width.
    EXPECT_NE(Effect().GetAlgorithm(), nullptr);
    const intptr_t notWheel = (intptr_t{1} << 40) | VstFourCC('W', 'h', 'e', 'e');
    EXPECT_EQ(m_host->Dispatch(effVendorSpecific, VstFourCC('s', 't', 'C', 'A'), notWheel, nullptr, 1.0f), 0);
}

TEST_F(Dispatcher, ParameterRequestsAnswerFromTheCurrentProgram)
{
    EXPECT_EQ(Text(effGetParamName, ZVBTestProduct::kDecay, kVstMaxParamStrLen), "Decay");
    for (int32_t i = 0; i < m_host->Effect()->numParams; ++i)
    {
        EXPECT_FALSE(Text(effGetParamName, i, kVstMaxParamStrLen).empty()) << i;
        // Display and label may be any text, even an empty one; the calls are made for the buffer
        // check inside Text.
        Text(effGetParamDisplay, i, kVstMaxParamStrLen);
        Text(effGetParamLabel, i, kVstMaxParamStrLen);
    }
    EXPECT_EQ(m_host->Dispatch(effString2Parameter, ZVBTestProduct::kDecay), 1);
    m_host->SetParameter(ZVBTestProduct::kDecay, 0.25f);
    EXPECT_FLOAT_EQ(m_host->GetParameter(ZVBTestProduct::kDecay), 0.25f);
}

TEST_F(Dispatcher, ProgramRequestsIgnoreIndicesWithoutAProgram)
{
    // Program 2 is chosen first so that a wrong fallback to program 0 would show. Cut to 32 bits,
    // 1 << 33 becomes 0 and would select program 0.
    m_host->Dispatch(effSetProgram, 0, 2);
    for (intptr_t index : {intptr_t{-1}, intptr_t{4}, intptr_t{1} << 33})
        m_host->Dispatch(effSetProgram, 0, index);
    // The same bounds hold when the method is called directly: -1 lies just below the range and
    // kPrograms just past its end.
    Effect().setProgram(-1);
    Effect().setProgram(ZVBTestProduct::kPrograms);
    EXPECT_EQ(m_host->Dispatch(effGetProgram), 2);
    ASSERT_NE(Effect().GetCurrentProgram(), nullptr);
    EXPECT_EQ(Text(effGetProgramName, 0, kVstMaxProgNameLen + 1), BankProgramName(2));

    EXPECT_EQ(m_host->Dispatch(effGetProgramNameIndexed, 9, 0, std::vector<char>(64).data()), 0);
    EXPECT_EQ(Text(effGetProgramNameIndexed, 3, kVstMaxProgNameLen + 1), BankProgramName(3));
    // The index names the target and the current program is the source, so program 0 takes over
    // the name of program 2, "Bank 3".
    EXPECT_EQ(m_host->Dispatch(effCopyProgram, 0), 1);
    EXPECT_EQ(Text(effGetProgramNameIndexed, 0, kVstMaxProgNameLen + 1), BankProgramName(2));

    m_host->Dispatch(effBeginSetProgram);
    EXPECT_TRUE(Effect().TestFlag(kZVBFlagProgramLoad));
    m_host->Dispatch(effEndSetProgram);
    EXPECT_FALSE(Effect().TestFlag(kZVBFlagProgramLoad));

    // A display update asks the host and has the editor show the program anew.
    auto* editor = dynamic_cast<ZVBTestProduct::Editor*>(Effect().getEditor());
    ASSERT_NE(editor, nullptr);
    const int32_t changes = editor->programChanges.load();
    // Earlier program changes may have left requests in the host's record; clearing it makes the
    // count of one below belong to updateDisplay alone.
    m_host->ClearRequests();
    Effect().updateDisplay();
    EXPECT_EQ(m_host->Requests(audioMasterUpdateDisplay).size(), 1u);
    EXPECT_EQ(editor->programChanges.load(), changes + 1);
}

TEST_F(Dispatcher, SpeakerArrangementsFollowTheConfiguredPairs)
{
    const struct
    {
        int32_t inputs, outputs;
        intptr_t answer;
    } cases[] = {{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 1, 0}, {4, 4, 0}, {0, 2, 0}, {-3, -3, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(SpeakerArrangement(c.inputs, c.outputs), c.answer)
            << c.inputs << "in" << c.outputs << "out";
        // Only an accepted pair is compared with the record, since a refused one must not set the
        // output count.
        if (c.answer == 1)
        {
            EXPECT_EQ(m_host->Effect()->numOutputs, c.outputs);
        }
    }
    // The last accepted pair was 2 in and 2 out, and the refused pairs after it have not changed
    // the input count.
    EXPECT_EQ(m_host->Effect()->numInputs, 2);
    EXPECT_EQ(m_host->Dispatch(effSetSpeakerArrangement), 0);
}

TEST_F(Dispatcher, MidiEventsDriveOnlyTheParametersAssignedToTheirSource)
{
    // One assignment for each kind of source: controller 7, pitch bend and note 60. The status
    // bytes carry a channel as well, here channel 4 for the controller.
    ASSERT_EQ(Effect().AssignMidiController(ZVBTestProduct::kDecay, 0xB3, 7), kCommonOK);
    ASSERT_EQ(Effect().AssignMidiController(ZVBTestProduct::kColor, 0xE0, 0), kCommonOK);
    ASSERT_EQ(Effect().AssignMidiController(ZVBTestProduct::kWet, 0x90, 60), kCommonOK);
    // No parameter 99 exists, so the call fails and, as the next line checks, controller 1 stays
    // unassigned.
    EXPECT_EQ(Effect().AssignMidiController(99, 0xB0, 1), kCommonErrNoMemory);
    EXPECT_EQ(Effect().GetMidiAssignment(1, 0), -1);
    const float color = Normalized(ZVBTestProduct::kColor);

    // Data bytes with the high bit set are no controller numbers: not 0x82 (which would be
    // the pitch-bend row, 130) nor 0x87.
    EventList bad({{0xB0, 0x82, 127}, {0xB5, 0x87, 127}, {0xB0, 0xFF, 127}});
    EXPECT_EQ(m_host->Dispatch(effProcessEvents, 0, 0, bad.list()), 1);
    EXPECT_FLOAT_EQ(Normalized(ZVBTestProduct::kColor), color);

    // 0xB9 is a control change on channel 10 while the assignment was made with 0xB3, so the
    // channel plays no part in the match. Value 127 becomes 1.0 and velocity 0 becomes 0.0.
    EventList good({{0xB9, 7, 127}, {0x80, 60, 0}});
    EXPECT_EQ(m_host->Dispatch(effProcessEvents, 0, 0, good.list()), 1);
    EXPECT_FLOAT_EQ(Normalized(ZVBTestProduct::kDecay), 1.0f);
    EXPECT_FLOAT_EQ(Normalized(ZVBTestProduct::kWet), 0.0f) << "a note-off drives the note row too";

    // Null events and other types are passed over, a negative count is none.
    EventList odd({{0xB0, 7, 0}, {0xB0, 7, 0}});
    // Either message would pull Decay from 1.0 down to 0.0 if it were handled, which the check
    // after these calls would show.
    odd.list()->events[0] = nullptr;
    odd.midi[1].type = kVstSysExType;
    EXPECT_EQ(m_host->Dispatch(effProcessEvents, 0, 0, odd.list()), 1);
    odd.list()->numEvents = -5;
    EXPECT_EQ(m_host->Dispatch(effProcessEvents, 0, 0, odd.list()), 1);
    EXPECT_EQ(m_host->Dispatch(effProcessEvents), 1);
    EXPECT_FLOAT_EQ(Normalized(ZVBTestProduct::kDecay), 1.0f);
    EXPECT_EQ(Effect().CountMidiEvents(good.list()), 2);
    EXPECT_EQ(Effect().CountMidiEvents(nullptr), 0);
}

TEST_F(Dispatcher, MidiLearnAssignsTheLastControllerOfTheList)
{
    ZVBTestProduct::GetOptions().learnParameter = ZVBTestProduct::kColor;
    // Controller 20 is overtaken by 21, the note is not learned, and 0x90 is no controller number,
    // so 21 is the last valid candidate although it is not the last event.
    EventList learn({{0xB0, 20, 64}, {0x90, 60, 100}, {0xB1, 21, 64}, {0xB0, 0x90, 64}});
    m_host->Dispatch(effProcessEvents, 0, 0, learn.list());
    EXPECT_EQ(Effect().GetMidiAssignment(20, 0), -1);
    EXPECT_EQ(Effect().GetMidiAssignment(21, 0), ZVBTestProduct::kColor);
    // The assignment is kept in both directions, controller to parameter and parameter to
    // controller, and the two must agree.
    EXPECT_EQ(Effect().GetCurrentProgram()->GetParameter(ZVBTestProduct::kColor)->GetMidiAssignment(), 21);
}
