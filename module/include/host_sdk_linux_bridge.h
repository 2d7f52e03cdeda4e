/* What the host's published headers lack to build on Linux. They know Windows and macOS only:
 * their platform switch looks for __LINUX__ (gcc defines __linux__) and stops otherwise, and
 * their non-Windows branch names the macOS types Fixed, Boolean and Handle. Given those with the
 * macOS sizes, the records come out as on macOS, which is the Linux layout the module uses
 * (host_layout_checks.cpp holds them to it). Included by host_api.h before the headers. */
#ifndef SMEARTRACE_HOST_SDK_LINUX_BRIDGE_H
#define SMEARTRACE_HOST_SDK_LINUX_BRIDGE_H

#include <stdint.h>

#ifndef __LINUX__
#define __LINUX__ 1
#endif

typedef int32_t Fixed;        /* 16.16 fixed point, 4 bytes */
typedef unsigned char Boolean; /* 1 byte */
typedef char** Handle;        /* a pointer to a pointer, 8 bytes */

#endif /* SMEARTRACE_HOST_SDK_LINUX_BRIDGE_H */
