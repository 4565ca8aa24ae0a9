// DataParmFunctor<T>: a handler object that calls a member function of a block when one of
// its data-parameters changes.
//
// A handler's identity is its block and its key, the name of the member function, given
// with the VX_HANDLER macro:
//
//     RegisterDataParmArray<VXDelay_1in_1out>("DelayTime", &m_pDelayTime,
//                                             VX_HANDLER(VXDelay_1in_1out, SetDelayTime));
//     AddHandlerDependency(VX_HANDLER(VXDelay_1in_1out, SetDelayTime), SampleRateHandler());
//
// Every handler object that names SampleRateChanged (the block base's, or a block's own
// override) carries the reserved key kSampleRateHandlerKey and is the same handler.
#pragma once

#include <type_traits>
#include <utility>

#include "engine/DataParms.h"

template <class T> struct DataParmHandler
{
    using Function = void (T::*)(DataParmEntry* entry, VXData* value);
    DataParmHandler(Function f, HandlerKey k) : function(f), key(std::move(k)) {}
    Function function;
    HandlerKey key;
};

// A handler of class Class calling Class::Function, keyed by the function's name.
#define VX_HANDLER(Class, Function) (::DataParmHandler<Class>(&Class::Function, #Function))

template <class T> class DataParmFunctor : public DataParmFunctorBase
{
public:
    using Function = typename DataParmHandler<T>::Function;

    DataParmFunctor(T* block, Function function, HandlerKey key)
        : m_pBlock(block), m_Function(function), m_Key(std::move(key))
    {
    }
    DataParmFunctor(T* block, const DataParmHandler<T>& handler)
        : DataParmFunctor(block, handler.function, handler.key)
    {
    }

    void operator()(DataParmEntry* entry, VXData* value) override { (m_pBlock->*m_Function)(entry, value); }

    const HandlerKey& GetKey() const override { return m_Key; }
    // The block as its whole object, so that handlers made through any of its classes compare
    // alike.
    const void* GetBlock() const override { return BlockIdentity(m_pBlock); }

private:
    static const void* BlockIdentity(T* block)
    {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(block);
        else
            return block;
    }

    T* m_pBlock;
    Function m_Function;
    HandlerKey m_Key;
};
