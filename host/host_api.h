/* Our declarations of the compositing host's effect interface: records, callbacks, suites (as
 * function tables), error codes, command numbers and pixel-format codes. Everything the module
 * and our own hosts (renderer, test hosts) share lives here, so it can be swapped for the host's
 * published declarations in one place. Plain C records: usable from C and C++ alike. */
#ifndef SMEARTRACE_HOST_API_H
#define SMEARTRACE_HOST_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Scalar types ---------------------------------------------------------------------- */

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint8_t PF_Boolean;
typedef A_long PF_Err;        /* 0 is success */
typedef A_long PF_Cmd;        /* command number sent to EffectMain */
typedef A_long PF_ParamType;  /* PF_Param_* */
typedef A_long PF_ParamIndex;
typedef A_long PF_PathID;     /* 0 means "no mask chosen" */
typedef A_long PF_OutFlags;
typedef A_long PF_OutFlags2;
typedef A_long PF_PixelFormat; /* PF_PixelFormat_*: four characters in memory order */
typedef A_long SPErr;         /* basic-suite result, 0 is success */

/* The host's opaque handle for one effect instance; passed back on every callback. */
typedef void* PF_ProgPtr;
/* The host's opaque handle for one checked-out mask path. */
typedef struct PF_PathOutline* PF_PathOutlinePtr;
/* The host's opaque pointer handed to PluginDataEntryFunction and passed back to its callback. */
typedef void* PF_PluginDataPtr;

/* ---- Codes ------------------------------------------------------------------------------ */

enum {
  PF_Err_NONE = 0,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512, /* anything unexpected */
  PF_Err_BAD_CALLBACK_PARAM = 516       /* a host suite is missing or could not be acquired */
};

enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_RENDER = 11,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24
};

enum {
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_CHECKBOX = 4,
  PF_Param_FLOAT_SLIDER = 10,
  PF_Param_PATH = 12
};

/* Add-parameter index meaning "append after the last one". */
enum { PF_ParamIndex_APPEND = -1 };

enum {
  PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000,     /* bit 25: renders 16-bit images */
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000 /* bit 26 */
};
enum {
  PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x08000000 /* bit 27 */
};

/* Pixel formats reported by the world suite: the four characters are the code's bytes in
 * memory order on a little-endian machine. */
enum {
  PF_PixelFormat_ARGB32 = 0x62677261,  /* "argb": 4 x uint8, alpha first */
  PF_PixelFormat_ARGB64 = 0x36316561,  /* "ae16": 4 x uint16, alpha first */
  PF_PixelFormat_ARGB128 = 0x32336561, /* "ae32": 4 x float, alpha first */
  PF_PixelFormat_INVALID = 0x66646162  /* "badf" */
};

/* Kind code passed at registration: the four characters 'eFKT'. */
enum { PF_Kind_EFFECT = 0x65464B54 };

/* Application id of the host variant that must not be sent an about message: 'PrMr'. */
enum { PF_ApplId_PRMR = 0x50724D72 };

/* ---- Records ---------------------------------------------------------------------------- */

typedef struct PF_RationalScale {
  A_long num;
  A_u_long den;
} PF_RationalScale;

typedef struct PF_LRect {
  A_long left, top, right, bottom;
} PF_LRect;

/* One image. Row y starts y * rowbytes bytes after data (rowbytes may be negative). */
typedef struct PF_EffectWorld {
  void* data;
  A_long rowbytes;
  A_long width;
  A_long height;
} PF_EffectWorld;
typedef PF_EffectWorld PF_LayerDef;

/* One vertex of a mask path: the point and the absolute positions of its two Bezier handles,
 * in layer pixels. */
typedef struct PF_PathVertex {
  double x, y;
  double tan_in_x, tan_in_y;
  double tan_out_x, tan_out_y;
} PF_PathVertex;

typedef struct PF_PathDef {
  PF_PathID path_id; /* the chosen mask, 0 for none */
  PF_PathID dflt;
} PF_PathDef;

typedef struct PF_FloatSliderDef {
  double value;
  double phase;
  char value_desc[32];
  float valid_min, valid_max;
  float slider_min, slider_max;
  float dflt;
  A_short precision;     /* decimal places shown */
  A_short display_flags;
  A_u_long fs_flags;
  float curve_tolerance;
} PF_FloatSliderDef;

typedef struct PF_SliderDef {
  A_long value;
  char value_str[32];
  char value_desc[32];
  A_long valid_min, valid_max;
  A_long slider_min, slider_max;
  A_long dflt;
} PF_SliderDef;

typedef struct PF_CheckBoxDef {
  A_long value; /* non-zero means on */
  A_long dflt;
  const char* label;
} PF_CheckBoxDef;

typedef union PF_ParamDefUnion {
  PF_LayerDef* ld; /* parameter 0: the input layer's world */
  PF_PathDef path_d;
  PF_FloatSliderDef fs_d;
  PF_SliderDef sd;
  PF_CheckBoxDef bd;
} PF_ParamDefUnion;

