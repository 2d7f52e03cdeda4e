/* Stand-in for the host's published helper header, written from our facts file: the names that
 * live only here (our sources must not need them; host_values.h has our own). */
#ifndef STANDIN_PARAM_UTILS_H
#define STANDIN_PARAM_UTILS_H

#include "AE_Effect.h"

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

enum { PF_ParamFlag_NONE = 0 };
enum {
  PF_Precision_INTEGER = 0,
  PF_Precision_TENTHS = 1,
  PF_Precision_HUNDREDTHS = 2,
  PF_Precision_THOUSANDTHS = 3,
  PF_Precision_TEN_THOUSANDTHS = 4
};
#define AEFX_AUDIO_DEFAULT_CURVE_TOLERANCE 0.05f

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
