// Runs a command through /bin/sh, as the tests of our command-line tools do.
#pragma once

#include <string>

namespace zvb::test
{
// The command's exit status, or -1 when it did not exit normally (a signal).
int RunShell(const std::string& command);
} // namespace zvb::test
