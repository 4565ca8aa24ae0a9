/*
 * Exercises the sending side of parameters passed between blocks. A table maps a sending name to
 * its connections, each made of a receiver and one of its parameter names, and a transmission
 * writes the value to them in the order they were connected. A failure during a transmission ends
 * it and writes one line to stderr, while mistakes in registering or connecting are thrown as
 * texts. The later tests turn to ports and connections that have already found their target once,
 * and check that they look again when a name, table or receiver is replaced, even at the same
 * address.
 */
#include "engine/TransmitterParms.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <new>

#include "EngineTestBlocks.h"

using enginetest::Make;
using enginetest::PlainBlock;
using enginetest::Text;

namespace
{
// Shows a delivery in two ways: the handler counts arrivals, and the bound pointer leads to the
// last accepted value. The pointer stays null until a first value arrives, so a null m_pIn proves
// that nothing was delivered. The maximum of 1.0 can be lowered by a test to make one receiver
// refuse.
class ReceiverBlock : public PlainBlock
{
public:
    ReceiverBlock()
    {
        RegisterDataParmBound("In", &m_pIn, VX_HANDLER(ReceiverBlock, OnIn));
        SetParmPropertyReal("In", "Max", 1.0);
    }
    void OnIn(DataParmEntry*, VXData*) { ++runs; }
    VXData* m_pIn = nullptr;
    int runs = 0;
};

struct TransmitterParmsTest : ::testing::Test
{
    TransmitterParmsTest()
    {
        for (auto& r : rx)
            r.reset(Make<ReceiverBlock>(0, 0, 32));
        tx.RegisterTransmitParm("Out");
    }
    // Declared before the table so that they are destroyed after it: the table's connections hold
    // plain pointers to these receivers.
    std::unique_ptr<ReceiverBlock> rx[3];
    TransmitterParms tx;
};
} // namespace

TEST_F(TransmitterParmsTest, NoConnectionsMeansNothingHappens)
{
    ::testing::internal::CaptureStderr();
    tx.TransmitParm("Out", VXData(0.5));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(TransmitterParmsTest, UnregisteredNameWritesOneLineAndReturns)
{
    ::testing::internal::CaptureStderr();
    tx.TransmitParm("Nope", VXData(0.5));
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "ERROR in TransmitterParms::TransmitParm (parmName=Nope) : No transmitter-parameter of this name has "
        "been registered.\n");
}

TEST_F(TransmitterParmsTest, ARefusingReceiverEndsTheTransmission)
{
    for (auto& r : rx)
    {
        r->SetDataParmReal("In", 0.1);
        tx.ConnectTransmitParm(r.get(), "Out", "In");
    }
    // Lowering the maximum leaves the stored 0.1 alone but makes 0.5 too large. The first receiver
    // has taken 0.5 by then, the second refuses it, and the third is never reached and keeps 0.1.
    rx[1]->SetParmPropertyReal("In", "Max", 0.2);
    ::testing::internal::CaptureStderr();
    tx.TransmitParm("Out", VXData(0.5));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ERROR in TransmitterParms::TransmitParm (parmName=Out) : Data above parameter maximum.\n");
    EXPECT_EQ(rx[0]->m_pIn->GetRealValue(), 0.5);
    EXPECT_EQ(rx[1]->m_pIn->GetRealValue(), 0.1);
    EXPECT_EQ(rx[2]->m_pIn->GetRealValue(), 0.1);
}

TEST_F(TransmitterParmsTest, EachConnectionGetsItsOwnCopy)
{
    // Connecting the same pair twice is not merged into one connection, so a single transmission
    // runs the handler twice.
    tx.ConnectTransmitParm(rx[0].get(), "Out", "In");
    tx.ConnectTransmitParm(rx[0].get(), "Out", "In");
    const VXData value(0.25);
    tx.TransmitParm("Out", value);
    EXPECT_EQ(rx[0]->runs, 2);
    // The receiver holds a value of its own, not the sender's object, so a sender may pass a
    // temporary as the other tests do.
    EXPECT_NE(rx[0]->m_pIn, &value);
    EXPECT_EQ(rx[0]->m_pIn->GetRealValue(), 0.25);
}

TEST_F(TransmitterParmsTest, RegistrationTexts)
{
    EXPECT_STREQ(Text([&] { tx.RegisterTransmitParm("Out"); }),
                 "A transmitter-parameter of this name has already been registered.");
    EXPECT_STREQ(Text([&] { tx.UnregisterTransmitParm("Nope"); }),
                 "A transmitter-parameter of this name has not been registered.");
    // A single connection is enough to block unregistering. "Spare" below has none and can go,
    // after which connecting to it fails as for a name that was never registered.
    tx.ConnectTransmitParm(rx[0].get(), "Out", "In");
    EXPECT_STREQ(Text([&] { tx.UnregisterTransmitParm("Out"); }),
                 "A transmit-parameter may not be unregistered, while connections exist.");
    tx.RegisterTransmitParm("Spare");
    tx.UnregisterTransmitParm("Spare");
    EXPECT_FALSE(tx.IsRegistered("Spare"));
    EXPECT_STREQ(Text([&] { tx.ConnectTransmitParm(rx[0].get(), "Spare", "In"); }),
                 "No transmitter-parameter of this name has been registered.");
    EXPECT_STREQ(Text([&] { tx.ConnectTransmitParm(nullptr, "Out", "In"); }),
                 "A receiving block must be provided.");
}

