// TransmitterParms: a block's named outputs of control values and the data-parameters of
// other blocks connected to them. Transmitting hands every receiver its own copy.
//
// Threads: no lock. Registration and connection run while the graph is built;
// TransmitParm runs on the thread of the sender's handler (the audio thread during a
// drain of the command ring, the controlling thread for direct changes).
#pragma once

#include <list>
#include <map>
#include <string>

class AlgoBase;
class VXData;

class TransmitterParms
{
public:
    struct Connection
    {
        AlgoBase* receiver;
        std::string receiverParm;
    };

    void RegisterTransmitParm(const std::string& name);
    void UnregisterTransmitParm(const std::string& name);
    bool IsRegistered(const std::string& name) const;
    void ConnectTransmitParm(AlgoBase* receiver, const std::string& name, const std::string& receiverParm);
    // Never throws a text: a failure ends the transmission with one line on standard error.
    // The caller keeps the value.
    void TransmitParm(const std::string& name, const VXData& value);

    // The connections of a name in connection order, or null when it is not registered.
    const std::list<Connection>* GetConnections(const std::string& name) const;

private:
    std::map<std::string, std::list<Connection>> m_Connections;
};
