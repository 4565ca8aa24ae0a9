/*
 * Builds the locale in the object's own folder, points LOCPATH there and only then calls
 * setlocale, which looks in that folder. A printed number decides whether the object is active;
 * either failure leaves m_active false and a reason in m_why.
 */
#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zvb::test
{

CommaLocale::CommaLocale()
{
    const std::string command = "localedef -i de_DE -f UTF-8 '" + m_folder.Sub("de_DE.UTF-8") + "' >/dev/null 2>&1";
    // localedef exits 1 on warnings alone; the locale is usable whenever setlocale takes it.
    const int status = std::system(command.c_str());
    ::setenv("LOCPATH", m_folder.Path().c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    {
        m_why = "localedef -i de_DE -f UTF-8 failed (status " + std::to_string(status) +
                "); the locale sources come with the package \"locales\"";
        return;
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    m_active = std::strcmp(probe, "2,5") == 0;
    if (!m_active)
        m_why = std::string("de_DE.UTF-8 prints 2.5 as ") + probe;
}

CommaLocale::~CommaLocale()
{
    // Runs before m_folder is destroyed, so the locale is dropped while its files still exist.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
}

} // namespace zvb::test
