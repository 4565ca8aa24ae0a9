// The effect base as the host sees it: the record, the C entry points and the dispatcher's
// guards against bad requests.

#include "platform/vst/VstEffectBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/vst/VstEditorBase.h"

using namespace platform::vst;

namespace
{

// Writes far more than any host buffer holds into every text request; records the rest.
class Probe : public VstEffectBase
{
public:
    // 3 programs and 4 parameters, so valid program indices are 0 to 2 and valid parameter indices
    // 0 to 3.
    Probe() : VstEffectBase(nullptr, 3, 4) {}
    // Keeps only the index: lastSet staying at -1 shows that no bad index got this far.
    void setParameter(int32_t index, float value) override { lastSet = index; }
    float getParameter(int32_t index) override { return 0.5f; }
    void getParameterName(int32_t index, char* text) override { Fill(text); }
    void getParameterDisplay(int32_t index, char* text) override { Fill(text); }
    void getParameterLabel(int32_t index, char* text) override { Fill(text); }
    void getProgramName(char* text) override { Fill(text); }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override
    {
        Fill(text);
        return true;
    }
    bool getEffectName(char* text) override { return Fill(text); }
    bool getVendorString(char* text) override { return Fill(text); }
    bool getProductString(char* text) override { return Fill(text); }
    void setProgramName(char* name) override { programName = name; }
    // Echoes the size, so the dispatcher's answer of 16 shows that an accepted chunk got this far.
    int32_t setChunk(void* data, int32_t size, bool isPreset) override { return size; }
    // Calls the base first so that getBlockSize follows, and counts the calls so that a refused
    // request shows as no call at all.
    void setBlockSize(int32_t frames) override
    {
        VstEffectBase::setBlockSize(frames);
        ++blockSizes;
    }
    // Leaves the buffers alone, which lets a test pass null channel pointers.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override { lastFrames = frames; }

