// Forced into every object of the WebAssembly build. Debian's emscripten ships libc++ 13, which
// predates std::bit_cast (C++20); the engine uses it in constant checks. Clang's builtin gives
// the same result, so the shim fills the gap only where the library lacks it.
#pragma once

#ifdef __cplusplus
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
