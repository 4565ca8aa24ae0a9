// Switches the process to a locale whose decimal separator is a comma, for the life of the
// object: de_DE.UTF-8, built with localedef into a temporary folder (LOCPATH points there),
// so it is there on any machine with the locale sources (Debian's package "locales"), not
// only where the locale happens to be installed. On leaving, the "C" locale is restored.
//
// Tests hold it with ASSERT_TRUE(locale.Active()) << locale.Why(): a machine that cannot
// build it fails the test rather than skipping it.
#pragma once

#include <string>

#include "tests/support/TempFolder.h"

namespace zvb::test
{

class CommaLocale
{
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // True when printf now writes 2.5 as "2,5".
    bool Active() const { return m_active; }
    // What went wrong when not active.
    const std::string& Why() const { return m_why; }

private:
    TempFolder m_folder;
    bool m_active = false;
    std::string m_why;
};

} // namespace zvb::test
