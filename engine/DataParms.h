// DataParms: a block's registry of named data-parameters, their properties and the
// handlers that turn values into the block's working state, run in dependency order.
//
// Threads: a registry is used by one thread at a time: the controlling thread while the
// graph does not stream, the audio thread between two chunks while it streams. SetDataParm
// takes a value made on the heap; SetDataParmCopy reuses the storage of values the entry has
// let go, so a change of a shape the entry has held before allocates nothing. Neither runs
// inside a block's per-frame step.
//
// Handlers are identified by an explicit key (DataParmFunctor.h), never by the address of
// a member function: equal keys on the same block are the same handler.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/VXData.h"

class DataParmEntry;
struct DataParmHandlerNode;

// The identity of a handler within one block: the name of the member function it calls
// (VX_HANDLER in DataParmFunctor.h fills it in). Two handlers of one block with equal keys
// are one handler.
using HandlerKey = std::string;

// The reserved keys of the block base's own handlers.
inline constexpr const char* kSampleRateHandlerKey = "SampleRateChanged";
inline constexpr const char* kGliderHandlerKey = "OnGliderParm";

class DataParmFunctorBase
{
public:
    virtual ~DataParmFunctorBase() = default;
    // Runs the handler; a refusal is a thrown text.
    virtual void operator()(DataParmEntry* entry, VXData* value) = 0;

    virtual const HandlerKey& GetKey() const = 0;
    virtual const void* GetBlock() const = 0;

    // Same block and same key, whatever the handler's class. One symmetric pair for every
    // handler: comparisons declared per class, taking the base, make C++20's reversed
    // candidates ambiguous for two handlers of one class. != is the rewritten ==.
    bool operator==(const DataParmFunctorBase& other) const
    {
        return GetBlock() == other.GetBlock() && GetKey() == other.GetKey();
    }
    // By key, then by block: a strict total order that agrees with ==.
    bool operator<(const DataParmFunctorBase& other) const
    {
        if (GetKey() != other.GetKey())
            return GetKey() < other.GetKey();
        return std::less<const void*>()(GetBlock(), other.GetBlock());
    }
};

// The typed array variable a data-parameter keeps pointing at its value's elements.
struct DataParmArrayBinding
{
    enum class Kind
    {
        None,
        Real,
        Complex,
        String
    };
    DataParmArrayBinding() = default;
    DataParmArrayBinding(std::nullptr_t) {}
    DataParmArrayBinding(double** var) : kind(var ? Kind::Real : Kind::None), real(var) {}
    DataParmArrayBinding(VXComplex** var) : kind(var ? Kind::Complex : Kind::None), complex(var) {}
    DataParmArrayBinding(std::string** var) : kind(var ? Kind::String : Kind::None), strings(var) {}

    Kind kind = Kind::None;
    double** real = nullptr;
    VXComplex** complex = nullptr;
    std::string** strings = nullptr;
};

// One registered data-parameter.
class DataParmEntry
{
public:
    // A plain data-parameter: a name only, no binding and no handler.
    explicit DataParmEntry(const std::string& name);
    // A data-parameter; the entry takes the handler over (null: no handler). Each bound
    // variable given is set to null at once.
    DataParmEntry(const std::string& name, VXData** valueVar, DataParmArrayBinding arrayVar,
                  DataParmFunctorBase* handler);
    ~DataParmEntry();
    DataParmEntry(const DataParmEntry&) = delete;
    DataParmEntry& operator=(const DataParmEntry&) = delete;

    bool HasBinding() const
    {
        return m_ppValueVar != nullptr || m_ArrayVar.kind != DataParmArrayBinding::Kind::None;
    }
    bool IsInput() const { return m_pHandler && HasBinding(); }

