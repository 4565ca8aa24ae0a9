#include "engine/VXErrorTexts.h"

#include <cstdarg>
#include <cstdio>

const char* VXFormatText(const char* format, ...)
{
    // Two alternating buffers per thread: a text formatted while another is still being
    // thrown or caught does not overwrite it, and threads never share a buffer.
    thread_local char buffers[2][4096];
    thread_local int next = 0;
    char* buffer = buffers[next];
    next ^= 1;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffers[0], format, args);
    va_end(args);
    return buffer;
}
