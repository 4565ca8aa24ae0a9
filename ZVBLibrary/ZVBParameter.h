#pragma once
// Parameters: ZVBParameterBase (the abstract interface), the shared description
// ZVBParameterInfo and the float parameter ZVBStdParameter<float>.
//
// A parameter has a plain value (in its own unit, between minimum and maximum) and a
// normalised value (0..1, what the host sees). The copies of one parameter in the
// programs of a bank share one reference-counted ZVBParameterInfo.
//
// Threads: everything runs on the host's main thread, except that the value, the
// changed and the pending words may be set by host automation on any thread and are
// read by the audio thread; these are atomics. A NaN or infinite value never enters a
// parameter: every setter keeps the old value then.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZVBLibrary/ZVBString.h"
#include "common/CommonResult.h"
#include "platform/vst/VstInterface.h"

class ICommonStream;

namespace ZVBLibrary
{

using platform::vst::kVstMaxNameLen;
using platform::vst::kVstMaxParamStrLen;
using platform::vst::kVstMaxProgNameLen;
using platform::vst::kVstParameterUsesFloatStep;
using platform::vst::kVstParameterUsesIntegerMinMax;
using platform::vst::VstKeyCode;
using platform::vst::VstParameterProperties;

class ZVBVstPreset;

enum ZVBParameterFlag : uint32_t
{
    kZVBParamAutomatable = 0x001,
    kZVBParamNotAutomatable = 0x002,
    kZVBParamPerProgram = 0x004,
    kZVBParamGlobal = 0x008,
    kZVBParamStaticPublic = 0x010,
    kZVBParamToolbar = 0x020,
    kZVBParamEditorAutomation = 0x040,
    kZVBParamStaticPrivate = 0x080,
    kZVBParamNoReset = 0x100,
    kZVBParamPending = 0x200,
    kZVBParamNoSnapshot = 0x400,
};

// The flag normalisation of construction (flags 0 become 69).
uint32_t NormalizeParameterFlags(uint32_t flags);

// The 4-byte big-endian IEEE float in which values travel in streams.
void EncodeValueBigEndian(float value, unsigned char bytes[4]);
float DecodeValueBigEndian(const unsigned char bytes[4]);

// The display format turned into one that prints a float: the first conversion, when
// it is not a floating one, becomes "%5.0f"; the rest is kept.
std::string MakeFloatFormat(const char* format);

// Prints value with a display format into text (size bytes, always terminated). The
// format is first made safe to print one double with: its first conversion is made a
// floating one without '*' or length modifiers, and any later conversion is printed
// literally. "C" locale.
void FormatParameterValue(char* text, size_t size, const char* format, double value);

// Scans one float from text with an edit format whose conversion is stripped of its
// precision (scanf converts nothing with one). 1 when one finite number was read.
int32_t ScanParameterValue(const char* text, const char* editFormat, float* value);

// Shared description of a parameter. Reference-counted; starts with one reference.
class ZVBParameterInfo
{
public:
    ZVBParameterInfo() = default;
    ZVBParameterInfo(const ZVBParameterInfo&) = delete;
    ZVBParameterInfo& operator=(const ZVBParameterInfo&) = delete;

    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }

    float minimum = 0.0f;
    float maximum = 1.0f;
    int32_t id = 0;
    int32_t midiAssignment = -1;
    int32_t colourIndex = 0;
    ZVBString name;
    ZVBString unit;
    ZVBString displayFormat;
    ZVBString editFormat;
    uint32_t extraWord = 0;
    uint32_t flags = 0;
    VstKeyCode keyAssignment;
    uint32_t holdWord = 0;
    uint32_t assignmentWord = 0;

private:
    ~ZVBParameterInfo() = default;
    std::atomic<int32_t> m_refCount{1};
};

// The text of a key assignment: modifier names joined by "+", then the key's name; bounded
// by size. The names are those of the keys a Linux user presses for each bit (the X11
// modifier roles): bit 8, the Command role, is the Ctrl key and bit 4, the Control role,
// the Super key; the stored bits stay those of every other platform.
void ZVBFormatKeyAssignText(const VstKeyCode& key, char* text, size_t size);

