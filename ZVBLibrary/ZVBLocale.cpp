#include "ZVBLibrary/ZVBLocale.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace ZVBLibrary
{
namespace
{

// The thread's locale switched to "C" for the life of the object. uselocale acts on
// the calling thread only, so other threads of the host are not disturbed.
class CLocaleScope
{
public:
    CLocaleScope()
    {
        static const locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (s_cLocale != static_cast<locale_t>(nullptr))
            m_previous = uselocale(s_cLocale);
    }
    ~CLocaleScope()
    {
        if (m_previous != static_cast<locale_t>(nullptr))
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

} // namespace

int FormatCLocaleV(char* buffer, size_t size, const char* format, va_list args)
{
    CLocaleScope scope;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return std::vsnprintf(buffer, size, format, args);
#pragma GCC diagnostic pop
}

int FormatCLocale(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatCLocaleV(buffer, size, format, args);
    va_end(args);
    return n;
}

int ScanFloatCLocale(const char* text, const char* scanFormat, float* value)
{
    CLocaleScope scope;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return std::sscanf(text, scanFormat, value);
#pragma GCC diagnostic pop
}

} // namespace ZVBLibrary
