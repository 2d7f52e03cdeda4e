/* Stand-in for the host's published headers, written from our facts file: the path suites. */
#ifndef STANDIN_AE_EFFECT_SUITES_H
#define STANDIN_AE_EFFECT_SUITES_H

#include "AE_Effect.h"

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1
typedef struct PF_PathQuerySuite1 {
  void (*PF_NumPaths)(void);
  void (*PF_PathInfo)(void);
  /* The outline may come back null even for a non-zero id (a deleted mask). */
  PF_Err (*PF_CheckoutPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time, A_long time_step,
                            A_u_long time_scale, PF_PathOutlinePtr* path);
  PF_Err (*PF_CheckinPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changed, PF_PathOutlinePtr path);
} PF_PathQuerySuite1;

#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
typedef struct PF_PathDataSuite1 {
  void (*PF_PathIsOpen)(void);
  /* N segments: vertices 0 to N; on a closed path vertex N repeats vertex 0. */
  PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long* num_segments);
  PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_vertex,
                              PF_PathVertex* vertex);
  void (*PF_PathPrepareSegLength)(void);
  void (*PF_PathGetSegLength)(void);
  void (*PF_PathEvalSegLength)(void);
  void (*PF_PathEvalSegLengthDeriv1)(void);
  void (*PF_PathCleanupSegLength)(void);
  void (*PF_PathIsInverted)(void);
  void (*PF_PathGetMaskMode)(void);
  void (*PF_PathGetName)(void);
} PF_PathDataSuite1;

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
