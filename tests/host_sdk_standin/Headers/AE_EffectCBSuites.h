/* Stand-in for the host's published headers, written from our facts file: the world and ANSI suites. */
#ifndef STANDIN_AE_EFFECT_CB_SUITES_H
#define STANDIN_AE_EFFECT_CB_SUITES_H

#include "AE_Effect.h"

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

/* This name and version 2 are the pair RecordingHost's table lookup answers. */
#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2
/* Only PF_GetPixelFormat has a real signature; the two void slots before it fix its offset in the
   table. */
typedef struct PF_WorldSuite2 {
  void (*PF_NewWorld)(void);
  void (*PF_DisposeWorld)(void);
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);
} PF_WorldSuite2;

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
typedef struct PF_ANSICallbacksSuite1 {
  void (*atan)(void);
  void (*atan2)(void);
  void (*ceil)(void);
  void (*cos)(void);
  void (*exp)(void);
  void (*fabs)(void);
  void (*floor)(void);
  void (*fmod)(void);
  void (*hypot)(void);
  void (*log)(void);
  void (*log10)(void);
  void (*pow)(void);
  void (*sin)(void);
  void (*sqrt)(void);
  void (*tan)(void);
  /* The fifteen void slots before sprintf fix its offset; the recording host fills only this
     entry. */
  int (*sprintf)(A_char* buffer, const A_char* format, ...);
  void (*strcpy)(void);
  void (*asin)(void);
  void (*acos)(void);
} PF_ANSICallbacksSuite1;

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
