// The debug line per render (written in two pieces, the name and then the depth with the line's
// end) that goes to the operating system's debug output.
#pragma once

namespace smeartrace {

// Writes `text` as it stands to the debug output; never fails and never throws.
//
// On Windows this is OutputDebugStringA. Other systems have no such channel, and the module
// must neither write to the standard streams of the process that loads it nor read settings of
// its own (environment, files), so there the line goes to a function named OutputDebugStringA
// that the loading process itself exports, if it exports one: a host or test that wants the
// lines defines `extern "C" void OutputDebugStringA(const char*)` in its executable (linked
// with exported symbols, e.g. -rdynamic). Without one the lines go nowhere.
void WriteDebugOutput(const char* text) noexcept;

}  // namespace smeartrace
