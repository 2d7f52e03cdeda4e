/* Stand-in for the host's published headers, written from our facts file: the basic suite's
 * result and boolean (four bytes on Windows, one elsewhere). */
#ifndef STANDIN_SP_TYPES_H
#define STANDIN_SP_TYPES_H

#include "SPConfig.h"

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

#include <stdint.h>
typedef int32_t SPErr;
#ifdef WIN_ENV
typedef int32_t SPBoolean;
#else
typedef unsigned char SPBoolean;
#endif
enum { kSPNoError = 0 };

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
