/*
 * Keeps programs as ordered lists of polymorphic parameter objects and gathers them in a bank.
 * Both copying routes clone the source's parameters and pass them through AddParameter, which
 * counts them by flags and points each back at its new program; access by ID then searches that
 * list linearly. A bank takes a program by deep copy and appends the tool-bar parameters to the
 * copy, so the caller's program stays as it was.
 */
#include "ZVBLibrary/ZVBPreset.h"

#include <cstring>

namespace ZVBLibrary
{

bool IsInProgramContent(uint32_t flags, int32_t mode)
{
    // Tested first, so these flags keep a parameter out in every mode, even when it is also
    // global.
    if ((flags & (kZVBParamStaticPublic | kZVBParamStaticPrivate | kZVBParamToolbar)) != 0)
        return false;
    if (mode == kZVBModeSnapshot && (flags & kZVBParamNoSnapshot) != 0)
        return false;
    // A global parameter counts in bank mode only: with no other flag tested here it gives true
    // for mode 1 and false for modes 0, 2 and 3.
    if ((flags & kZVBParamGlobal) != 0)
        return mode == kZVBModeBank;
    return true;
}

ZVBVstPreset::ZVBVstPreset(bool owning) : m_owning(owning) {}

// A copy owns the clones it makes, also when the program copied from only borrows its
// parameters: nobody else holds them.
ZVBVstPreset::ZVBVstPreset(const ZVBVstPreset& other)
    : m_owning(true), m_changed(other.IsChanged()), m_name(other.m_name), m_filePath(other.m_filePath),
      m_extraText(other.m_extraText)
{
    m_dataWords[0] = other.m_dataWords[0];
    m_dataWords[1] = other.m_dataWords[1];
    CopyParametersFrom(other);
    // Stored again after the cloning, so the copy ends with the source's flag whatever adding the
    // parameters did to it.
    m_changed.store(other.IsChanged(), std::memory_order_relaxed);
}

ZVBVstPreset& ZVBVstPreset::operator=(const ZVBVstPreset& other)
{
    // Without this test a self-assignment would delete the parameters it is about to clone.
    if (this == &other)
        return *this;
    // Borrowed parameters belong to someone else; the clones that replace them are ours.
    DeleteParameters();
    m_owning = true;
    // DeleteParameters leaves the counters alone, and AddParameter counts up from whatever they
    // hold.
    m_automatableCount = 0;
    m_staticCount = 0;
    CopyParametersFrom(other);
    m_name = other.m_name;
    m_changed.store(other.IsChanged(), std::memory_order_relaxed);
    m_automatableCount = other.m_automatableCount;
    m_staticCount = other.m_staticCount;
    m_filePath = other.m_filePath;
    m_extraText = other.m_extraText;
    m_dataWords[0] = other.m_dataWords[0];
    m_dataWords[1] = other.m_dataWords[1];
    return *this;
}

ZVBVstPreset::~ZVBVstPreset()
{
    DeleteParameters();
}

// Borrowed parameters are only dropped from the list; their owner still has to delete them.
void ZVBVstPreset::DeleteParameters()
{
    if (m_owning)
        for (ZVBParameterBase* p : m_parameters)
            delete p;
    m_parameters.clear();
}

void ZVBVstPreset::CopyParametersFrom(const ZVBVstPreset& other)
{
    m_parameters.reserve(other.m_parameters.size());
    for (const ZVBParameterBase* p : other.m_parameters)
        AddParameter(p->Clone());
}

// The counters reflect the flags at the moment of adding. The back pointer is set for borrowed
// parameters too, so a parameter reports to the program that added it last.
int32_t ZVBVstPreset::AddParameter(ZVBParameterBase* parameter)
{
    if (parameter == nullptr)
        return 0;
    const uint32_t flags = parameter->GetFlags();
    if ((flags & kZVBParamAutomatable) != 0)
        ++m_automatableCount;
    if ((flags & (kZVBParamStaticPublic | kZVBParamStaticPrivate)) != 0)
        ++m_staticCount;
    parameter->SetOwnerPreset(this);
    m_parameters.push_back(parameter);
    return GetParameterCount();
}

ZVBParameterBase* ZVBVstPreset::GetParameterAt(int32_t position) const
{
    if (position < 0 || position >= GetParameterCount())
        return nullptr;
    return m_parameters[static_cast<size_t>(position)];
}

// With duplicate IDs the parameter added first wins; null when none matches.
ZVBParameterBase* ZVBVstPreset::GetParameter(int32_t id) const
{
    for (ZVBParameterBase* p : m_parameters)
        if (p->GetID() == id)
            return p;
    return nullptr;
}

int32_t ZVBVstPreset::SetParameterFromText(int32_t id, const char* text)
{
    ZVBParameterBase* p = GetParameter(id);
    return p != nullptr ? p->SetFromText(text) : 0;
}

// 1 means that the ID was found, not that the value differed from the old one.
int32_t ZVBVstPreset::SetParameterValue(int32_t id, float value)
{
    ZVBParameterBase* p = GetParameter(id);
    if (p == nullptr)
        return 0;
    p->SetValue(value);
    return 1;
}

// An unknown ID gives 0, which a caller can't tell from a real limit of 0.
int32_t ZVBVstPreset::GetParameterMaxInt(int32_t id) const
{
    const ZVBParameterBase* p = GetParameter(id);
    return p != nullptr ? p->GetMaxInt() : 0;
}

int32_t ZVBVstPreset::GetParameterMinInt(int32_t id) const
{
    const ZVBParameterBase* p = GetParameter(id);
    return p != nullptr ? p->GetMinInt() : 0;
}

ZVBParameterBase* ZVBVstPreset::FindParameterByKey(const VstKeyCode& key) const
{
    for (ZVBParameterBase* p : m_parameters)
        if (p->GetKeyAssignment() == key)
            return p;
    return nullptr;
}

void ZVBVstPreset::MarkAllChanged()
{
    for (ZVBParameterBase* p : m_parameters)
        p->SetChanged(1);
}

int32_t ZVBVstPreset::CountParameters(int32_t mode) const
{
    int32_t count = 0;
    for (const ZVBParameterBase* p : m_parameters)
        if (IsInProgramContent(p->GetFlags(), mode))
            ++count;
    return count;
}

void ZVBVstPreset::GetName(char* text) const
{
    if (text == nullptr)
        return;
    // A 30-byte name gives n = 24, and the terminator goes to text[24], the last of the 25 bytes.
    const int32_t n = m_name.GetLength() < kNameLength ? m_name.GetLength() : kNameLength;
    std::memcpy(text, m_name.GetText(), static_cast<size_t>(n));
    text[n] = '\0';
}

void ZVBVstPreset::SetDataWord(int32_t index, uint32_t value)
{
    if (index == 0 || index == 1)
        m_dataWords[index] = value;
}

uint32_t ZVBVstPreset::GetDataWord(int32_t index) const
{
    return index == 0 || index == 1 ? m_dataWords[index] : 0;
}

// ---------------------------------------------------------------------------------

ZVBVstPreset* ZVBVstPresetBank::GetProgram(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_programs[static_cast<size_t>(index)].get();
}

int32_t ZVBVstPresetBank::AddProgram(const ZVBVstPreset& program)
{
    static const char* const kToolbarNames[kToolbarParameterCount] = {
        "A / B Button",       "Mem Button",        "Previous Preset Button",
        "Next Preset Button", "(zvb file button)", "(zvb presetname)",
        "Undo Button",        "Redo Button"};
    auto working = std::make_unique<ZVBVstPreset>(program);
    const int32_t count = working->GetParameterCount();
    // The new IDs follow that of the last parameter in the list: if it is 41, the tool bar gets 42
    // to 49; an empty program gets 0 to 7. They are unique only if the last parameter has the
    // highest ID. Each call overwrites the stored first ID, so programs in one bank need the same
    // last ID for GetToolbarParameterID to fit them all.
    m_firstToolbarID = count > 0 ? working->GetParameterAt(count - 1)->GetID() + 1 : 0;
    const ZVBStdParameter<float> prototypeMax1(0, 0.0f, 0.0f, 1.0f, "", "", "%f", "%f", 1, 0);
    const ZVBStdParameter<float> prototypeMax2(0, 0.0f, 0.0f, 2.0f, "", "", "%f", "%f", 1, 0);
    for (int32_t k = 0; k < kToolbarParameterCount; ++k)
    {
        // Only the first button uses the prototype made with 2.0 instead of 1.0.
        const ZVBStdParameter<float>& prototype = k == 0 ? prototypeMax2 : prototypeMax1;
        working->AddParameter(
            prototype.CreateFromPrototype(0.0f, m_firstToolbarID + k, kToolbarNames[k], kToolbarFlags));
    }
    // The working copy itself joins the bank; it was made for this and is not shared.
    m_programs.push_back(std::move(working));
    return GetCount();
}

} // namespace ZVBLibrary