TEST_F(TransmitterParmsTest, APortSendsAsItsNameAndFollowsTheTableWhenNamesChange)
{
    const std::string out = "Out", later = "Later", gone = "Gone";
    // A port may be made for a name that no table knows yet; the name is looked up when something
    // is sent.
    TransmitterParms::Port outPort(out), laterPort(later), gonePort(gone);
    tx.ConnectTransmitParm(rx[0].get(), "Out", "In");
    tx.TransmitParm(outPort, VXData(0.25));
    EXPECT_EQ(rx[0]->m_pIn->GetRealValue(), 0.25);

    // Used with another table (whose names have changed as often), it finds that table's list.
    TransmitterParms other;
    other.RegisterTransmitParm("Out");
    other.ConnectTransmitParm(rx[2].get(), "Out", "In");
    other.TransmitParm(outPort, VXData(0.375));
    EXPECT_EQ(rx[2]->m_pIn->GetRealValue(), 0.375);
    EXPECT_EQ(rx[0]->m_pIn->GetRealValue(), 0.25);
    tx.TransmitParm(outPort, VXData(0.25));

    // Not registered yet: reported as the name is; once registered and connected, reached.
    ::testing::internal::CaptureStderr();
    tx.TransmitParm(laterPort, VXData(0.5));
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "ERROR in TransmitterParms::TransmitParm (parmName=Later) : No transmitter-parameter of this name "
        "has been registered.\n");
    tx.RegisterTransmitParm("Later");
    tx.ConnectTransmitParm(rx[1].get(), "Later", "In");
    tx.TransmitParm(laterPort, VXData(0.5));
    EXPECT_EQ(rx[1]->m_pIn->GetRealValue(), 0.5);

    // A name the port has found and that goes away afterwards is not sent to any more.
    tx.RegisterTransmitParm("Gone");
    // "Gone" has no connections, so nothing is delivered, but the port has now found the name.
    // Unregistering it next leaves the port with a result that it must not use again.
    tx.TransmitParm(gonePort, VXData(0.75));
    tx.UnregisterTransmitParm("Gone");
    ::testing::internal::CaptureStderr();
    tx.TransmitParm(gonePort, VXData(0.75));
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "ERROR in TransmitterParms::TransmitParm (parmName=Gone) : No transmitter-parameter of this name "
        "has been registered.\n");
    // The table's names have changed three times since this port last sent through it: "Later" and
    // "Gone" came, and "Gone" went. The port must still reach the list of "Out".
    tx.TransmitParm(outPort, VXData(0.125));
    EXPECT_EQ(rx[0]->m_pIn->GetRealValue(), 0.125);
}

TEST_F(TransmitterParmsTest, AConnectionFindsItsReceiverAgainAfterTheReceiversParametersChange)
{
    double* extra = nullptr;
    rx[0]->RegisterDataParmArrayNoHandler("Extra", &extra);
    // With a maximum of 0.0 the 0.5 sent first is refused, which leaves the parameter without a
    // value.
    rx[0]->SetParmPropertyReal("Extra", "Max", 0.0);
    // This receiver is connected first, so it gets each value even when the second connection
    // fails; the 0.25 checked further down relies on that order.
    tx.ConnectTransmitParm(rx[1].get(), "Out", "In");
    tx.ConnectTransmitParm(rx[0].get(), "Out", "Extra");
    // The first send finds "Extra" and is refused there, so it stays without a value and may go.
    ::testing::internal::CaptureStderr();
    tx.TransmitParm("Out", VXData(0.5));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ERROR in TransmitterParms::TransmitParm (parmName=Out) : Data above parameter maximum.\n");
    // The connection stays in the table although its target is gone. It still knows the
    // parameter's name, which is why the next send can report 'Extra' as missing.
    rx[0]->UnregisterDataParm("Extra");
    ::testing::internal::CaptureStderr();
    tx.TransmitParm("Out", VXData(0.25));
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "ERROR in TransmitterParms::TransmitParm (parmName=Out) : No data-parameter named 'Extra' has been "
        "registered.\n");
    EXPECT_EQ(rx[1]->m_pIn->GetRealValue(), 0.25);

    // Registered anew (without a maximum now), it is reached again.
    rx[0]->RegisterDataParmArrayNoHandler("Extra", &extra);
    tx.TransmitParm("Out", VXData(0.125));
    // The connection was not made again, so it has found the new entry by name. A single real sent
    // to an array parameter arrives as its first element.
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra[0], 0.125);
}

