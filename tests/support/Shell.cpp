/*
 * Turns the wait status from std::system into an exit code: "exit 3" gives 3.
 */
#include "tests/support/Shell.h"

#include <cstdlib>

#include <sys/wait.h>

namespace zvb::test
{
int RunShell(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
} // namespace zvb::test
