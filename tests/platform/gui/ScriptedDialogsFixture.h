#pragma once
// A test whose dialog questions are answered by a ScriptedDialogs set installed for the
// test's duration. At the end every queued interaction must have been asked for and no
// question may have come unexpected.

#include "platform/gui/ScriptedDialogs.h"

#include <gtest/gtest.h>

class ScriptedDialogsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const std::string& failure : m_dialogs.Failures())
        {
            ADD_FAILURE() << "dialog script: " << failure;
        }
        EXPECT_EQ(m_dialogs.Pending(), 0u) << "queued interactions were never asked for";
    }

    platform::gui::ScriptedDialogs m_dialogs;
    platform::gui::ScopedDialogServices m_scope{m_dialogs};
};
