/*
 * Gives a DSP-bound float parameter an optional second scale for its text. The parameter forwards
 * display, text entry and conversion to its scaler if it has one, and to the plain float parameter
 * otherwise. For display, the scaler turns the plain value into a linear normalised position and
 * reads the curve there; typed text takes the reverse way and ends in SetNormalized. Scalers are
 * shared between parameter copies by a reference count, and the last parameter to let go deletes
 * the scaler.
 */
#include "ZVBLibrary/ZVBVexilFloat.h"

#include <cmath>
#include <typeinfo>

#include "ZVBLibrary/ZVBLocale.h"

namespace ZVBLibrary
{

ZVBDisplayPWLScaler::ZVBDisplayPWLScaler(float range1, float range2, int32_t count,
                                         const ZVBDisplayPair* pairs)
    : ZVBScaler(range1, range2)
{
    // Without pairs the curve stays empty, and both lookups then answer 0.
    if (pairs == nullptr || count <= 0)
        return;
    m_breakpoints.reserve(static_cast<size_t>(count));
    // Left and right get the same display value, so the curve has no jump at a breakpoint. The
    // pairs are copied and the caller's array is not needed afterwards.
    for (int32_t i = 0; i < count; ++i)
        m_breakpoints.push_back({pairs[i].display, pairs[i].position, pairs[i].display});
}

float ZVBDisplayPWLScaler::DisplayAt(float x) const
{
    const size_t n = m_breakpoints.size();
    // One breakpoint makes no segment, so a single pair also gives 0 and not its own display
    // value.
    if (n <= 1)
        return 0.0f;
    float d = 0.0f;
    if (x <= m_breakpoints[0].position)
    {
        d = m_breakpoints[0].right;
    }
    else if (x >= m_breakpoints[n - 1].position)
    {
        d = m_breakpoints[n - 1].right;
    }
    else
    {
        for (size_t i = 0; i + 1 < n; ++i)
        {
            const Breakpoint& a = m_breakpoints[i];
            const Breakpoint& b = m_breakpoints[i + 1];
            if (a.position <= x && x <= b.position)
            {
                const float span = b.position - a.position;
                // Two breakpoints at one position: the left one holds (no division by zero).
                d = span > 0.0f ? ((b.position - x) * a.right + (x - a.position) * b.left) / span : a.right;
                break;
            }
        }
    }
    // Rounding residue such as -0.000004 becomes a plain 0; a format like %.1f would print it as
    // -0.0.
    if (d != 0.0f && std::fabs(d) < 1e-5f)
        d = 0.0f;
    return d;
}

// The inverse of DisplayAt, for display values that rise with position. On the curve {-60, 0}, {0,
// 0.5}, {12, 1}, d = 6 gives ((12 - 6) * 0.5 + (6 - 0) * 1) / 12 = 0.75. Where the curve is flat
// between its ends, the leftmost position of the flat run is answered, because the first matching
// segment returns.
float ZVBDisplayPWLScaler::PositionOf(float d) const
{
    const size_t n = m_breakpoints.size();
    if (n <= 1)
        return 0.0f;
    if (d <= m_breakpoints[0].right)
        return m_breakpoints[0].position;
    if (d >= m_breakpoints[n - 1].right)
        return m_breakpoints[n - 1].position;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const Breakpoint& a = m_breakpoints[i];
        const Breakpoint& b = m_breakpoints[i + 1];
        if (a.right <= d && d <= b.right)
        {
            const float span = b.right - a.right;
            return span > 0.0f ? ((b.right - d) * a.position + (d - a.right) * b.position) / span
                               : a.position;
        }
    }
    return 0.0f; // display values that do not rise: no segment holds d
}

void ZVBDisplayPWLScaler::GetDisplay(const ZVBStdParameter<float>& parameter, char* text, size_t size) const
{
    ValueToText(parameter, parameter.GetValue(), text, size);
}

void ZVBDisplayPWLScaler::ValueToText(const ZVBStdParameter<float>& parameter, float plain, char* text,
                                      size_t size) const
{
    const float d = DisplayAt(parameter.LinearPlainToNormalized(plain));
    FormatParameterValue(text, size, parameter.GetDisplayFormat(), static_cast<double>(d));
}

float ZVBDisplayPWLScaler::NormalizedToPlain(const ZVBStdParameter<float>& parameter, float normalized) const
{
    // The Linear call is required: the parameter's own NormalizedToPlain comes back to this scaler
    // when it is attached, and the two would call each other without end. The same holds for
    // PlainToNormalized below.
    return parameter.LinearNormalizedToPlain(normalized);
}

float ZVBDisplayPWLScaler::PlainToNormalized(const ZVBStdParameter<float>& parameter, float plain) const
{
    return parameter.LinearPlainToNormalized(plain);
}

int32_t ZVBDisplayPWLScaler::TextToValue(ZVBStdParameter<float>& parameter, const char* text) const
{
    float d = 0.0f;
    if (text == nullptr || ScanParameterValue(text, "%f", &d) != 1)
        return 0;
    // Numbers beyond the curve are clamped, not refused: typing 20 where the curve ends at 12 sets
    // the last breakpoint's position and still answers 1.
    parameter.SetNormalized(PositionOf(d));
    return 1;
}

