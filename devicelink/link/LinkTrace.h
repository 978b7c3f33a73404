#pragma once

// The device link's diagnostics for a logger that misbehaves: with CORVIK_TRACE set (to anything
// but empty or 0), one line per event (open, claim, alternate setting, error, lost link, stream
// start and stop, and each second of streaming) goes to standard error; silent otherwise.
namespace devicelink {

bool TraceOn();
// One line, "corvik-link: " and the formatted text.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace devicelink