    std::string m_Name;
    VXData* m_pCurrent = nullptr;
    VXData* m_pPrevious = nullptr;
    // A value the entry no longer holds, kept for the next copy that arrives, so that a change
    // of the same shape allocates nothing (SetDataParmCopy).
    VXData* m_pSpare = nullptr;
    VXData** m_ppValueVar = nullptr;
    DataParmArrayBinding m_ArrayVar;
    DataParmFunctorBase* m_pHandler = nullptr;
    bool m_bDirty = false;
    // The registry's list of dirty entries, in the order they became dirty.
    DataParmEntry* m_pPrevDirty = nullptr;
    DataParmEntry* m_pNextDirty = nullptr;
    // The handler has taken the current (or the previous) value; a value in force that a
    // re-run refuses (after a new sample rate, say) stays in force instead of being lost.
    bool m_bApplied = false;
    bool m_bPreviousApplied = false;
    // SkipEqualValues: a copy equal to the value the handler has taken changes nothing.
    bool m_bSkipEqualValues = false;
    uint64_t m_nSerial = 0; // registration order; orders a handler's inputs
    // The registry's record of this entry's handler (null without a handler), found once at
    // registration so that a change finds the handler's inputs and dependencies without a
    // lookup by key.
    DataParmHandlerNode* m_pHandlerNode = nullptr;
    // The entry's "DataType", "Min" and "Max" records as last looked up, valid while the
    // registry's property generation equals m_nPropertiesSeen (0: never looked up).
    uint64_t m_nPropertiesSeen = 0;
    const VXData* m_pTypeProperty = nullptr;
    const VXData* m_pMinProperty = nullptr;
    const VXData* m_pMaxProperty = nullptr;
};

// One handler key of a registry: its inputs in registration order, and the handlers it depends
// on (upstream) and that depend on it (downstream), each kept in key order.
struct DataParmHandlerNode
{
    const HandlerKey* key = nullptr; // the registry's own key of the node
    std::vector<DataParmEntry*> inputs;
    int missing = 0; // inputs without a value
    std::vector<DataParmHandlerNode*> upstream;
    std::vector<DataParmHandlerNode*> downstream;
};

class DataParms
{
public:
    DataParms();
    ~DataParms();
    DataParms(const DataParms&) = delete;
    DataParms& operator=(const DataParms&) = delete;

    // Takes the entry over, also when it fails.
    void RegisterDataParm(const std::string& name, DataParmEntry* entry);
    // Removes a parameter that never held a value, with its properties: they describe the
    // parameter and go with it.
    void UnregisterDataParm(const std::string& name);
    bool IsRegistered(const std::string& name) const;
    // A depends on B. Takes both objects over, also when it fails; a dependency that would
    // form a cycle is refused.
    void AddDependency(DataParmFunctorBase* a, DataParmFunctorBase* b);

    // Takes the value over, also when it fails.
    void SetProperty(const std::string& parameter, const std::string& property, VXData* value);
    bool HasProperty(const std::string& parameter, const std::string& property) const;
    // The stored value itself.
    VXData* GetProperty(const std::string& parameter, const std::string& property) const;

    // Validates, stores and runs every ready handler. Takes the value over, also when it
    // fails (a refused value is freed).
    void SetDataParm(const std::string& name, VXData* value);
    // As SetDataParm with a copy of value, made in storage the entry kept from an earlier
    // value: once a value of this shape has been replaced, a change allocates nothing. The
    // caller keeps value.
    void SetDataParmCopy(const std::string& name, const VXData& value);
    // The same for an entry found with FindEntry and still registered.
    void SetDataParmCopy(DataParmEntry& entry, const VXData& value);
    // For a parameter whose handler, run again with the value it has taken, changes nothing
    // (it only stores the value, say): a copy that arrives bit for bit equal to that value,
    // while no entry of the block waits and the handler has no dependencies either way, is
    // validated and then dropped, without storing it or running any handler. Only REAL values
    // count as equal. The block declares it from its constructor.
    void SkipEqualValues(const std::string& name);
    // The current value itself (null when none has arrived); the caller does not free it.
    VXData* GetDataParm(const std::string& name) const;
    // The entry is dirty or has no value.
    bool IsPending(const std::string& name) const;

