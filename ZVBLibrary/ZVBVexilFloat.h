#pragma once
// DSP-bound parameters and display scalers.
//
// ZVBVexilFloat is a float parameter that knows the DSP block and data-parameter its
// plain value goes to. A display scaler (ZVBScaler, ZVBDisplayPWLScaler) shows the
// user another scale: it turns the normalised value into a display value along a
// piecewise linear curve, and typed text back into a normalised value. The plain
// value that reaches the DSP is never scaled. Main thread, as ZVBStdParameter<float>.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZVBLibrary/ZVBParameter.h"

namespace ZVBLibrary
{

class ZVBScaler
{
public:
    ZVBScaler(float range1, float range2) : m_range1(range1), m_range2(range2) {}
    virtual ~ZVBScaler() = default;
    ZVBScaler(const ZVBScaler&) = delete;
    ZVBScaler& operator=(const ZVBScaler&) = delete;

    virtual void GetDisplay(const ZVBStdParameter<float>& parameter, char* text, size_t size) const = 0;
    virtual void ValueToText(const ZVBStdParameter<float>& parameter, float plain, char* text,
                             size_t size) const = 0;
    virtual float NormalizedToPlain(const ZVBStdParameter<float>& parameter, float normalized) const = 0;
    virtual float PlainToNormalized(const ZVBStdParameter<float>& parameter, float plain) const = 0;
    // 1 when text was a number and the parameter took it, else 0 (nothing changed).
    virtual int32_t TextToValue(ZVBStdParameter<float>& parameter, const char* text) const = 0;

    void AddRef() { ++m_refCount; }
    // Answers the count after the release; the caller deletes the scaler below 1.
    int32_t Release() { return --m_refCount; }
    int32_t GetRefCount() const { return m_refCount; }
    float GetRange1() const { return m_range1; }
    float GetRange2() const { return m_range2; }

private:
    float m_range1;
    float m_range2;
    int32_t m_refCount = 0;
};

struct ZVBDisplayPair
{
    float display;
    float position;
};

class ZVBDisplayPWLScaler : public ZVBScaler
{
public:
    // pairs: count {display value, normalised position} pairs, positions rising.
    ZVBDisplayPWLScaler(float range1, float range2, int32_t count, const ZVBDisplayPair* pairs);

    void GetDisplay(const ZVBStdParameter<float>& parameter, char* text, size_t size) const override;
    void ValueToText(const ZVBStdParameter<float>& parameter, float plain, char* text,
                     size_t size) const override;
    float NormalizedToPlain(const ZVBStdParameter<float>& parameter, float normalized) const override;
    float PlainToNormalized(const ZVBStdParameter<float>& parameter, float plain) const override;
    int32_t TextToValue(ZVBStdParameter<float>& parameter, const char* text) const override;

    // The display value at normalised position x, and the position of display value d.
    float DisplayAt(float x) const;
    float PositionOf(float d) const;

private:
    struct Breakpoint
    {
        float left;
        float position;
        float right;
    };
    std::vector<Breakpoint> m_breakpoints;
};

class ZVBVexilFloat : public ZVBStdParameter<float>
{
public:
    // blockName, blockParameterName and scalingName are not copied: they must outlive
    // the parameter (string literals of the product's parameter table).
    ZVBVexilFloat(int32_t id, float defaultValue, float minimum, float maximum, const char* name,
                  const char* unit, const char* displayFormat, const char* editFormat, uint32_t extraWord,
                  uint32_t flags, const char* blockName, const char* blockParameterName,
                  const char* scalingName, float factor1, float factor2);
    ZVBVexilFloat(const ZVBVexilFloat& other);
    ZVBVexilFloat& operator=(const ZVBVexilFloat& other);
    // Through a base reference: a whole copy when other is a ZVBVexilFloat too, else only
    // the plain parameter's part.
    ZVBVexilFloat& operator=(const ZVBStdParameter<float>& other) override;
    ~ZVBVexilFloat() override;

    // Attaches a scaler, shared by every copy of the parameter (counted).
    void SetScaler(ZVBScaler* scaler);
    ZVBScaler* GetScaler() const { return m_pScaler; }

    ZVBParameterBase* Clone() const override;
    void Assign(const ZVBParameterBase& other) override;
    void GetDisplay(char* text, size_t size) const override;
    void GetDisplayWithUnit(char* text, size_t size, float value) const override;
    int32_t SetFromText(const char* text) override;
    float NormalizedToPlain(float normalized) const override;
    float PlainToNormalized(float plain) const override;

    virtual const char* GetBlockName() const { return m_blockName; }
    virtual const char* GetBlockParameterName() const { return m_blockParameterName; }
    const char* GetScalingName() const { return m_scalingName; }
    float GetFactor1() const { return m_factor1; }
    float GetFactor2() const { return m_factor2; }

private:
    void ReleaseScaler();

    ZVBScaler* m_pScaler = nullptr;
    const char* m_blockName = "";
    const char* m_blockParameterName = "";
    const char* m_scalingName = "";
    float m_factor1 = 1.0f;
    float m_factor2 = 1.0f;
};

} // namespace ZVBLibrary
