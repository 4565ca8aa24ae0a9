// VXData: the engine's one value type, a typed N-dimensional array of strings, reals,
// complex pairs or nested values. Copies are deep. A value carries no lock and is used by
// one thread at a time (a queued change is built on the caller's thread and from then on
// used only by the audio thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VXComplex
{
    double re = 0.0;
    double im = 0.0;
};

// Truncation toward zero into a signed 32-bit integer that saturates at the type's limits;
// NaN gives 0. Used wherever a double stands for an integer (type codes, dimensions).
int32_t VXSaturatingToInt32(double value);

class VXData
{
public:
    enum Type : int32_t
    {
        STRING = 1,
        REAL = 2,
        COMPLEX = 3,
        NESTED = 4
    };

    // Shapes a value (dims, first dimension fastest) of the given type code; elements are
    // 0.0, {0, 0}, empty strings or unset nested values. A type code outside 1..4 gives a
    // value without elements.
    VXData(const std::vector<uint32_t>& dims, int32_t type);
    explicit VXData(double value);
    explicit VXData(const std::vector<double>& values);
    explicit VXData(const char* text);
    explicit VXData(const std::string& text);
    VXData(const VXData& other);
    VXData(VXData&& other) noexcept;
    VXData& operator=(const VXData& other);
    VXData& operator=(VXData&& other) noexcept;
    ~VXData();

    // Element access. No index or type is checked: callers respect the shape and type.
    double* GetRealPtr(uint32_t i) { return GetRealArray() + i; }
    double GetRealAt(uint32_t i) const { return static_cast<const double*>(m_pElements)[i]; }
    double* At(uint32_t i, uint32_t j) { return GetRealArray() + i + j * m_Dims[0]; }
    double* At(uint32_t i, uint32_t j, uint32_t k)
    {
        return GetRealArray() + i + j * m_Dims[0] + k * m_Dims[0] * m_Dims[1];
    }
    double GetRealValue() const { return GetRealAt(0); }
    int32_t GetIntValue() const { return VXSaturatingToInt32(GetRealValue()); }
    std::string* GetElementAt(uint32_t i) { return GetStringArray() + i; }
    VXData** GetNestedElementAt(uint32_t i) { return GetNestedArray() + i; }
    std::string* GetFirstString() { return GetStringArray(); }
    const std::string& GetStringAt(uint32_t i) const
    {
        return static_cast<const std::string*>(m_pElements)[i];
    }
    const VXData* GetNestedAt(uint32_t i) const { return static_cast<VXData* const*>(m_pElements)[i]; }
    double* GetRealArray() { return static_cast<double*>(m_pElements); }
    const double* GetRealArray() const { return static_cast<const double*>(m_pElements); }
    VXComplex* GetComplexArray() { return static_cast<VXComplex*>(m_pElements); }
    const VXComplex* GetComplexArray() const { return static_cast<const VXComplex*>(m_pElements); }
    std::string* GetStringArray() { return static_cast<std::string*>(m_pElements); }
    const std::string* GetStringArray() const { return static_cast<const std::string*>(m_pElements); }
    VXData** GetNestedArray() { return static_cast<VXData**>(m_pElements); }
    VXData* const* GetNestedArray() const { return static_cast<VXData* const*>(m_pElements); }

    // Makes this value an equal copy of other. Storage of the same element type that holds
    // other's elements is reused: then a REAL or COMPLEX copy allocates nothing, a STRING copy
    // only what a longer text needs. Otherwise, and always for NESTED, as operator=.
    void CopyFrom(const VXData& other);
    // Makes this value the one-element REAL value, in its own storage when it holds REAL
    // elements (then nothing is allocated).
    void AssignReal(double value);

    // True only for type REAL with dimensions {1}.
    bool IsRealScalar() const;

    // Storing elements; the value copies what it is given.
    void SetRealAt(const double* value, uint32_t index);
    void AppendReal(const double* value);
    void SetComplexAt(const VXComplex* value, uint32_t index);
    void AppendComplex(const VXComplex* value);
    void SetStringAt(const std::string& value, uint32_t index);
    void AppendString(const std::string& value);
    // Stores a new copy of *value (null leaves the element unset) and deletes the element it
    // replaces; *value may be the element itself or part of it.
    void SetNested(const VXData* value, uint32_t index);
    void AppendNested(const VXData* value);
    void SetReals(const double* values);
    void SetComplexes(const VXComplex* values);
    void SetStrings(const std::string* values);
    void SetNestedAll(const VXData* const* values);

    const std::vector<uint32_t>& GetDims() const { return m_Dims; }
    uint32_t GetElementCount() const { return m_nElements; }
    uint32_t GetFill() const { return m_nFill; }
    int32_t GetType() const { return m_nType; }

    // Fields, read directly by the engine.
    std::vector<uint32_t> m_Dims;
    uint32_t m_nElements = 0;
    uint32_t m_nFill = 0;
    int32_t m_nType = 0;

private:
    void Allocate(const std::vector<uint32_t>& dims, int32_t type);
    void Release();
    void Assign(const VXData& other);
    // REAL, COMPLEX or STRING elements of other into this value's storage of the same type and
    // element count, the fill then the element count; false (nothing done) for other types.
    bool CopyFlatElements(const VXData& other);

    void* m_pElements = nullptr;
    uint32_t m_nCapacity = 0; // elements allocated; at least m_nElements
};
