/*
 * Stores a value's elements in one heap array behind an untyped pointer, where the type code
 * decides how the array is made, copied and freed. Allocate sets up new storage without freeing
 * the old, so it is used while constructing; copy assignment builds a copy and moves it in, and
 * Release frees what was held. The element count describes the current shape, while the capacity
 * records what was allocated and can be larger once CopyFrom or AssignReal has reused storage.
 */
#include "engine/VXData.h"

#include <cmath>
#include <limits>
#include <utility>

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined behaviour. For example, -2.7 gives -2 and 3e9 gives 2147483647.
int32_t VXSaturatingToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

VXData::VXData(const std::vector<uint32_t>& dims, int32_t type)
{
    Allocate(dims, type);
}

VXData::VXData(double value)
{
    Allocate({1}, REAL);
    SetRealAt(&value, 0);
    m_nFill = 1;
}

VXData::VXData(const std::vector<double>& values)
{
    // An empty vector gives dimensions {0}, for which Allocate makes no array, so there is nothing
    // to copy into.
    Allocate({static_cast<uint32_t>(values.size())}, REAL);
    if (m_nElements > 0)
        SetReals(values.data());
}

VXData::VXData(const char* text) : VXData(std::string(text ? text : "")) {}

VXData::VXData(const std::string& text)
{
    Allocate({1}, STRING);
    SetStringAt(text, 0);
    m_nFill = 1;
}

VXData::VXData(const VXData& other)
{
    Assign(other);
}

VXData::VXData(VXData&& other) noexcept
    : m_Dims(std::move(other.m_Dims)), m_nElements(other.m_nElements), m_nFill(other.m_nFill),
      m_nType(other.m_nType), m_pElements(other.m_pElements), m_nCapacity(other.m_nCapacity)
{
    // The source must give up the pointer, or both destructors would free the same array. It keeps
    // its type code but has no elements.
    other.m_Dims.clear();
    other.m_nElements = 0;
    other.m_nFill = 0;
    other.m_pElements = nullptr;
    other.m_nCapacity = 0;
}

VXData& VXData::operator=(const VXData& other)
{
    if (this != &other)
    {
        VXData copy(other); // other may be nested inside this value: copy before releasing
        *this = std::move(copy);
    }
    return *this;
}

VXData& VXData::operator=(VXData&& other) noexcept
{
    if (this != &other)
    {
        // Release reads the old type and capacity to free the old array, so it has to run before
        // those fields are overwritten.
        Release();
        m_Dims = std::move(other.m_Dims);
        m_nElements = other.m_nElements;
        m_nFill = other.m_nFill;
        m_nType = other.m_nType;
        m_pElements = other.m_pElements;
        m_nCapacity = other.m_nCapacity;
        other.m_Dims.clear();
        other.m_nElements = 0;
        other.m_nFill = 0;
        other.m_pElements = nullptr;
        other.m_nCapacity = 0;
    }
    return *this;
}

void VXData::CopyFrom(const VXData& other)
{
    if (this == &other)
        return;
    // Reuse depends on capacity, not on the present count: a REAL array allocated for 8 can take 3
    // elements and later 8 again. NESTED values and empty sources take the assignment path
    // instead.
    const bool reusable = m_pElements != nullptr && m_nType == other.m_nType && m_nType != NESTED &&
                          other.m_nElements > 0 && other.m_nElements <= m_nCapacity;
    if (!reusable)
    {
        *this = other;
        return;
    }
    // The count is set before any copying because the loops here and in the Set functions run up
    // to m_nElements.
    m_nElements = other.m_nElements;
    if (m_nType == REAL && m_Dims.size() == other.m_Dims.size())
    {
        // The common case of a control value: the same shape of reals as before, copied in
        // place without a call per part.
        for (std::size_t d = 0; d < m_Dims.size(); ++d)
            m_Dims[d] = other.m_Dims[d];
        double* elements = GetRealArray();
        const double* values = other.GetRealArray();
        for (uint32_t i = 0; i < m_nElements; ++i)
            elements[i] = values[i];
        m_nFill = m_nElements;
        return;
    }
    m_Dims = other.m_Dims; // keeps the vector's storage when it is long enough
    CopyFlatElements(other);
}

// Both arrays must already hold m_nElements elements of this type. The fill becomes the full
// count, whatever the fill of the source was. False tells Assign that nested elements still need
// copying.
bool VXData::CopyFlatElements(const VXData& other)
{
    switch (m_nType)
    {
    case REAL:
        SetReals(other.GetRealArray());
        return true;
    case COMPLEX:
        SetComplexes(other.GetComplexArray());
        return true;
    case STRING:
        SetStrings(other.GetStringArray());
        return true;
    default:
        return false;
    }
}

VXData::~VXData()
{
    Release();
}

