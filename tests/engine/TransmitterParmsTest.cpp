#include "engine/TransmitterParms.h"

#include <gtest/gtest.h>

#include <memory>

#include "EngineTestBlocks.h"

using enginetest::Make;
using enginetest::PlainBlock;
using enginetest::Text;

namespace
{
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
    tx.ConnectTransmitParm(rx[0].get(), "Out", "In");
    tx.ConnectTransmitParm(rx[0].get(), "Out", "In");
    const VXData value(0.25);
    tx.TransmitParm("Out", value);
    EXPECT_EQ(rx[0]->runs, 2);
    EXPECT_NE(rx[0]->m_pIn, &value);
    EXPECT_EQ(rx[0]->m_pIn->GetRealValue(), 0.25);
}

TEST_F(TransmitterParmsTest, RegistrationTexts)
{
    EXPECT_STREQ(Text([&] { tx.RegisterTransmitParm("Out"); }),
                 "A transmitter-parameter of this name has already been registered.");
    EXPECT_STREQ(Text([&] { tx.UnregisterTransmitParm("Nope"); }),
                 "A transmitter-parameter of this name has not been registered.");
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
