#include "devicelink/link/LinkTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace devicelink {

bool TraceOn()
{
    // Read each time (it is cheap), so that a test may turn it on for one case.
    const char* v = std::getenv("CORVIK_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
}

void Trace(const char* format, ...)
{
    if (!TraceOn())
        return;
    char line[512];
    const int head = std::snprintf(line, sizeof line, "corvik-link: ");
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line + head, sizeof line - size_t(head) - 1, format, args);
    va_end(args);
    const size_t end = std::min(sizeof line - 2, size_t(head) + size_t(n < 0 ? 0 : n));
    line[end] = '\n';
    line[end + 1] = '\0';
    // One write per line, so that lines of different threads do not interleave.
    std::fputs(line, stderr);
}

}  // namespace devicelink