TEST_F(TransmitterParmsTest, APortOutlivingItsTableFindsTheNamesOfANewTableInItsPlace)
{
    const std::string out = "Out";
    TransmitterParms::Port port(out);
    // Two tables in turn in the same storage, with the same history of names.
    alignas(TransmitterParms) unsigned char storage[sizeof(TransmitterParms)];
    // Both tables are built at the same address and register one name each, so neither the address
    // nor a count of name changes tells the port that the table is a new one.
    auto* first = new (storage) TransmitterParms;
    first->RegisterTransmitParm("Out");
    first->ConnectTransmitParm(rx[0].get(), "Out", "In");
    first->TransmitParm(port, VXData(0.25));
    // The table lives in a raw buffer, so its destructor is called by hand and nothing is deleted.
    first->~TransmitterParms();
    // Takes up the memory the first table's list had, as any other allocation might.
    std::map<std::string, std::list<TransmitterParms::Connection>> other;
    // This list names the third receiver. A port still following the first table's list could land
    // here, so that receiver's pointer must stay null.
    other["Out"].push_back({rx[2].get(), "In"});
    auto* second = new (storage) TransmitterParms;
    second->RegisterTransmitParm("Out");
    second->ConnectTransmitParm(rx[1].get(), "Out", "In");
    second->TransmitParm(port, VXData(0.5));
    EXPECT_EQ(rx[1]->m_pIn->GetRealValue(), 0.5);
    EXPECT_EQ(rx[0]->m_pIn->GetRealValue(), 0.25);
    EXPECT_EQ(rx[2]->m_pIn, nullptr);
    second->~TransmitterParms();
}

namespace
{
// Sends "Out" through a port; a value on "Back" is sent on, doubled, through the same port.
class EchoSender : public PlainBlock
{
public:
    EchoSender()
    {
        RegisterDataParm("Back", VX_HANDLER(EchoSender, OnBack));
        RegisterTransmitterParm(m_Name);
    }
    // An echo of 0.25 goes out as 0.5 while the outer transmission through the same port is still
    // under way.
    void OnBack(DataParmEntry*, VXData* value) { TransmitParmReal(m_Port, 2 * value->GetRealValue()); }
    // Must stay declared before the port, since members are initialised in declaration order and
    // the port is built from this string.
    const std::string m_Name = "Out";
    TransmitterParms::Port m_Port{m_Name};
};

// Sends each value it gets below 0.4 back to the sender.
class Reflector : public PlainBlock
{
public:
    Reflector()
    {
        RegisterDataParm("In", VX_HANDLER(Reflector, OnIn));
        RegisterTransmitterParm("Reflect");
    }
    void OnIn(DataParmEntry*, VXData* value)
    {
        seen.push_back(value->GetRealValue());
        // The limit ends the loop: 0.25 is reflected and comes back as 0.5, which is not below 0.4
        // and so goes no further.
        if (value->GetRealValue() < 0.4)
            TransmitParmReal("Reflect", value->GetRealValue());
    }
    std::vector<double> seen;
};
} // namespace

TEST(TransmitterPortTest, ATransmissionComingBackWhileThePortSendsKeepsTheOuterValue)
{
    std::unique_ptr<EchoSender> sender(Make<EchoSender>(0, 0, 32));
    std::unique_ptr<Reflector> first(Make<Reflector>(0, 0, 32)), second(Make<Reflector>(0, 0, 32));
    sender->ConnectParm(first.get(), "Out", "In");
    sender->ConnectParm(second.get(), "Out", "In");
    // Only the first receiver is connected back to the sender, so there is exactly one echo.
    first->ConnectParm(sender.get(), "Reflect", "Back");
    ::testing::internal::CaptureStderr();
    sender->TransmitParmReal(sender->m_Port, 0.25);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The echo reaches both receivers inside the first one's run; the second then gets the
    // outer value, not the echo's.
    EXPECT_EQ(first->seen, (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(second->seen, (std::vector<double>{0.5, 0.25}));
}

TEST_F(TransmitterParmsTest, AConnectionReachesANewReceiverMadeInThePlaceOfOneThatHasGone)
{
    alignas(ReceiverBlock) unsigned char storage[sizeof(ReceiverBlock)];
    auto* receiver = ConstructBlock<ReceiverBlock>(storage, 0, 0);
    tx.ConnectTransmitParm(receiver, "Out", "In");
    tx.TransmitParm("Out", VXData(0.5));
    receiver->~ReceiverBlock();
    // Entries made meanwhile take up the memory the old receiver's entries had.
    std::vector<std::unique_ptr<DataParmEntry>> others;
    for (int k = 0; k < 8; ++k)
        others.push_back(std::make_unique<DataParmEntry>("x"));
    // The new receiver has the old one's address and parameter names. The unchanged connection
    // must look "In" up again, as the entry it found before was destroyed with the old receiver.
    receiver = ConstructBlock<ReceiverBlock>(storage, 0, 0);
    ::testing::internal::CaptureStderr();
    tx.TransmitParm("Out", VXData(0.25));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(receiver->m_pIn, nullptr);
    EXPECT_EQ(receiver->m_pIn->GetRealValue(), 0.25);
    receiver->~ReceiverBlock();
}