// ---------------------------------------------------------------------------------

ZVBVexilFloat::ZVBVexilFloat(int32_t id, float defaultValue, float minimum, float maximum, const char* name,
                             const char* unit, const char* displayFormat, const char* editFormat,
                             uint32_t extraWord, uint32_t flags, const char* blockName,
                             const char* blockParameterName, const char* scalingName, float factor1,
                             float factor2)
    : ZVBStdParameter<float>(id, defaultValue, minimum, maximum, name, unit, displayFormat, editFormat,
                             extraWord, flags),
      m_blockName(blockName != nullptr ? blockName : ""),
      m_blockParameterName(blockParameterName != nullptr ? blockParameterName : ""),
      m_scalingName(scalingName != nullptr ? scalingName : ""), m_factor1(factor1), m_factor2(factor2)
{
}

// The member initialisers have set m_pScaler to null before the assignment runs, so its
// ReleaseScaler call finds nothing to release.
ZVBVexilFloat::ZVBVexilFloat(const ZVBVexilFloat& other) : ZVBStdParameter<float>()
{
    *this = other;
}

ZVBVexilFloat& ZVBVexilFloat::operator=(const ZVBVexilFloat& other)
{
    if (this == &other)
        return *this;
    ZVBStdParameter<float>::operator=(other);
    // The copy takes its own share before giving up the old one. If both parameters already use
    // the same scaler, its count goes from 2 to 3 and back to 2.
    if (other.m_pScaler != nullptr)
        other.m_pScaler->AddRef();
    ReleaseScaler();
    m_pScaler = other.m_pScaler;
    m_blockName = other.m_blockName;
    m_blockParameterName = other.m_blockParameterName;
    m_scalingName = other.m_scalingName;
    m_factor1 = other.m_factor1;
    m_factor2 = other.m_factor2;
    return *this;
}

ZVBVexilFloat& ZVBVexilFloat::operator=(const ZVBStdParameter<float>& other)
{
    // The static type of *vexil selects the ZVBVexilFloat overload, so this does not call itself.
    if (const auto* vexil = dynamic_cast<const ZVBVexilFloat*>(&other))
        return *this = *vexil;
    // Scaler, block names and factors of this parameter stay as they are.
    ZVBStdParameter<float>::operator=(other);
    return *this;
}

ZVBVexilFloat::~ZVBVexilFloat()
{
    ReleaseScaler();
}

void ZVBVexilFloat::ReleaseScaler()
{
    if (m_pScaler != nullptr && m_pScaler->Release() < 1)
        delete m_pScaler;
    // Cleared so that a second call does nothing and the share is not given back twice.
    m_pScaler = nullptr;
}

// A new scaler starts at count 0 and the first attachment makes it 1, so the caller holds no
// share. It must come from new, must not be deleted by the caller, and is gone once the last
// parameter using it releases it.
void ZVBVexilFloat::SetScaler(ZVBScaler* scaler)
{
    if (scaler == m_pScaler)
        return;
    if (scaler != nullptr)
        scaler->AddRef();
    ReleaseScaler();
    m_pScaler = scaler;
}

ZVBParameterBase* ZVBVexilFloat::Clone() const
{
    // The caller owns the clone, which shares the scaler instead of duplicating it.
    return new ZVBVexilFloat(*this);
}

void ZVBVexilFloat::Assign(const ZVBParameterBase& other)
{
    // Only the exact type is accepted; another kind, or a class derived from this one, is ignored
    // silently. The assignment operator is wider, as its dynamic_cast also takes derived classes.
    if (typeid(other) == typeid(ZVBVexilFloat))
        *this = static_cast<const ZVBVexilFloat&>(other);
}

void ZVBVexilFloat::GetDisplay(char* text, size_t size) const
{
    if (m_pScaler == nullptr)
    {
        ZVBStdParameter<float>::GetDisplay(text, size);
    }
    else
    {
        m_pScaler->GetDisplay(*this, text, size);
    }
}

void ZVBVexilFloat::GetDisplayWithUnit(char* text, size_t size, float value) const
{
    if (m_pScaler == nullptr)
    {
        ZVBStdParameter<float>::GetDisplayWithUnit(text, size, value);
    }
    else
    {
        // Here value is a plain value that need not be the current one, so a text can be made
        // without changing the parameter.
        m_pScaler->ValueToText(*this, value, text, size);
    }
}

int32_t ZVBVexilFloat::SetFromText(const char* text)
{
    return m_pScaler == nullptr ? ZVBStdParameter<float>::SetFromText(text)
                                : m_pScaler->TextToValue(*this, text);
}

float ZVBVexilFloat::NormalizedToPlain(float normalized) const
{
    // With a ZVBDisplayPWLScaler attached this is still the linear mapping, so the curve changes
    // the text and not the plain value for a given normalised one.
    return m_pScaler == nullptr ? ZVBStdParameter<float>::NormalizedToPlain(normalized)
                                : m_pScaler->NormalizedToPlain(*this, normalized);
}

float ZVBVexilFloat::PlainToNormalized(float plain) const
{
    return m_pScaler == nullptr ? ZVBStdParameter<float>::PlainToNormalized(plain)
                                : m_pScaler->PlainToNormalized(*this, plain);
}

} // namespace ZVBLibrary