    // Writes 255 characters and a terminator, so the destination needs at least 256 bytes. The
    // constant true lets the bool overrides use it as their whole body.
    static bool Fill(char* text)
    {
        std::memset(text, 'x', 255);
        text[255] = '\0';
        return true;
    }
    int32_t lastSet = -1;
    int32_t lastFrames = 0;
    int32_t blockSizes = 0;
    std::string programName;
};

// Stores the key and reports it as handled, so the test can compare what the dispatcher built from
// its loose arguments.
class KeyEditor : public VstEditorBase
{
public:
    using VstEditorBase::VstEditorBase;
    bool onKeyDown(VstKeyCode& key) override
    {
        last = key;
        return true;
    }
    VstKeyCode last;
};

// Calls through the function pointer in the record, as a host would, with defaults for the
// arguments an opcode does not need.
intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

TEST(VstEffectBase, RecordLeadsBackToTheObjectWithTheStartingValues)
{
    Probe probe;
    AEffect* record = probe.getAeffect();
    EXPECT_EQ(record->magic, VstFourCC('V', 's', 't', 'P'));
    EXPECT_EQ(VstEffectBase::FromRecord(record), &probe);
    EXPECT_EQ(record->numPrograms, 3);
    EXPECT_EQ(record->numParams, 4);
    EXPECT_EQ(probe.getSampleRate(), 44100.0f);
    EXPECT_EQ(probe.getBlockSize(), 1024);
    EXPECT_EQ(Dispatch(record, effGetVstVersion), 2400);
    float* buffers[2] = {nullptr, nullptr};
    record->processReplacing(record, buffers, buffers, 77);
    EXPECT_EQ(probe.lastFrames, 77);
    // The copy keeps working function pointers, so the dispatcher can still be called on it; with
    // magic zeroed, both the lookup and the dispatch must refuse it.
    AEffect foreign = *record;
    foreign.magic = 0;
    EXPECT_EQ(VstEffectBase::FromRecord(&foreign), nullptr);
    EXPECT_EQ(Dispatch(&foreign, effGetVstVersion), 0);
}

TEST(VstEffectBase, ParameterIndicesAreCheckedOnTheirWholeWidth)
{
    Probe probe;
    AEffect* record = probe.getAeffect();
    // -1 and 4 sit just outside the valid range. INT32_MIN has only zeros in its low 16 bits, so a
    // check on a narrower type would take it for index 0.
    for (const int32_t index : {-1, 4, INT32_MIN, INT32_MAX})
    {
        record->setParameter(record, index, 1.0f);
        // The probe answers 0.5 for every index, so 0 can only come from the guard in front of it.
        EXPECT_EQ(record->getParameter(record, index), 0.0f) << index;
        // The marker must survive: a refused index writes nothing, not even a terminator.
        char text[64] = "untouched";
        EXPECT_EQ(Dispatch(record, effGetParamName, index, 0, text), 0);
        EXPECT_STREQ(text, "untouched");
    }
    EXPECT_EQ(probe.lastSet, -1);
    record->setParameter(record, 3, 1.0f);
    EXPECT_EQ(probe.lastSet, 3);

    // Cut to 32 bits, 1 << 32 becomes 0 and (1 << 32) + 1 becomes 1, so a check made after
    // narrowing would accept both, and the second would select program 1. The shifts need a 64-bit
    // intptr_t.
    for (const intptr_t program : {intptr_t{-1}, intptr_t{3}, intptr_t{1} << 32, (intptr_t{1} << 32) + 1})
    {
        Dispatch(record, effSetProgram, 0, program);
        EXPECT_EQ(Dispatch(record, effGetProgram), 0) << program;
    }
    Dispatch(record, effSetProgram, 0, 2);
    EXPECT_EQ(Dispatch(record, effGetProgram), 2);
}

// Texts reach the host cut to the interface's size and terminated; a null buffer answers 0.
TEST(VstEffectBase, TextRequestsAreBoundedAndTerminated)
{
    struct Case
    {
        int32_t opcode;
        int32_t index;
        // Bytes the text may take up, terminator included.
        size_t capacity;
    };
    // The program name rows add 1 because kVstMaxProgNameLen counts characters without the
    // terminator, while the other limits include it.
    const Case cases[] = {{effGetParamName, 0, kVstMaxParamStrLen},
                          {effGetParamDisplay, 1, kVstMaxParamStrLen},
                          {effGetParamLabel, 2, kVstMaxParamStrLen},
                          {effGetProgramName, 0, kVstMaxProgNameLen + 1},
                          {effGetProgramNameIndexed, 1, kVstMaxProgNameLen + 1},
                          {effGetEffectName, 0, kVstMaxEffectNameLen},
                          {effGetVendorString, 0, kVstMaxVendorStrLen},
                          {effGetProductString, 0, kVstMaxProductStrLen}};
    Probe probe;
    AEffect* record = probe.getAeffect();
    for (const Case& c : cases)
    {
        // The # just past the capacity reveals an overrun. 300 bytes exceed the 256 the probe
        // writes, so even an uncut text would stay inside the buffer and show up as a failed
        // check.
        std::vector<char> buffer(300, '#');
        Dispatch(record, c.opcode, c.index, 0, buffer.data());
        EXPECT_EQ(std::strlen(buffer.data()), c.capacity - 1) << c.opcode;
        EXPECT_EQ(buffer[c.capacity], '#') << c.opcode;
        EXPECT_EQ(Dispatch(record, c.opcode, c.index, 0, nullptr), 0) << c.opcode;
    }
    // The opposite direction: a name coming from the host is cut before setProgramName sees it.
    std::string longName(200, 'n');
    Dispatch(record, effSetProgramName, 0, 0, longName.data());
    EXPECT_EQ(probe.programName, std::string(kVstMaxProgNameLen, 'n'));
}

TEST(VstEffectBase, ChunkAndBlockSizesOutsideTheirRangeAreRefused)
{
    Probe probe;
    AEffect* record = probe.getAeffect();
    char data[16] = {};
    // 1 << 31 is one more than the largest int32_t, and 1 << 40 has only zeros in its low 32 bits,
    // so the size must be judged before it is narrowed for setChunk.
    for (const intptr_t size : {intptr_t{0}, intptr_t{-1}, intptr_t{1} << 31, intptr_t{1} << 40})
        EXPECT_EQ(Dispatch(record, effSetChunk, 0, size, data), 0) << size;
    EXPECT_EQ(Dispatch(record, effSetChunk, 0, 16, nullptr), 0);
    EXPECT_EQ(Dispatch(record, effSetChunk, 0, 16, data), 16);
    // The pointer is where the chunk's address would be stored, so null leaves nowhere to answer.
    EXPECT_EQ(Dispatch(record, effGetChunk, 0, 0, nullptr), 0);

    for (const intptr_t frames : {intptr_t{0}, intptr_t{-256}, intptr_t{1} << 32})
        Dispatch(record, effSetBlockSize, 0, frames);
    // Refused sizes stop before the virtual call, and the starting value stands.
    EXPECT_EQ(probe.blockSizes, 0);
    EXPECT_EQ(probe.getBlockSize(), 1024);
    Dispatch(record, effSetBlockSize, 0, 64);
    EXPECT_EQ(probe.getBlockSize(), 64);
}

TEST(VstEffectBase, EditorRequestsReachTheEditor)
{
    // On the heap because effClose deletes it; probe, record and editor must not be used after
    // that request.
    auto* probe = new Probe;
    AEffect* record = probe->getAeffect();
    EXPECT_EQ(Dispatch(record, effEditOpen), 0) << "no editor";
    auto* editor = new KeyEditor(probe);
    // From here the effect owns the editor, and the record's flags announce it to the host.
    probe->setEditor(editor);
    EXPECT_NE(record->flags & effFlagsHasEditor, 0);
    // The character travels in index, the virtual key in value and the modifiers in the float opt;
    // they arrive together in one VstKeyCode.
    EXPECT_EQ(Dispatch(record, effEditKeyDown, 'a', VKEY_LEFT, nullptr, MODIFIER_SHIFT), 1);
    EXPECT_EQ(editor->last.character, 'a');
    EXPECT_EQ(editor->last.virt, VKEY_LEFT);
    EXPECT_EQ(editor->last.modifier, MODIFIER_SHIFT);
    EXPECT_EQ(Dispatch(record, effEditGetRect, 0, 0, nullptr), 0);
    EXPECT_EQ(Dispatch(record, effEditIdle), 1);
    // The host's close deletes the effect, and with it the editor.
    EXPECT_EQ(Dispatch(record, effClose), 1);
}

TEST(VstEffectBase, HostRequestsWithoutAHostAnswerNothing)
{
    Probe probe;
    char text[kVstMaxVendorStrLen];
    EXPECT_FALSE(probe.getHostVendorString(text));
    // The buffer was uninitialised, so the failed call itself must have written the empty string;
    // a caller can print the text without looking at the result.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(probe.getHostVendorVersion(), 0);
    EXPECT_TRUE(probe.isInputConnected(0)) << "a host that does not answer has its pins connected";
    EXPECT_EQ(probe.getTimeInfo(0), nullptr);
}

} // namespace