void VXData::Allocate(const std::vector<uint32_t>& dims, int32_t type)
{
    m_Dims = dims;
    m_nType = type;
    m_nFill = 0;
    // Starting at 1 makes the product work, as {4, 3} gives 12, while a value with no dimensions
    // at all counts 0 elements. A single dimension of 0 also makes the count 0.
    uint32_t count = dims.empty() ? 0u : 1u;
    for (uint32_t d : dims)
        count *= d;
    m_nElements = count;
    m_nCapacity = 0;
    m_pElements = nullptr;
    if (count == 0)
        return;
    switch (type)
    {
    case REAL:
        m_pElements = new double[count]();
        break;
    case COMPLEX:
        m_pElements = new VXComplex[count]();
        break;
    case NESTED:
        // The parentheses set every slot to null, so unset elements can be told apart and deleting
        // them later does nothing.
        m_pElements = new VXData*[count]();
        break;
    case STRING:
        m_pElements = new std::string[count];
        break;
    default:
        break;
    }
    if (m_pElements)
        m_nCapacity = count;
}

void VXData::Release()
{
    if (!m_pElements)
        return;
    switch (m_nType)
    {
    case STRING:
        delete[] GetStringArray();
        break;
    case REAL:
        delete[] GetRealArray();
        break;
    case COMPLEX:
        delete[] GetComplexArray();
        break;
    case NESTED:
    {
        VXData** nested = GetNestedArray();
        // Runs over the capacity so that every allocated slot is freed, since each nested value is
        // owned by its slot.
        for (uint32_t i = 0; i < m_nCapacity; ++i)
        {
            delete nested[i];
            nested[i] = nullptr;
        }
        delete[] nested;
        break;
    }
    default:
        break;
    }
    m_pElements = nullptr;
    m_nCapacity = 0;
}

void VXData::Assign(const VXData& other)
{
    Allocate(other.m_Dims, other.m_nType);
    if (m_nElements == 0 || !m_pElements || CopyFlatElements(other) || m_nType != NESTED)
        return;
    try
    {
        SetNestedAll(other.GetNestedArray());
    }
    catch (...)
    {
        // Assign runs inside the copy constructor, and a constructor that throws gets no
        // destructor call. The nested copies made so far are therefore freed here; slots not yet
        // reached are null.
        Release();
        throw;
    }
}

void VXData::AssignReal(double value)
{
    if (m_nType != REAL || m_nCapacity < 1)
    {
        *this = VXData(value);
        return;
    }
    m_Dims.assign(1, 1u); // keeps the vector's storage
    // The capacity is left alone, so an array made for 8 reals still counts as 8 and can be
    // refilled by CopyFrom without allocating.
    m_nElements = 1;
    m_nFill = 1;
    GetRealArray()[0] = value;
}

bool VXData::IsRealScalar() const
{
    // The shape must be exactly {1}; a value of dimensions {1, 1} also has one element but does
    // not count as a scalar.
    return m_nType == REAL && m_Dims.size() == 1 && m_Dims[0] == 1;
}

void VXData::SetRealAt(const double* value, uint32_t index)
{
    GetRealArray()[index] = *value;
}

void VXData::AppendReal(const double* value)
{
    // The fill is the next free index and the array never grows, so the caller must have shaped
    // the value large enough: dimensions {3} leave room for three appends, at 0, 1 and 2.
    SetRealAt(value, m_nFill);
    ++m_nFill;
}

void VXData::SetComplexAt(const VXComplex* value, uint32_t index)
{
    GetComplexArray()[index] = *value;
}

void VXData::AppendComplex(const VXComplex* value)
{
    SetComplexAt(value, m_nFill);
    ++m_nFill;
}

void VXData::SetStringAt(const std::string& value, uint32_t index)
{
    GetStringArray()[index] = value;
}

void VXData::AppendString(const std::string& value)
{
    SetStringAt(value, m_nFill);
    ++m_nFill;
}

void VXData::SetNested(const VXData* value, uint32_t index)
{
    // The copy is finished before the old element is deleted, so if copying throws, the slot still
    // holds its former value.
    VXData* copy = value ? new VXData(*value) : nullptr;
    VXData*& slot = GetNestedArray()[index];
    delete slot;
    slot = copy;
}

void VXData::AppendNested(const VXData* value)
{
    SetNested(value, m_nFill);
    ++m_nFill;
}

void VXData::SetReals(const double* values)
{
    double* elements = GetRealArray();
    for (uint32_t i = 0; i < m_nElements; ++i)
        elements[i] = values[i];
    m_nFill = m_nElements;
}

void VXData::SetComplexes(const VXComplex* values)
{
    VXComplex* elements = GetComplexArray();
    for (uint32_t i = 0; i < m_nElements; ++i)
        elements[i] = values[i];
    m_nFill = m_nElements;
}

void VXData::SetStrings(const std::string* values)
{
    std::string* elements = GetStringArray();
    for (uint32_t i = 0; i < m_nElements; ++i)
        elements[i] = values[i];
    m_nFill = m_nElements;
}

void VXData::SetNestedAll(const VXData* const* values)
{
    // Going through SetNested gives each slot its own deep copy and keeps null entries unset.
    for (uint32_t i = 0; i < m_nElements; ++i)
        SetNested(values[i], i);
    m_nFill = m_nElements;
}
