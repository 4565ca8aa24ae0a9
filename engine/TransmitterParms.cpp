/*
 * Keeps, for each registered output name, a list of receiving parameters and copies a sent value
 * to them in connection order. Both TransmitParm forms end in Send: the Port form caches the list,
 * Send caches each receiver's entry, and generation numbers tell when either cache is stale. A
 * name must be registered before it is connected, and a connected name cannot be unregistered.
 */
#include "engine/TransmitterParms.h"

#include <atomic>
#include <cstdio>

#include "engine/AlgoBase.h"
#include "engine/VXErrorTexts.h"

uint64_t TransmitterParms::NewGeneration()
{
    // Counting starts at 1, so the 0 in a fresh port matches no table; relaxed order is enough
    // because only uniqueness matters.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void TransmitterParms::RegisterTransmitParm(const std::string& name)
{
    if (m_Connections.count(name))
        throw VXErr::kTransmitterRegistered;
    m_Connections[name];
    m_nGeneration = NewGeneration();
}

void TransmitterParms::UnregisterTransmitParm(const std::string& name)
{
    auto it = m_Connections.find(name);
    if (it == m_Connections.end())
        throw VXErr::kTransmitterNotRegistered;
    if (!it->second.empty())
        throw VXErr::kTransmitterConnected;
    m_Connections.erase(it);
    m_nGeneration = NewGeneration();
}

bool TransmitterParms::IsRegistered(const std::string& name) const
{
    return m_Connections.count(name) != 0;
}

void TransmitterParms::ConnectTransmitParm(AlgoBase* receiver, const std::string& name,
                                           const std::string& receiverParm)
{
    if (!receiver)
        throw VXErr::kNoReceiver;
    auto it = m_Connections.find(name);
    if (it == m_Connections.end())
        throw VXErr::kNoTransmitter;
    // No new generation is needed: the list keeps its address in the map node, so ports already
    // resolved see the addition.
    it->second.push_back(Connection{receiver, receiverParm});
}

void TransmitterParms::TransmitParm(const std::string& name, const VXData& value)
{
    auto it = m_Connections.find(name);
    Send(name, it == m_Connections.end() ? nullptr : &it->second, value);
}

void TransmitterParms::TransmitParm(Port& port, const VXData& value)
{
    if (port.m_pTable != this || port.m_nGeneration != m_nGeneration)
    {
        auto it = m_Connections.find(*port.m_pName);
        port.m_pTable = this;
        port.m_pConnections = it == m_Connections.end() ? nullptr : &it->second;
        port.m_nGeneration = m_nGeneration;
    }
    Send(*port.m_pName, port.m_pConnections, value);
}

void TransmitterParms::Send(const std::string& name, std::list<Connection>* connections, const VXData& value)
{
    try
    {
        if (!connections)
            throw VXErr::kNoTransmitter;
        for (Connection& connection : *connections)
        {
            DataParms& parms = connection.receiver->GetDataParms();
            if (connection.generation != parms.GetEntriesGeneration())
            {
                connection.entry = parms.FindEntry(connection.receiverParm);
                // A parameter that is not found leaves generation 0, so the next send looks it up
                // again.
                connection.generation = connection.entry ? parms.GetEntriesGeneration() : 0;
            }
            // A missing entry ends the loop: receivers earlier in the list keep the new value,
            // later ones do not get it.
            if (!connection.entry)
                throw VXFormatText(VXErr::kNoDataParmFmt, connection.receiverParm.c_str());
            parms.SetDataParmCopy(*connection.entry, value);
        }
    }
    catch (const char* text)
    {
        std::fprintf(stderr, VXErr::kTransmitErrorFmt, name.c_str(), text);
    }
}

const std::list<TransmitterParms::Connection>* TransmitterParms::GetConnections(const std::string& name) const
{
    auto it = m_Connections.find(name);
    return it == m_Connections.end() ? nullptr : &it->second;
}
