// Functions the program that loaded the module may offer by name: on Windows exports of the
// program's own executable, elsewhere any symbol the process exports.
#pragma once

namespace smeartrace {

// The address of `name` in the loading program, or null when it offers none.
void* FindInLoadingProgram(const char* name) noexcept;

}  // namespace smeartrace
