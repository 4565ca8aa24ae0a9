#pragma once
// Programs and the program bank.
//
// ZVBVstPreset holds one program: its parameter objects (in the order they were
// added, which is their order in every chunk), a name, the path of the preset file it
// came from, an extra text, two data words and a changed flag. ZVBVstPresetBank holds
// all programs, index 0 first; every program added to it gets the eight hidden
// tool-bar parameters. Programs never move in memory once in the bank (their
// parameters point at them).
//
// Main thread, except that parameters set the changed flag from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBString.h"

namespace ZVBLibrary
{

// Program content modes: which parameters a program's content holds.
enum ZVBContentMode : int32_t
{
    kZVBModeProgram = 0,   // one program: host chunk, preset files written
    kZVBModeBank = 1,      // every program of a bank
    kZVBModeSnapshot = 2,  // A/B memory and undo snapshots
    kZVBModePresetFile = 3 // preset files read (as mode 0)
};

// Whether a parameter with these flags is part of program content in the mode.
bool IsInProgramContent(uint32_t flags, int32_t mode);

class ZVBVstPreset
{
public:
    explicit ZVBVstPreset(bool owning = true);
    ZVBVstPreset(const ZVBVstPreset& other);
    ZVBVstPreset& operator=(const ZVBVstPreset& other);
    ~ZVBVstPreset();

    // Appends the parameter (taking it over when the program owns its parameters);
    // answers the new count, 0 for null.
    int32_t AddParameter(ZVBParameterBase* parameter);
    int32_t GetParameterCount() const { return static_cast<int32_t>(m_parameters.size()); }
    ZVBParameterBase* GetParameterAt(int32_t position) const;
    ZVBParameterBase* GetParameter(int32_t id) const;
    int32_t SetParameterFromText(int32_t id, const char* text);
    int32_t SetParameterValue(int32_t id, float value);
    int32_t GetParameterMaxInt(int32_t id) const;
    int32_t GetParameterMinInt(int32_t id) const;
    ZVBParameterBase* FindParameterByKey(const VstKeyCode& key) const;
    void MarkAllChanged();
    int32_t CountParameters(int32_t mode) const;

    int32_t GetAutomatableCount() const { return m_automatableCount; }
    int32_t GetStaticCount() const { return m_staticCount; }

    // Copies at most 24 bytes of the name into text (25 bytes) and terminates it.
    void GetName(char* text) const;
    const ZVBString& GetFullName() const { return m_name; }
    void SetName(const char* text) { m_name = text; }
    ZVBVstPreset& InitName(const char* text)
    {
        m_name = text;
        return *this;
    }

    int32_t IsChanged() const { return m_changed.load(std::memory_order_relaxed); }
    void SetChanged() { m_changed.store(1, std::memory_order_relaxed); }
    void ClearChanged() { m_changed.store(0, std::memory_order_relaxed); }

    const ZVBString& GetFilePath() const { return m_filePath; }
    void SetFilePath(const char* text) { m_filePath = text; }
    const ZVBString& GetExtraText() const { return m_extraText; }
    void SetExtraText(const char* text) { m_extraText = text; }
    void SetDataWord(int32_t index, uint32_t value);
    uint32_t GetDataWord(int32_t index) const;

    bool IsOwning() const { return m_owning; }

    static constexpr int32_t kNameLength = 24;

private:
    void CopyParametersFrom(const ZVBVstPreset& other);
    void DeleteParameters();

    std::vector<ZVBParameterBase*> m_parameters;
    bool m_owning;
    std::atomic<int32_t> m_changed{0};
    int32_t m_automatableCount = 0;
    int32_t m_staticCount = 0;
    uint32_t m_dataWords[2] = {0, 0};
    ZVBString m_name;
    ZVBString m_filePath;
    ZVBString m_extraText;
};

class ZVBVstPresetBank
{
public:
    ZVBVstPresetBank() = default;
    ZVBVstPresetBank(const ZVBVstPresetBank&) = delete;
    ZVBVstPresetBank& operator=(const ZVBVstPresetBank&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(m_programs.size()); }
    ZVBVstPreset* GetProgram(int32_t index) const;
    int32_t GetToolbarParameterID(int32_t k) const { return m_firstToolbarID + k; }
    // Appends a copy of program with the eight tool-bar parameters; the new count.
    int32_t AddProgram(const ZVBVstPreset& program);

    static constexpr int32_t kToolbarParameterCount = 8;
    static constexpr uint32_t kToolbarFlags = 290;

private:
    std::vector<std::unique_ptr<ZVBVstPreset>> m_programs;
    int32_t m_firstToolbarID = -1;
};

} // namespace ZVBLibrary