// The abstract parameter. Text buffers of GetName and GetUnit hold 24 bytes; the
// display and key texts are bounded by the size given.
class ZVBParameterBase
{
public:
    virtual ~ZVBParameterBase() = default;
    virtual void ClearKeyAssignment() = 0;
    virtual ZVBParameterBase* Clone() const = 0;
    // 1 when the 4-byte value at bytes shows the same text as the current value.
    virtual int32_t CompareWithValue(const unsigned char bytes[4]) const = 0;
    virtual void Assign(const ZVBParameterBase& other) = 0;
    virtual void Decrement() = 0;
    virtual float ToNormalized(float plain) const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual int32_t GetMidiAssignment() const = 0;
    virtual int32_t GetValueSize() const = 0;
    virtual float GetValue() const = 0;
    virtual int32_t GetValueInt() const = 0;
    virtual void GetDisplay(char* text, size_t size) const = 0;
    virtual const char* GetDisplayFormat() const = 0;
    virtual void GetDisplayWithUnit(char* text, size_t size, float value) const = 0;
    virtual float GetNormalized() const = 0;
    virtual int32_t GetID() const = 0;
    virtual const VstKeyCode& GetKeyAssignment() const = 0;
    virtual void GetKeyAssignText(char* text, size_t size) const = 0;
    virtual void GetUnit(char* text) const = 0;
    virtual float GetMax() const = 0;
    virtual int32_t GetMaxInt() const = 0;
    virtual float GetMin() const = 0;
    virtual int32_t GetMinInt() const = 0;
    virtual void GetName(char* text) const = 0;
    virtual float GetDefaultNormalized() const = 0;
    virtual float GetNormalizedValue() const = 0;
    virtual ZVBVstPreset* GetOwnerPreset() const = 0;
    virtual void GetProperties(VstParameterProperties* properties) const = 0;
    virtual const char* GetEditFormat() const = 0;
    virtual int32_t HasFlags(uint32_t mask) const = 0;
    virtual void Increment() = 0;
    virtual int32_t IsChanged() const = 0;
    virtual uint8_t GetEditFlag() const = 0;
    virtual uint32_t GetHold() const = 0;
    virtual uint8_t GetMarker() const = 0;
    virtual int32_t IsPending() const = 0;
    virtual float FromNormalized(float normalized) const = 0;
    // Takes the 4-byte value: applied (and made the default when in range) unless skip
    // is nonzero (then only consumed). 0, or 0x80000001 for a NaN or infinite value, which is
    // not applied.
    virtual int32_t ReadValueBytes(const unsigned char bytes[4], int32_t skip) = 0;
    virtual int32_t ResetToDefault() = 0;
    virtual void SetMidiAssignment(int32_t code) = 0;
    virtual void SetValue(float value) = 0;
    virtual void SetValueInt(int32_t value) = 0;
    virtual void SetChanged(int32_t state) = 0;
    // Clears the changed flag and answers what it was, in one step: a change another thread
    // makes after it sets the flag again. Any thread.
    virtual int32_t TakeChanged()
    {
        const int32_t was = IsChanged();
        if (was != 0)
            SetChanged(0);
        return was;
    }
    virtual int32_t SetFromText(const char* text) = 0;
    virtual void SetNormalizedValue(float normalized) = 0;
    virtual void SetEditFlag(uint8_t state) = 0;
    virtual void SetKeyAssignment(const VstKeyCode& key) = 0;
    virtual void SetHold(uint32_t word) = 0;
    virtual void SetName(const char* name) = 0;
    virtual void SetPending(int32_t word) = 0;
    virtual void SetDefaultNormalized(float normalized) = 0;
    virtual void SetNormalized(float normalized) = 0;
    virtual void SetOwnerPreset(ZVBVstPreset* program) = 0;
    virtual void SetMarker(uint8_t state) = 0;
    virtual void WriteValueBytes(unsigned char bytes[4]) const = 0;
    virtual uint32_t GetExtraWord() const = 0;
    virtual void SetAssignmentAndColour(uint32_t word, int32_t colour) = 0;
    virtual uint32_t GetAssignmentWord() const = 0;
    virtual int32_t GetColourIndex() const = 0;

    // The value through a stream, as a 4-byte big-endian float at the stream's position.
    // ReadValue: 0 or the stream's negative code (0x80000015 for a short read), or
    // 0x80000001 for a NaN or infinite value read with skip 0, which is consumed but not
    // applied.
    CommonResult ReadValue(ICommonStream* stream, int32_t skip);
    CommonResult WriteValue(ICommonStream* stream) const;
    // 1 when the stored value shows the same text as the current one, 0 when it does not
    // or fewer than 4 bytes arrive; a negative stream code is thrown (as CommonResult).
    int32_t CompareWithStream(ICommonStream* stream) const;

protected:
    ZVBParameterBase() = default;
    ZVBParameterBase(const ZVBParameterBase&) = default;
    ZVBParameterBase& operator=(const ZVBParameterBase&) = default;
};

template <typename T> class ZVBStdParameter;

