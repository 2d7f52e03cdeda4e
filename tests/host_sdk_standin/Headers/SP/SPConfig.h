/* Stand-in for the host's published headers, written from our facts file (no text of theirs):
 * the platform switch. It knows Windows (from _WINDOWS, _MSC_VER or WINDOWS, none of which
 * mingw defines by itself), macOS, and a __LINUX__ that no compiler defines; anything else stops. */
#ifndef STANDIN_SP_CONFIG_H
#define STANDIN_SP_CONFIG_H

#if defined(_WINDOWS) || defined(_MSC_VER) || defined(WINDOWS)
#define WIN_ENV 1
#elif defined(__APPLE__)
#define MAC_ENV 1
#elif defined(__LINUX__)
#define UNIX_ENV 1
#else
#error "SPConfig.h: unknown platform"
#endif

#endif
