/* Stand-in for the host's published headers, written from our facts file: the callbacks' home
 * (the interaction callbacks themselves sit with the input record in AE_Effect.h here). */
#ifndef STANDIN_AE_EFFECT_CB_H
#define STANDIN_AE_EFFECT_CB_H

#include "AE_Effect.h"

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

/* Nothing beyond AE_Effect.h is needed. */

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
