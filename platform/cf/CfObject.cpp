/*
 * Implements the reference-counted values the property-list code reads and writes. The Create
 * functions hand out new objects, whose count starts at one, through Ref::Adopt, so that first
 * reference is neither leaked nor doubled; containers take further references with Ref::Share.
 * Number holds an integer in 64 bits and a real as a double, and its readers check range or
 * exactness before they write the target. Equal walks two values together and relies on those
 * readers and on the sorted order of dictionary keys.
 */
#include "platform/cf/CfObject.h"

#include "platform/cf/CfString.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace platform::cf
{

void Object::Retain() const noexcept
{
    // Relaxed is enough here: the caller already holds a reference, so the object cannot go away
    // during the increment, and no other data is published by it.
    m_retainCount.fetch_add(1, std::memory_order_relaxed);
}

void Object::Release() const noexcept
{
    // fetch_sub answers the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes what other threads did before their own releases visible to
    // the thread that deletes.
    if (m_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int32_t Object::RetainCount() const noexcept
{
    return m_retainCount.load(std::memory_order_relaxed);
}

Ref<Boolean> Boolean::Create(bool value)
{
    return Ref<Boolean>::Adopt(new Boolean(value));
}

Ref<Number> Number::Create(int32_t value)
{
    return Ref<Number>::Adopt(new Number(NumberType::Int32, value, 0.0));
}

Ref<Number> Number::Create(int64_t value)
{
    return Ref<Number>::Adopt(new Number(NumberType::Int64, value, 0.0));
}

Ref<Number> Number::Create(float value)
{
    return Ref<Number>::Adopt(new Number(NumberType::Float32, 0, value));
}

Ref<Number> Number::Create(double value)
{
    return Ref<Number>::Adopt(new Number(NumberType::Float64, 0, value));
}

namespace
{

// 2^63 is exactly representable; every double below it in magnitude converts to int64.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Converts only a whole number within int64. The lower bound is inclusive because -2^63 is an
// int64, the upper one exclusive because 2^63 is not; a cast outside the range would be undefined.
// So 3.0 gives 3, while 3.5, NaN and 2^63 answer false with the value untouched.
bool RealToInt64(double real, int64_t& value)
{
    if (!std::isfinite(real) || std::trunc(real) != real || real < -kTwoTo63 || real >= kTwoTo63)
        return false;
    value = static_cast<int64_t>(real);
    return true;
}

} // namespace

bool Number::GetValue(int64_t& value) const
{
    if (!IsFloatType())
    {
        value = m_integer;
        return true;
    }
    return RealToInt64(m_real, value);
}

bool Number::GetValue(int32_t& value) const
{
    int64_t wide = 0;
    // Goes through the 64-bit reader, so reals obey the same whole-number rule; 3000000000 passes
    // there and is refused here.
    if (!GetValue(wide) || wide < std::numeric_limits<int32_t>::min() ||
        wide > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(wide);
    return true;
}

bool Number::GetValue(double& value) const
{
    if (IsFloatType())
    {
        value = m_real;
        return true;
    }
    // A double holds each integer up to 2^53, but not 2^53 + 1. The check is by magnitude alone,
    // so 2^54 is refused although a double could hold it.
    constexpr int64_t kExactLimit = int64_t{1} << 53;
    if (m_integer > kExactLimit || m_integer < -kExactLimit)
        return false;
    value = static_cast<double>(m_integer);
    return true;
}

bool Number::GetValue(float& value) const
{
    if (IsFloatType())
    {
        // Refuses only finite values too large for a float; infinities and NaN pass through.
        // Precision is not checked: a double 0.1 is rounded to the nearest float and answers true.
        if (std::isfinite(m_real) && std::fabs(m_real) > std::numeric_limits<float>::max())
            return false;
        value = static_cast<float>(m_real);
        return true;
    }
    // The float counterpart of the limit above: 16777216 converts, 16777217 does not.
    constexpr int64_t kExactLimit = int64_t{1} << 24;
    if (m_integer > kExactLimit || m_integer < -kExactLimit)
        return false;
    value = static_cast<float>(m_integer);
    return true;
}

Data::Data(const void* bytes, size_t size) : Object(kTypeId)
{
    if (bytes && size > 0)
    {
        const auto* first = static_cast<const uint8_t*>(bytes);
        m_bytes.assign(first, first + size);
    }
}

Ref<Data> Data::Create(const void* bytes, size_t size)
{
    return Ref<Data>::Adopt(new Data(bytes, size));
}

Ref<Array> Array::Create()
{
    return Ref<Array>::Adopt(new Array());
}

const Object* Array::At(size_t index) const
{
    return index < m_items.size() ? m_items[index].Get() : nullptr;
}

bool Array::Append(const Object* item)
{
    if (!item)
        return false;
    m_items.push_back(Ref<const Object>::Share(item));
    return true;
}

Ref<Dictionary> Dictionary::Create()
{
    return Ref<Dictionary>::Adopt(new Dictionary());
}

const Object* Dictionary::Get(std::string_view key) const
{
    const auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second.Get();
}

bool Dictionary::Set(std::string_view key, const Object* value)
{
    if (!value)
        return false;
    // The new reference is taken before the old value's is dropped, so setting the value a key
    // already holds does not delete it in between.
    m_items.insert_or_assign(std::string(key), Ref<const Object>::Share(value));
    return true;
}

bool Dictionary::Remove(std::string_view key)
{
    const auto it = m_items.find(key);
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

bool Equal(const Object* a, const Object* b)
{
    // Covers two nulls as well as one object compared with itself; past the next check both
    // pointers are non-null and of one type, so the As casts below cannot answer null.
    if (a == b)
        return true;
    if (!a || !b || a->Type() != b->Type())
        return false;
    switch (a->Type())
    {
    case TypeId::Boolean:
        return As<Boolean>(a)->Value() == As<Boolean>(b)->Value();
    case TypeId::Number:
    {
        const Number* x = As<Number>(a);
        const Number* y = As<Number>(b);
        if (x->GetType() != y->GetType())
            return false;
        if (x->IsFloatType())
        {
            double u = 0.0;
            double v = 0.0;
            x->GetValue(u);
            y->GetValue(v);
            // NaN counts as equal to NaN, so separately made copies of one state compare equal;
            // 0.0 and -0.0 are equal too.
            return u == v || (std::isnan(u) && std::isnan(v));
        }
        int64_t u = 0;
        int64_t v = 0;
        x->GetValue(u);
        y->GetValue(v);
        return u == v;
    }
    case TypeId::String:
        return As<String>(a)->Utf8() == As<String>(b)->Utf8();
    case TypeId::Data:
    {
        const Data* x = As<Data>(a);
        const Data* y = As<Data>(b);
        // Empty data may have a null pointer, which memcmp must not be given even for a length of
        // 0.
        return x->Size() == y->Size() &&
               (x->Size() == 0 || std::memcmp(x->Bytes(), y->Bytes(), x->Size()) == 0);
    }
    case TypeId::Array:
    {
        const Array* x = As<Array>(a);
        const Array* y = As<Array>(b);
        if (x->Count() != y->Count())
            return false;
        for (size_t i = 0; i < x->Count(); ++i)
            if (!Equal(x->At(i), y->At(i)))
                return false;
        return true;
    }
    case TypeId::Dictionary:
    {
        const auto& x = As<Dictionary>(a)->GetItems();
        const auto& y = As<Dictionary>(b)->GetItems();
        if (x.size() != y.size())
            return false;
        // Both maps iterate in key order and have the same size, so equal dictionaries pair up key
        // by key: {a, b} against {a, c} fails at the second step. The size check above also keeps
        // j from running past its end.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !Equal(i->second.Get(), j->second.Get()))
                return false;
        return true;
    }
    }
    return false;
}

} // namespace platform::cf
