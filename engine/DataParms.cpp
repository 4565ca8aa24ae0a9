#include "engine/DataParms.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/VXErrorTexts.h"

namespace
{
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
    delete m_pSpare;
    delete m_pHandler;
}

uint64_t DataParms::NewEntriesGeneration()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

DataParms::DataParms() = default;

DataParms::~DataParms() = default;

DataParms::HandlerNode& DataParms::NodeOf(const HandlerKey& key)
{
    auto it = m_Handlers.find(key);
    if (it == m_Handlers.end())
    {
        it = m_Handlers.emplace(key, HandlerNode()).first;
        it->second.key = &it->first;
    }
    return it->second;
}

const DataParms::HandlerNode* DataParms::FindNode(const HandlerKey& key) const
{
    auto it = m_Handlers.find(key);
    return it == m_Handlers.end() ? nullptr : &it->second;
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
    m_nEntriesGeneration = NewEntriesGeneration();
    if (entry->m_pHandler)
    {
        try
        {
            HandlerNode& node = NodeOf(entry->m_pHandler->GetKey());
            // Serials only grow: appending keeps the inputs in registration order.
            if (entry->IsInput())
            {
                node.inputs.push_back(entry);
                ++node.missing; // a new entry holds no value
            }
            entry->m_pHandlerNode = &node;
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
    if (entry->m_pHandlerNode)
    {
        std::vector<DataParmEntry*>& inputs = entry->m_pHandlerNode->inputs;
        const auto kept = std::remove(inputs.begin(), inputs.end(), entry);
        if (kept != inputs.end())
            --entry->m_pHandlerNode->missing; // it holds no value, or it could not go
        inputs.erase(kept, inputs.end());
        if (entry->m_bDirty)
        {
            std::fprintf(stderr, VXErr::kUnregisterDirtyWarningFmt, entry->m_Name.c_str());
            SetDirty(entry, false);
        }
    }
    // The handler's node stays with its dependencies; it refers to no entry any more.
    m_Entries.erase(it);
    m_nEntriesGeneration = NewEntriesGeneration();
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
        {
            it = m_Properties.erase(it);
            ++m_nPropertiesGeneration;
        }
        else
            ++it;
    }
}

bool DataParms::IsRegistered(const std::string& name) const
{
    return m_Entries.find(name) != m_Entries.end();
}

bool DataParms::DependsOn(const HandlerNode& a, const HandlerNode& b)
{
    if (&a == &b)
        return true;
    for (const HandlerNode* u : a.upstream)
        if (DependsOn(*u, b))
            return true;
    return false;
}

namespace
{
// Adds node to a list kept in key order, once.
void InsertByKey(std::vector<DataParmHandlerNode*>& list, DataParmHandlerNode* node)
{
    const auto at = std::lower_bound(list.begin(), list.end(), node,
                                     [](const DataParmHandlerNode* x, const DataParmHandlerNode* y)
                                     { return *x->key < *y->key; });
    if (at == list.end() || *at != node)
        list.insert(at, node);
}
} // namespace

void DataParms::AddDependency(DataParmFunctorBase* a, DataParmFunctorBase* b)
{
    std::unique_ptr<DataParmFunctorBase> ownedA(a), ownedB(b);
    if (!a || !b)
        throw VXErr::kNullHandler;
    const HandlerKey& keyA = a->GetKey();
    const HandlerKey& keyB = b->GetKey();
    const HandlerNode* foundA = FindNode(keyA);
    const HandlerNode* foundB = FindNode(keyB);
    if (keyA == keyB || (foundA && foundB && DependsOn(*foundB, *foundA)))
        throw VXErr::kDependencyCycle;
    HandlerNode& nodeA = NodeOf(keyA);
    HandlerNode& nodeB = NodeOf(keyB);
    nodeA.upstream.reserve(nodeA.upstream.size() + 1);
    nodeB.downstream.reserve(nodeB.downstream.size() + 1);
    InsertByKey(nodeA.upstream, &nodeB);
    InsertByKey(nodeB.downstream, &nodeA);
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
    ++m_nPropertiesGeneration;
}

int DataParms::ByPropertyKey::Compare(const std::string& key, const PropertyKeyView& view)
{
    // key against parameter + "$" + property, as std::string compares (unsigned characters).
    const std::string_view k(key);
    const std::string_view p(view.parameter);
    const std::size_t n = std::min(k.size(), p.size());
    if (const int c = k.substr(0, n).compare(p.substr(0, n)))
        return c;
    if (k.size() <= p.size())
        return -1; // key is a prefix of parameter + "$" + ...
    const unsigned char sep = static_cast<unsigned char>(k[p.size()]);
    if (sep != '$')
        return sep < '$' ? -1 : 1;
    return k.substr(p.size() + 1).compare(view.property);
}

const VXData* DataParms::FindProperty(const std::string& parameter, const char* property) const
{
    auto it = m_Properties.find(PropertyKeyView{parameter, property});
    return it == m_Properties.end() ? nullptr : it->second.get();
}

bool DataParms::HasProperty(const std::string& parameter, const std::string& property) const
{
    return m_Properties.find(PropertyKeyView{parameter, property}) != m_Properties.end();
}

VXData* DataParms::GetProperty(const std::string& parameter, const std::string& property) const
{
    auto it = m_Properties.find(PropertyKeyView{parameter, property});
    if (it == m_Properties.end())
        throw VXFormatText(VXErr::kNoPropertyFmt, PropertyKey(parameter, property).c_str());
    return it->second.get();
}

DataParmEntry* DataParms::FindEntry(const std::string& name) const
{
    auto it = m_Entries.find(name);
    return it == m_Entries.end() ? nullptr : it->get();
}

void DataParms::ResolveProperties(DataParmEntry& entry) const
{
    entry.m_pTypeProperty = FindProperty(entry.m_Name, "DataType");
    entry.m_pMinProperty = FindProperty(entry.m_Name, "Min");
    entry.m_pMaxProperty = FindProperty(entry.m_Name, "Max");
    entry.m_nPropertiesSeen = m_nPropertiesGeneration;
}

void DataParms::ValidateData(DataParmEntry& entry, const VXData& value) const
{
    if (entry.m_nPropertiesSeen != m_nPropertiesGeneration)
        ResolveProperties(entry);
    if (const VXData* type = entry.m_pTypeProperty; type && type->GetIntValue() != value.m_nType)
        throw VXErr::kDataTypeMismatch;
    // An array variable of one element type must never be pointed at elements of another.
    using Kind = DataParmArrayBinding::Kind;
    const Kind kind = entry.m_ArrayVar.kind;
    if ((kind == Kind::Real && value.m_nType != VXData::REAL) ||
        (kind == Kind::Complex && value.m_nType != VXData::COMPLEX) ||
        (kind == Kind::String && value.m_nType != VXData::STRING))
        throw VXErr::kDataTypeMismatch;
    // Every element is tested; a NaN element passes both bounds.
    auto checkBound = [&](const VXData* record, const char* notRealText, const char* outsideText, bool isMax)
    {
        if (!record)
            return;
        const double bound = record->GetRealValue();
        if (value.m_nType != VXData::REAL)
            throw notRealText;
        for (uint32_t i = 0; i < value.m_nElements; ++i)
            if (isMax ? value.GetRealAt(i) > bound : value.GetRealAt(i) < bound)
                throw outsideText;
    };
    checkBound(entry.m_pMinProperty, VXErr::kMinNotReal, VXErr::kBelowMinimum, false);
    checkBound(entry.m_pMaxProperty, VXErr::kMaxNotReal, VXErr::kAboveMaximum, true);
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
    Store(entry, owned.release());
}

void DataParms::SetDataParmCopy(const std::string& name, const VXData& value)
{
    DataParmEntry* entry = FindEntry(name);
    if (!entry)
        throw VXFormatText(VXErr::kNoDataParmFmt, name.c_str());
    SetDataParmCopy(*entry, value);
}

void DataParms::SkipEqualValues(const std::string& name)
{
    DataParmEntry* entry = FindEntry(name);
    if (!entry)
        throw VXFormatText(VXErr::kNoParmFmt, name.c_str());
    entry->m_bSkipEqualValues = true;
}

bool DataParms::IsTakenAlready(const DataParmEntry& entry, const VXData& value) const
{
    const VXData* current = entry.m_pCurrent;
    // Any dirty entry of the block would be run by the pass a stored value starts (a value
    // refused earlier waits for the next value set on the block): the copy is only dropped
    // while no entry at all waits.
    if (!entry.m_bSkipEqualValues || m_bBusy || !current || !entry.m_bApplied || m_pFirstDirty ||
        !entry.m_pHandlerNode || !entry.m_pHandlerNode->downstream.empty() ||
        !entry.m_pHandlerNode->upstream.empty())
        return false;
    if (current->m_nType != VXData::REAL || value.m_nType != VXData::REAL ||
        current->m_Dims != value.m_Dims || current->m_nElements != value.m_nElements)
        return false;
    // Every input of the handler has been taken: the handler's last runs left the block with
    // exactly these values, so running it again would change nothing.
    for (const DataParmEntry* input : entry.m_pHandlerNode->inputs)
        if (!input->m_bApplied)
            return false;
    // Bit for bit: -0.0 and 0.0 differ, and a NaN equals the same NaN.
    return std::memcmp(current->GetRealArray(), value.GetRealArray(), sizeof(double) * value.m_nElements) ==
           0;
}

void DataParms::SetDataParmCopy(DataParmEntry& entry, const VXData& value)
{
    ValidateData(entry, value);
    if (IsTakenAlready(entry, value))
        return;
    std::unique_ptr<VXData> copy(entry.m_pSpare);
    entry.m_pSpare = nullptr;
    if (copy)
        copy->CopyFrom(value);
    else
        copy = std::make_unique<VXData>(value);
    Store(&entry, copy.release());
}

void DataParms::Recycle(DataParmEntry* entry, VXData*& value)
{
    if (!entry->m_pSpare)
        entry->m_pSpare = value;
    else
        delete value;
    value = nullptr;
}

void DataParms::Store(DataParmEntry* entry, VXData* value)
{
    Recycle(entry, entry->m_pPrevious);
    entry->m_pPrevious = entry->m_pCurrent;
    entry->m_bPreviousApplied = entry->m_bApplied;
    if (!entry->m_pPrevious && entry->IsInput())
        --entry->m_pHandlerNode->missing;
    entry->m_pCurrent = value;
    entry->m_bApplied = false;
    UpdateBindings(*entry);
    if (entry->m_pHandler)
    {
        SetDirty(entry, true);
        MarkHandlerDirty(*entry->m_pHandlerNode);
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
    {
        entry->m_pPrevDirty = m_pLastDirty;
        entry->m_pNextDirty = nullptr;
        (m_pLastDirty ? m_pLastDirty->m_pNextDirty : m_pFirstDirty) = entry;
        m_pLastDirty = entry;
    }
    else if (!flag && entry->m_bDirty)
    {
        (entry->m_pPrevDirty ? entry->m_pPrevDirty->m_pNextDirty : m_pFirstDirty) = entry->m_pNextDirty;
        (entry->m_pNextDirty ? entry->m_pNextDirty->m_pPrevDirty : m_pLastDirty) = entry->m_pPrevDirty;
        entry->m_pPrevDirty = entry->m_pNextDirty = nullptr;
    }
    entry->m_bDirty = flag;
}

void DataParms::MarkHandlerDirty(const HandlerNode& node)
{
    for (DataParmEntry* input : node.inputs)
        SetDirty(input, true);
    for (const HandlerNode* dependent : node.downstream)
        MarkHandlerDirty(*dependent);
}

bool DataParms::IsFunctorInputMissing(const HandlerNode& node)
{
    return node.missing != 0;
}

bool DataParms::IsFunctorReady(const HandlerNode& node)
{
    if (IsFunctorInputMissing(node))
        return false;
    for (const HandlerNode* u : node.upstream)
    {
        for (const DataParmEntry* input : u->inputs)
            if (input->m_bDirty)
                return false;
        if (!IsFunctorReady(*u))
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
        for (DataParmEntry* entry = m_pFirstDirty; entry; entry = entry->m_pNextDirty)
            if (entry->m_pCurrent && IsFunctorReady(*entry->m_pHandlerNode))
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
            Recycle(entry, entry->m_pCurrent);
            entry->m_pCurrent = entry->m_pPrevious;
            if (!entry->m_pCurrent && entry->IsInput())
                ++entry->m_pHandlerNode->missing;
            entry->m_bApplied = entry->m_bPreviousApplied;
            entry->m_pPrevious = nullptr;
            UpdateBindings(*entry);
        }
        else if (entry->m_pPrevious == evaluated)
        {
            // The handler stored a newer value of its own entry before it refused this one.
            Recycle(entry, entry->m_pPrevious);
        }
        throw;
    }
    // A handler that stored a newer value of its own entry leaves it dirty for the next run.
    if (entry->m_pCurrent != evaluated)
        return;
    SetDirty(entry, false);
    entry->m_bApplied = true;
    Recycle(entry, entry->m_pPrevious);
    // A first value leaves nothing to reuse: a copy of it is made now (on the thread that set
    // it, before streaming as a rule), so that even the first copy that arrives later, on the
    // audio thread, finds storage of its shape.
    if (!entry->m_pSpare)
    {
        try
        {
            entry->m_pSpare = new VXData(*entry->m_pCurrent);
        }
        catch (const std::bad_alloc&)
        {
            // Only a later change pays for it.
        }
    }
}
