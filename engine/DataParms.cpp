#include "engine/DataParms.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/VXErrorTexts.h"

namespace
{
bool BySerial(const DataParmEntry* a, const DataParmEntry* b)
{
    return a->m_nSerial < b->m_nSerial;
}

constexpr const char* kNoValueBindingToMove = "A value binding can only move from one variable to another.";

std::string PropertyKey(const std::string& parameter, const std::string& property)
{
    return parameter + "$" + property;
}
} // namespace

DataParmEntry::DataParmEntry(const std::string& name) : m_Name(name) {}

DataParmEntry::DataParmEntry(const std::string& name, VXData** valueVar, DataParmArrayBinding arrayVar,
                             DataParmFunctorBase* handler)
    : m_Name(name), m_ppValueVar(valueVar), m_ArrayVar(arrayVar), m_pHandler(handler)
{
    if (m_ppValueVar)
        *m_ppValueVar = nullptr;
    if (m_ArrayVar.real)
        *m_ArrayVar.real = nullptr;
    if (m_ArrayVar.complex)
        *m_ArrayVar.complex = nullptr;
    if (m_ArrayVar.strings)
        *m_ArrayVar.strings = nullptr;
}

DataParmEntry::~DataParmEntry()
{
    delete m_pCurrent;
    delete m_pPrevious;
    delete m_pHandler;
}

DataParms::DataParms() = default;

DataParms::~DataParms() = default;

DataParms::InputSet& DataParms::InputsOf(const HandlerKey& key)
{
    auto it = m_HandlerInputs.find(key);
    if (it == m_HandlerInputs.end())
        it = m_HandlerInputs.emplace(key, InputSet(&BySerial)).first;
    return it->second;
}

void DataParms::RegisterDataParm(const std::string& name, DataParmEntry* entry)
{
    std::unique_ptr<DataParmEntry> owned(entry);
    if (!entry)
        throw VXErr::kNullHandler;
    if (m_Entries.find(name) != m_Entries.end())
        throw VXFormatText(VXErr::kParmAlreadyRegisteredFmt, name.c_str());
    entry->m_Name = name; // properties and messages go by the registered name
    entry->m_nSerial = m_nNextSerial++;
    const auto it = m_Entries.insert(std::move(owned)).first;
    // A handler without dependencies needs no (empty) sets in the dependency maps: every
    // lookup there takes a missing key for an empty set.
    if (entry->IsInput())
    {
        try
        {
            InputsOf(entry->m_pHandler->GetKey()).insert(entry);
        }
        catch (...)
        {
            m_Entries.erase(it);
            throw;
        }
    }
}

void DataParms::UnregisterDataParm(const std::string& name)
{
    auto it = m_Entries.find(name);
    if (it == m_Entries.end())
        throw VXErr::kParmNotRegistered;
    DataParmEntry* entry = it->get();
    if (entry->m_pCurrent)
        throw VXErr::kParmHasValue;
    if (entry->m_pHandler)
    {
        auto inputs = m_HandlerInputs.find(entry->m_pHandler->GetKey());
        if (inputs != m_HandlerInputs.end())
            inputs->second.erase(entry);
        if (entry->m_bDirty)
        {
            std::fprintf(stderr, VXErr::kUnregisterDirtyWarningFmt, entry->m_Name.c_str());
            SetDirty(entry, false);
        }
    }
    // The handler's keys stay in the dependency maps; they are values and refer to nothing.
    m_Entries.erase(it);
    ErasePropertiesOf(name);
}

void DataParms::ErasePropertiesOf(const std::string& parameter)
{
    // The keys of one parameter's properties ("<parameter>$<property>") lie together in the
    // ordered map. A key whose rest holds another "$" names a property of a parameter whose
    // own name goes on with "$" ("a$b$Min"), and stays.
    const std::string prefix = parameter + "$";
    auto it = m_Properties.lower_bound(prefix);
    while (it != m_Properties.end() && it->first.compare(0, prefix.size(), prefix) == 0)
    {
        if (it->first.find('$', prefix.size()) == std::string::npos)
            it = m_Properties.erase(it);
        else
            ++it;
    }
}

bool DataParms::IsRegistered(const std::string& name) const
{
    return m_Entries.find(name) != m_Entries.end();
}

bool DataParms::DependsOn(const HandlerKey& a, const HandlerKey& b) const
{
    if (a == b)
        return true;
    auto it = m_Upstream.find(a);
    if (it == m_Upstream.end())
        return false;
    for (const HandlerKey& u : it->second)
        if (DependsOn(u, b))
            return true;
    return false;
}

void DataParms::AddDependency(DataParmFunctorBase* a, DataParmFunctorBase* b)
{
    std::unique_ptr<DataParmFunctorBase> ownedA(a), ownedB(b);
    if (!a || !b)
        throw VXErr::kNullHandler;
    const HandlerKey& keyA = a->GetKey();
    const HandlerKey& keyB = b->GetKey();
    if (DependsOn(keyB, keyA))
        throw VXErr::kDependencyCycle;
    m_Upstream[keyA].insert(keyB);
    m_Downstream[keyB].insert(keyA);
}