    // Points the entry's bound value variable at another variable of the block (not null),
    // which then holds the current value; the old variable is no longer written. Fails as
    // GetDataParm for an unregistered name, and for an entry without a bound value variable.
    void MoveValueBinding(const std::string& name, VXData** valueVar);

    // Lookup for the block base and tests; null when not registered.
    DataParmEntry* FindEntry(const std::string& name) const;
    // Changes whenever an entry is registered or unregistered, to a value no other registry has
    // had: an entry found with FindEntry is still registered as long as this stays the same,
    // also where a new block was made in the place of one that has gone.
    uint64_t GetEntriesGeneration() const { return m_nEntriesGeneration; }

private:
    using HandlerNode = DataParmHandlerNode;

    void ValidateData(DataParmEntry& entry, const VXData& value) const;
    bool IsTakenAlready(const DataParmEntry& entry, const VXData& value) const;
    void Store(DataParmEntry* entry, VXData* value);
    static void Recycle(DataParmEntry* entry, VXData*& value);
    const VXData* FindProperty(const std::string& parameter, const char* property) const;
    static void UpdateBindings(DataParmEntry& entry);
    void SetDirty(DataParmEntry* entry, bool flag);
    void MarkHandlerDirty(const HandlerNode& node);
    static bool IsFunctorInputMissing(const HandlerNode& node);
    static bool IsFunctorReady(const HandlerNode& node);
    bool RunReadyFunctors();
    void Evaluate(DataParmEntry* entry);
    static bool DependsOn(const HandlerNode& a, const HandlerNode& b);
    void ErasePropertiesOf(const std::string& parameter);
    HandlerNode& NodeOf(const HandlerKey& key);
    const HandlerNode* FindNode(const HandlerKey& key) const;
    void ResolveProperties(DataParmEntry& entry) const;
    static uint64_t NewEntriesGeneration();

    // The entries by their own names (an entry's name never changes once registered).
    struct ByName
    {
        using is_transparent = void;
        bool operator()(const std::unique_ptr<DataParmEntry>& a,
                        const std::unique_ptr<DataParmEntry>& b) const
        {
            return a->m_Name < b->m_Name;
        }
        bool operator()(const std::unique_ptr<DataParmEntry>& a, const std::string& b) const
        {
            return a->m_Name < b;
        }
        bool operator()(const std::string& a, const std::unique_ptr<DataParmEntry>& b) const
        {
            return a < b->m_Name;
        }
    };

    std::set<std::unique_ptr<DataParmEntry>, ByName> m_Entries;
    // The property records: the key and the value are all a record needs.
    // Keys are "<parameter>$<property>"; a lookup compares against the two parts in place,
    // without making the key.
    struct PropertyKeyView
    {
        const std::string& parameter;
        std::string_view property;
    };
    struct ByPropertyKey
    {
        using is_transparent = void;
        static int Compare(const std::string& key, const PropertyKeyView& view);
        bool operator()(const std::string& a, const std::string& b) const { return a < b; }
        bool operator()(const std::string& a, const PropertyKeyView& b) const { return Compare(a, b) < 0; }
        bool operator()(const PropertyKeyView& a, const std::string& b) const { return Compare(b, a) > 0; }
    };
    std::map<std::string, std::unique_ptr<VXData>, ByPropertyKey> m_Properties;
    // Every handler key named by an entry or a dependency; nodes are never removed, so the
    // entries and the nodes can point at them.
    std::map<HandlerKey, HandlerNode> m_Handlers;
    // Bumped by every change of a property record, so that entries know when to look their
    // records up again.
    uint64_t m_nPropertiesGeneration = 1;
    uint64_t m_nEntriesGeneration = NewEntriesGeneration();
    bool m_bBusy = false;
    // The dirty entries in the order they became dirty, linked through the entries: marking
    // one dirty or clean allocates nothing and searches nothing.
    DataParmEntry* m_pFirstDirty = nullptr;
    DataParmEntry* m_pLastDirty = nullptr;
    uint64_t m_nNextSerial = 0;
};
