// TransmitterParms: a block's named outputs of control values and the data-parameters of
// other blocks connected to them. Transmitting hands every receiver its own copy.
//
// Threads: no lock. Registration and connection run while the graph is built;
// TransmitParm runs on the thread of the sender's handler (the audio thread during a
// drain of the command ring, the controlling thread for direct changes).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

class AlgoBase;
class DataParmEntry;
class VXData;

class TransmitterParms
{
public:
    struct Connection
    {
        AlgoBase* receiver;
        std::string receiverParm;
        // The receiver's data-parameter as last found, good while the receiver's registry
        // reports the same generation (0: not found yet): a send looks no name up.
        DataParmEntry* entry = nullptr;
        uint64_t generation = 0;
    };

    // A transmitter-parameter name held by a sender that sends under it again and again: the
    // name is looked up once, and again only after the table's names changed (or when the
    // port is used with another table). The name it is made with must outlive it.
    class Port
    {
    public:
        explicit Port(const std::string& name) : m_pName(&name) {}
        const std::string& GetName() const { return *m_pName; }

    private:
        friend class TransmitterParms;
        const std::string* m_pName;
        const TransmitterParms* m_pTable = nullptr;
        std::list<Connection>* m_pConnections = nullptr;
        uint64_t m_nGeneration = 0;
    };

    void RegisterTransmitParm(const std::string& name);
    void UnregisterTransmitParm(const std::string& name);
    bool IsRegistered(const std::string& name) const;
    void ConnectTransmitParm(AlgoBase* receiver, const std::string& name, const std::string& receiverParm);
    // Never throws a text: a failure ends the transmission with one line on standard error.
    // The caller keeps the value.
    void TransmitParm(const std::string& name, const VXData& value);
    // The same under the port's name.
    void TransmitParm(Port& port, const VXData& value);

    // The connections of a name in connection order, or null when it is not registered.
    const std::list<Connection>* GetConnections(const std::string& name) const;

private:
    void Send(const std::string& name, std::list<Connection>* connections, const VXData& value);

    // A generation no other table has had: a port resolved on a table that has since gone
    // cannot take a new table made at the same address for the old one.
    static uint64_t NewGeneration();

    std::map<std::string, std::list<Connection>> m_Connections;
    // Renewed whenever a name is registered or unregistered.
    uint64_t m_nGeneration = NewGeneration();
};