void DataParms::SetProperty(const std::string& parameter, const std::string& property, VXData* value)
{
    std::unique_ptr<VXData> owned(value);
    if (!value)
        throw VXFormatText(VXErr::kNullPropertyFmt, parameter.c_str(), property.c_str());
    if (value->m_nType != VXData::REAL && value->m_nType != VXData::STRING)
        throw VXErr::kPropertyType;
    if (value->m_Dims.size() > 1)
        throw VXErr::kPropertyDimension;
    // The registry reads element 0 of these three as numbers.
    if ((property == "DataType" || property == "Min" || property == "Max") &&
        (value->m_nType != VXData::REAL || value->m_nElements == 0))
        throw VXFormatText(VXErr::kPropertyMustBeRealFmt, property.c_str());
    const std::string key = PropertyKey(parameter, property);
    auto it = m_Properties.find(key);
    if (it == m_Properties.end())
        m_Properties.emplace(key, std::move(owned));
    else
        it->second = std::move(owned);
}

bool DataParms::HasProperty(const std::string& parameter, const std::string& property) const
{
    return m_Properties.count(PropertyKey(parameter, property)) != 0;
}

VXData* DataParms::GetProperty(const std::string& parameter, const std::string& property) const
{
    const std::string key = PropertyKey(parameter, property);
    auto it = m_Properties.find(key);
    if (it == m_Properties.end())
        throw VXFormatText(VXErr::kNoPropertyFmt, key.c_str());
    return it->second.get();
}

DataParmEntry* DataParms::FindEntry(const std::string& name) const
{
    auto it = m_Entries.find(name);
    return it == m_Entries.end() ? nullptr : it->get();
}

void DataParms::ValidateData(const DataParmEntry& entry, const VXData& value) const
{
    const std::string& name = entry.m_Name;
    if (HasProperty(name, "DataType") && GetProperty(name, "DataType")->GetIntValue() != value.m_nType)
        throw VXErr::kDataTypeMismatch;
    // An array variable of one element type must never be pointed at elements of another.
    using Kind = DataParmArrayBinding::Kind;
    const Kind kind = entry.m_ArrayVar.kind;
    if ((kind == Kind::Real && value.m_nType != VXData::REAL) ||
        (kind == Kind::Complex && value.m_nType != VXData::COMPLEX) ||
        (kind == Kind::String && value.m_nType != VXData::STRING))
        throw VXErr::kDataTypeMismatch;
    // Every element is tested; a NaN element passes both bounds.
    auto checkBound = [&](const char* property, const char* notRealText, const char* outsideText, bool isMax)
    {
        if (!HasProperty(name, property))
            return;
        const double bound = GetProperty(name, property)->GetRealValue();
        if (value.m_nType != VXData::REAL)
            throw notRealText;
        for (uint32_t i = 0; i < value.m_nElements; ++i)
            if (isMax ? value.GetRealAt(i) > bound : value.GetRealAt(i) < bound)
                throw outsideText;
    };
    checkBound("Min", VXErr::kMinNotReal, VXErr::kBelowMinimum, false);
    checkBound("Max", VXErr::kMaxNotReal, VXErr::kAboveMaximum, true);
}

void DataParms::UpdateBindings(DataParmEntry& entry)
{
    if (entry.m_ppValueVar)
        *entry.m_ppValueVar = entry.m_pCurrent;
    VXData* value = entry.m_pCurrent;
    if (entry.m_ArrayVar.real)
        *entry.m_ArrayVar.real = value ? value->GetRealArray() : nullptr;
    if (entry.m_ArrayVar.complex)
        *entry.m_ArrayVar.complex = value ? value->GetComplexArray() : nullptr;
    if (entry.m_ArrayVar.strings)
        *entry.m_ArrayVar.strings = value ? value->GetStringArray() : nullptr;
}

void DataParms::SetDataParm(const std::string& name, VXData* value)
{
    std::unique_ptr<VXData> owned(value);
    DataParmEntry* entry = FindEntry(name);
    if (!entry)
        throw VXFormatText(VXErr::kNoDataParmFmt, name.c_str());
    if (!value)
        throw VXFormatText(VXErr::kNullValueFmt, name.c_str());
    ValidateData(*entry, *value);
    delete entry->m_pPrevious;
    entry->m_pPrevious = entry->m_pCurrent;
    entry->m_bPreviousApplied = entry->m_bApplied;
    entry->m_pCurrent = owned.release();
    entry->m_bApplied = false;
    UpdateBindings(*entry);
    if (entry->m_pHandler)
    {
        SetDirty(entry, true);
        MarkHandlerDirty(entry->m_pHandler->GetKey());
    }
    RunReadyFunctors();
}

