/* Stand-in for the host's published headers, written from our facts file: the fixed-width
 * integers, from <stdint.h> under gcc and from the plain types otherwise (the same sizes). */
#ifndef STANDIN_A_H
#define STANDIN_A_H


#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#include <stdint.h>
typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint8_t A_u_char;
typedef uint8_t A_Boolean;
#else
typedef int A_long;
typedef unsigned int A_u_long;
typedef short A_short;
typedef unsigned char A_u_char;
typedef unsigned char A_Boolean;
#endif
typedef char A_char;
typedef A_long A_Err;

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
