#pragma once
// Reference-counted values in place of the operating system's core types: the base object,
// a holder that owns one reference, booleans, numbers, byte data, arrays and dictionaries.
//
// Objects start with one reference, owned by the Ref the Create functions answer. Retain and
// Release are atomic and may run on any thread; everything else is for one thread at a time
// (the host's main thread: states, presets, names). Nothing here belongs on the audio thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::cf
{

enum class TypeId : int32_t
{
    Boolean,
    Number,
    String,
    Data,
    Array,
    Dictionary,
};

class Object
{
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    TypeId Type() const { return m_type; }
    void Retain() const noexcept;
    // Deletes the object with its last reference.
    void Release() const noexcept;
    int32_t RetainCount() const noexcept;

protected:
    explicit Object(TypeId type) : m_type(type) {}
    virtual ~Object() = default;

private:
    mutable std::atomic<int32_t> m_retainCount{1};
    TypeId m_type;
};

// Hand-outs across a C boundary (a property answer, a preset name) use these: the receiver
// owns the reference it was given and releases it. Both accept null.
template <typename T> T* Retain(T* object) noexcept
{
    if (object)
        object->Retain();
    return object;
}

inline void Release(const Object* object) noexcept
{
    if (object)
        object->Release();
}

// Owns one reference of a T, or nothing.
template <typename T> class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const Ref& other) : m_object(Retain(other.m_object)) {}
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <typename U> Ref(Ref<U>&& other) noexcept : m_object(other.Detach()) {}
    ~Ref() { Release(m_object); }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over a reference the caller owns.
    static Ref Adopt(T* object) noexcept
    {
        Ref ref;
        ref.m_object = object;
        return ref;
    }
    // Adds a reference of its own.
    static Ref Share(T* object) noexcept { return Adopt(Retain(object)); }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    // Gives the reference to the caller.
    T* Detach() noexcept { return std::exchange(m_object, nullptr); }

private:
    T* m_object = nullptr;
};

// The object as a T when it is one, else null (also for null).
template <typename T> const T* As(const Object* object) noexcept
{
    return object && object->Type() == T::kTypeId ? static_cast<const T*>(object) : nullptr;
}

class Boolean final : public Object
{
public:
    static constexpr TypeId kTypeId = TypeId::Boolean;
    static Ref<Boolean> Create(bool value);
    bool Value() const { return m_value; }

private:
    explicit Boolean(bool value) : Object(kTypeId), m_value(value) {}
    bool m_value;
};

enum class NumberType : int32_t
{
    Int32,
    Int64,
    Float32,
    Float64,
};

// A number keeps the type it was made with. Reading it as another type answers false, and
// leaves the target untouched, whenever the value has no exact form there: an integer out of
// range, a fraction, NaN or an infinity read as an integer, an integer beyond 2^53 (2^24) read
// as a double (float), a finite double beyond the float range read as a float. Nothing wraps.
class Number final : public Object
{
public:
    static constexpr TypeId kTypeId = TypeId::Number;
    static Ref<Number> Create(int32_t value);
    static Ref<Number> Create(int64_t value);
    static Ref<Number> Create(float value);
    static Ref<Number> Create(double value);

    NumberType GetType() const { return m_numberType; }
    bool IsFloatType() const
    {
        return m_numberType == NumberType::Float32 || m_numberType == NumberType::Float64;
    }

    bool GetValue(int32_t& value) const;
    bool GetValue(int64_t& value) const;
    bool GetValue(float& value) const;
    bool GetValue(double& value) const;

private:
    Number(NumberType type, int64_t integer, double real)
        : Object(kTypeId), m_numberType(type), m_integer(integer), m_real(real)
    {
    }
    NumberType m_numberType;
    int64_t m_integer; // integer types
    double m_real;     // float types
};

class Data final : public Object
{
public:
    static constexpr TypeId kTypeId = TypeId::Data;
    // Copies the bytes; null with a size of 0 makes empty data.
    static Ref<Data> Create(const void* bytes, size_t size);

    const uint8_t* Bytes() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }

private:
    Data(const void* bytes, size_t size);
    std::vector<uint8_t> m_bytes;
};

class Array final : public Object
{
public:
    static constexpr TypeId kTypeId = TypeId::Array;
    static Ref<Array> Create();

    size_t Count() const { return m_items.size(); }
    // The item at the index (not retained for the caller), or null beyond the count.
    const Object* At(size_t index) const;
    // Keeps a reference of its own; a null item is not added (answers false).
    bool Append(const Object* item);

private:
    Array() : Object(kTypeId) {}
    std::vector<Ref<const Object>> m_items;
};

// Keys are strings, kept and iterated in the order of their UTF-8 bytes.
class Dictionary final : public Object
{
public:
    static constexpr TypeId kTypeId = TypeId::Dictionary;
    using Items = std::map<std::string, Ref<const Object>, std::less<>>;

    static Ref<Dictionary> Create();

    size_t Count() const { return m_items.size(); }
    // The value under the key (not retained for the caller), or null.
    const Object* Get(std::string_view key) const;
    // Keeps a reference of its own, replacing any value under the key; a null value is not
    // set (answers false).
    bool Set(std::string_view key, const Object* value);
    bool Remove(std::string_view key);
    const Items& GetItems() const { return m_items; }

private:
    Dictionary() : Object(kTypeId) {}
    Items m_items;
};

// Structural equality: same types, equal values, equal items (numbers compare by type and
// value, so the 32-bit 1 and the double 1.0 differ).
bool Equal(const Object* a, const Object* b);

} // namespace platform::cf
