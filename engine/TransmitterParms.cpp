#include "engine/TransmitterParms.h"

#include <cstdio>

#include "engine/AlgoBase.h"
#include "engine/VXErrorTexts.h"

void TransmitterParms::RegisterTransmitParm(const std::string& name)
{
    if (m_Connections.count(name))
        throw VXErr::kTransmitterRegistered;
    m_Connections[name];
}

void TransmitterParms::UnregisterTransmitParm(const std::string& name)
{
    auto it = m_Connections.find(name);
    if (it == m_Connections.end())
        throw VXErr::kTransmitterNotRegistered;
    if (!it->second.empty())
        throw VXErr::kTransmitterConnected;
    m_Connections.erase(it);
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
    it->second.push_back(Connection{receiver, receiverParm});
}

void TransmitterParms::TransmitParm(const std::string& name, const VXData& value)
{
    try
    {
        auto it = m_Connections.find(name);
        if (it == m_Connections.end())
            throw VXErr::kNoTransmitter;
        for (const Connection& connection : it->second)
            connection.receiver->SetDataParmCopy(connection.receiverParm, value);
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