VXData* DataParms::GetDataParm(const std::string& name) const
{
    DataParmEntry* entry = FindEntry(name);
    if (!entry)
        throw VXFormatText(VXErr::kNoParmFmt, name.c_str());
    return entry->m_pCurrent;
}

void DataParms::MoveValueBinding(const std::string& name, VXData** valueVar)
{
    DataParmEntry* entry = FindEntry(name);
    if (!entry)
        throw VXFormatText(VXErr::kNoParmFmt, name.c_str());
    if (!entry->m_ppValueVar || !valueVar)
        throw kNoValueBindingToMove;
    entry->m_ppValueVar = valueVar;
    *valueVar = entry->m_pCurrent;
}

bool DataParms::IsPending(const std::string& name) const
{
    DataParmEntry* entry = FindEntry(name);
    if (!entry)
        throw VXFormatText(VXErr::kNoParmFmt, name.c_str());
    return entry->m_bDirty || !entry->m_pCurrent;
}

void DataParms::SetDirty(DataParmEntry* entry, bool flag)
{
    if (flag && !entry->m_bDirty)
        m_DirtyList.push_back(entry);
    else if (!flag && entry->m_bDirty)
        m_DirtyList.remove(entry);
    entry->m_bDirty = flag;
}

void DataParms::MarkHandlerDirty(const HandlerKey& key)
{
    auto inputs = m_HandlerInputs.find(key);
    if (inputs != m_HandlerInputs.end())
        for (DataParmEntry* input : inputs->second)
            SetDirty(input, true);
    auto downstream = m_Downstream.find(key);
    if (downstream != m_Downstream.end())
        for (const HandlerKey& dependent : downstream->second)
            MarkHandlerDirty(dependent);
}

bool DataParms::IsFunctorInputMissing(const HandlerKey& key) const
{
    auto inputs = m_HandlerInputs.find(key);
    if (inputs == m_HandlerInputs.end())
        return false;
    return std::any_of(inputs->second.begin(), inputs->second.end(),
                       [](const DataParmEntry* input) { return input->m_pCurrent == nullptr; });
}

bool DataParms::IsFunctorReady(const HandlerKey& key) const
{
    if (IsFunctorInputMissing(key))
        return false;
    auto upstream = m_Upstream.find(key);
    if (upstream == m_Upstream.end())
        return true;
    for (const HandlerKey& u : upstream->second)
    {
        auto inputs = m_HandlerInputs.find(u);
        if (inputs != m_HandlerInputs.end())
            for (const DataParmEntry* input : inputs->second)
                if (input->m_bDirty)
                    return false;
        if (!IsFunctorReady(u))
            return false;
    }
    return true;
}

bool DataParms::RunReadyFunctors()
{
    // A handler that sets a value of its own block only stores and marks it: the pass that
    // runs the handler picks the new work up once the handler has returned.
    if (m_bBusy)
        return false;
    bool ran = false;
    for (;;)
    {
        DataParmEntry* next = nullptr;
        for (DataParmEntry* entry : m_DirtyList)
            if (entry->m_pCurrent && IsFunctorReady(entry->m_pHandler->GetKey()))
            {
                next = entry;
                break;
            }
        if (!next)
            return ran;
        m_bBusy = true;
        try
        {
            Evaluate(next);
        }
        catch (...)
        {
            m_bBusy = false;
            throw;
        }
        m_bBusy = false;
        ran = true;
    }
}

void DataParms::Evaluate(DataParmEntry* entry)
{
    VXData* const evaluated = entry->m_pCurrent;
    try
    {
        (*entry->m_pHandler)(entry, evaluated);
    }
    catch (...)
    {
        if (entry->m_pCurrent == evaluated && entry->m_bApplied)
        {
            // A re-run (a dependency changed) refused the value in force: it stays, and the
            // block keeps the state it made of it. The next change of the dependency runs
            // the handler with it again.
            SetDirty(entry, false);
        }
        else if (entry->m_pCurrent == evaluated)
        {
            // The refused value goes; the one it replaced is current again, still dirty.
            delete entry->m_pCurrent;
            entry->m_pCurrent = entry->m_pPrevious;
            entry->m_bApplied = entry->m_bPreviousApplied;
            entry->m_pPrevious = nullptr;
            UpdateBindings(*entry);
        }
        else if (entry->m_pPrevious == evaluated)
        {
            // The handler stored a newer value of its own entry before it refused this one.
            delete entry->m_pPrevious;
            entry->m_pPrevious = nullptr;
        }
        throw;
    }
    // A handler that stored a newer value of its own entry leaves it dirty for the next run.
    if (entry->m_pCurrent != evaluated)
        return;
    SetDirty(entry, false);
    entry->m_bApplied = true;
    delete entry->m_pPrevious;
    entry->m_pPrevious = nullptr;
}