typedef struct PF_ParamDef {
  union {
    A_long id; /* parameter ID */
  } uu;
  A_long ui_flags;
  PF_ParamType param_type;
  char name[32];
  A_long flags;
  PF_ParamDefUnion u;
} PF_ParamDef;

typedef PF_ParamDef** PF_ParamList;

typedef struct PF_RenderRequest {
  PF_LRect rect;
} PF_RenderRequest;

typedef struct PF_PreRenderInput {
  PF_RenderRequest output_request;
} PF_PreRenderInput;

typedef struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
} PF_PreRenderOutput;

/* The extra record of PF_Cmd_SMART_PRE_RENDER. */
typedef struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
} PF_PreRenderExtra;

/* ---- Suites ----------------------------------------------------------------------------- */

/* A table slot this layer never calls; kept so the used functions sit at their positions. */
typedef void (*PF_UnusedSuiteFn)(void);

typedef struct SPBasicSuite {
  /* position 1 */ SPErr (*AcquireSuite)(const char* name, A_long version, const void** suite);
  /* position 2 */ SPErr (*ReleaseSuite)(const char* name, A_long version);
} SPBasicSuite;

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2
typedef struct PF_WorldSuite2 {
  PF_UnusedSuiteFn unused_1;
  PF_UnusedSuiteFn unused_2;
  /* position 3 */ PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);
} PF_WorldSuite2;

#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1
typedef struct PF_PathQuerySuite1 {
  PF_UnusedSuiteFn unused_1;
  PF_UnusedSuiteFn unused_2;
  /* position 3 */ PF_Err (*PF_CheckoutPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time,
                                             A_long time_step, A_u_long time_scale, PF_PathOutlinePtr* path);
  /* position 4 */ PF_Err (*PF_CheckinPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changed,
                                            PF_PathOutlinePtr path);
} PF_PathQuerySuite1;

#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
typedef struct PF_PathDataSuite1 {
  PF_UnusedSuiteFn unused_1;
  /* position 2 */ PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long* num_segments);
  /* position 3 */ PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_vertex,
                                               PF_PathVertex* vertex);
} PF_PathDataSuite1;

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
typedef struct PF_ANSICallbacksSuite1 {
  PF_UnusedSuiteFn unused_1;
  PF_UnusedSuiteFn unused_2;
  PF_UnusedSuiteFn unused_3;
  PF_UnusedSuiteFn unused_4;
  PF_UnusedSuiteFn unused_5;
  PF_UnusedSuiteFn unused_6;
  PF_UnusedSuiteFn unused_7;
  PF_UnusedSuiteFn unused_8;
  PF_UnusedSuiteFn unused_9;
  PF_UnusedSuiteFn unused_10;
  PF_UnusedSuiteFn unused_11;
  PF_UnusedSuiteFn unused_12;
  PF_UnusedSuiteFn unused_13;
  PF_UnusedSuiteFn unused_14;
  PF_UnusedSuiteFn unused_15;
  /* position 16 */ A_long (*sprintf)(char* buffer, const char* format, ...);
} PF_ANSICallbacksSuite1;

/* ---- Input and output records ---------------------------------------------------------- */

typedef PF_Err (*PF_AddParamFunc)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
typedef PF_Err (*PF_ProgressFunc)(PF_ProgPtr effect_ref, A_long current, A_long total);

/* What the host hands in with every command. */
typedef struct PF_InData {
  PF_ProgPtr effect_ref;
  A_long appl_id;            /* four characters of the host application */
  A_long current_time;       /* in units of 1/time_scale s */
  A_long time_step;
  A_u_long time_scale;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  SPBasicSuite* pica_basicP; /* may be null */
  PF_AddParamFunc add_param; /* used at PF_Cmd_PARAMS_SETUP */
  PF_ProgressFunc progress;  /* used at PF_Cmd_RENDER */
} PF_InData;

/* What the effect hands back. */
typedef struct PF_OutData {
  A_u_long my_version;
  PF_OutFlags out_flags;
  PF_OutFlags2 out_flags2;
  A_long num_params;
  char return_msg[256]; /* zero-terminated */
} PF_OutData;

/* ---- Entry points ----------------------------------------------------------------------- */

/* The registration callback: the host's opaque pointer, then name, match name, category,
 * entry point name, kind, effect API major and minor version and reserved info. */
typedef PF_Err (*PF_PluginDataCB)(PF_PluginDataPtr inPtr, const char* name, const char* match_name,
                                  const char* category, const char* entry_point_name, A_long kind,
                                  A_long api_version_major, A_long api_version_minor, A_long reserved_info);

/* Signatures of the two exported functions, for hosts that look them up by name. A host may pass
 * further arguments to the registration entry; they are not used. */
typedef PF_Err (*PF_PluginDataEntryFunc)(PF_PluginDataPtr inPtr, PF_PluginDataCB callback);
typedef PF_Err (*PF_EffectMainFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SMEARTRACE_HOST_API_H */