template <> class ZVBStdParameter<float> : public ZVBParameterBase
{
public:
    // Throws 0x80160001 (as a 32-bit result code) when the description cannot be allocated.
    ZVBStdParameter(int32_t id, float defaultValue, float minimum, float maximum, const char* name,
                    const char* unit, const char* displayFormat, const char* editFormat, uint32_t extraWord,
                    uint32_t flags);
    ZVBStdParameter(const ZVBStdParameter& other);
    ~ZVBStdParameter() override;

    void ClearKeyAssignment() override;
    ZVBParameterBase* Clone() const override;
    int32_t CompareWithValue(const unsigned char bytes[4]) const override;
    void Assign(const ZVBParameterBase& other) override;
    void Decrement() override;
    float ToNormalized(float plain) const override { return PlainToNormalized(plain); }
    uint32_t GetFlags() const override;
    int32_t GetMidiAssignment() const override;
    int32_t GetValueSize() const override { return 4; }
    float GetValue() const override { return m_value.load(std::memory_order_relaxed); }
    int32_t GetValueInt() const override;
    void GetDisplay(char* text, size_t size) const override;
    const char* GetDisplayFormat() const override;
    void GetDisplayWithUnit(char* text, size_t size, float value) const override;
    float GetNormalized() const override { return GetNormalizedValue(); }
    int32_t GetID() const override;
    const VstKeyCode& GetKeyAssignment() const override;
    void GetKeyAssignText(char* text, size_t size) const override;
    void GetUnit(char* text) const override;
    float GetMax() const override;
    int32_t GetMaxInt() const override;
    float GetMin() const override;
    int32_t GetMinInt() const override;
    void GetName(char* text) const override;
    float GetDefaultNormalized() const override { return PlainToNormalized(m_defaultValue); }
    float GetNormalizedValue() const override { return PlainToNormalized(GetValue()); }
    ZVBVstPreset* GetOwnerPreset() const override { return m_pOwner; }
    void GetProperties(VstParameterProperties* properties) const override;
    const char* GetEditFormat() const override;
    int32_t HasFlags(uint32_t mask) const override { return (GetFlags() & mask) == mask ? 1 : 0; }
    void Increment() override;
    int32_t IsChanged() const override { return m_changed.load(std::memory_order_relaxed); }
    uint8_t GetEditFlag() const override { return m_editFlag; }
    uint32_t GetHold() const override;
    uint8_t GetMarker() const override { return m_marker; }
    int32_t IsPending() const override { return m_pending.load(std::memory_order_relaxed); }
    float FromNormalized(float normalized) const override { return NormalizedToPlain(normalized); }
    int32_t ReadValueBytes(const unsigned char bytes[4], int32_t skip) override;
    int32_t ResetToDefault() override;
    void SetMidiAssignment(int32_t code) override;
    void SetValue(float value) override { ApplyValue(value); }
    void SetValueInt(int32_t value) override { ApplyValue(static_cast<float>(value)); }
    void SetChanged(int32_t state) override;
    int32_t TakeChanged() override { return m_changed.exchange(0, std::memory_order_acq_rel); }
    int32_t SetFromText(const char* text) override;
    void SetNormalizedValue(float normalized) override { SetNormalized(normalized); }
    void SetEditFlag(uint8_t state) override { m_editFlag = state; }
    void SetKeyAssignment(const VstKeyCode& key) override;
    void SetHold(uint32_t word) override;
    void SetName(const char* name) override;
    void SetPending(int32_t word) override { m_pending.store(word, std::memory_order_relaxed); }
    void SetDefaultNormalized(float normalized) override;
    void SetNormalized(float normalized) override { ApplyValue(NormalizedToPlain(normalized)); }
    void SetOwnerPreset(ZVBVstPreset* program) override { m_pOwner = program; }
    void SetMarker(uint8_t state) override { m_marker = state; }
    void WriteValueBytes(unsigned char bytes[4]) const override;
    uint32_t GetExtraWord() const override;
    void SetAssignmentAndColour(uint32_t word, int32_t colour) override;
    uint32_t GetAssignmentWord() const override;
    int32_t GetColourIndex() const override;

    virtual ZVBStdParameter& operator=(const ZVBStdParameter& other);
    // Null texts and ID -1 keep the old ones, flags 0 the old flags.
    virtual void Configure(float value, int32_t id, const char* name, const char* unit,
                           const char* displayFormat, const char* editFormat, uint32_t flags);
    virtual ZVBStdParameter* CreateFromPrototype(float value, int32_t id, const char* name,
                                                 uint32_t flags) const;
    virtual float NormalizedToPlain(float normalized) const { return LinearNormalizedToPlain(normalized); }
    virtual float PlainToNormalized(float plain) const { return LinearPlainToNormalized(plain); }
    virtual void ApplyValue(const float& value);
    virtual void SetDefault(const float& value);

    // The linear rule between the plain range and 0..1 (display scalers use it too).
    float LinearNormalizedToPlain(float normalized) const;
    float LinearPlainToNormalized(float plain) const;

    float GetDefault() const { return m_defaultValue; }
    const ZVBParameterInfo* GetInfo() const { return m_pInfo; }

protected:
    ZVBStdParameter();

private:
    std::atomic<int32_t> m_changed{0};
    std::atomic<int32_t> m_pending{0};
    ZVBVstPreset* m_pOwner = nullptr;
    uint8_t m_marker = 0;
    uint8_t m_editFlag = 0;
    std::atomic<float> m_value{0.0f};
    float m_defaultValue = 0.0f;
    ZVBParameterInfo* m_pInfo = nullptr;
};

using ZVBFloatParameter = ZVBStdParameter<float>;

} // namespace ZVBLibrary
