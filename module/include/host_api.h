/* Our declarations of the compositing host's effect interface: records, callback tables, suites,
 * error codes, command numbers and other constants, with the host's names, field order, types,
 * offsets and sizes. The host allocates these records and reads them at its own offsets, so
 * every field is declared, including the many the module never touches: they place the ones it
 * does. host_layout_checks.cpp checks each offset, size and type against the measured layout.
 *
 * One switch: configured with SMEARTRACE_HOST_SDK_DIR, the build defines SMEARTRACE_HOST_SDK and
 * this header includes the host's published headers instead. Everything the module's sources use
 * is therefore a name those headers declare, with the type they give it; values they leave
 * unnamed live in host_values.h.
 * Plain C records: usable from C and C++ alike. */
#ifndef SMEARTRACE_HOST_API_H
#define SMEARTRACE_HOST_API_H

#ifdef SMEARTRACE_HOST_SDK

#if defined(__linux__)
#include "host_sdk_linux_bridge.h"
#endif
#include "AE_Effect.h"
#include "AE_EffectCB.h"
#include "AE_EffectCBSuites.h"
#include "AE_EffectSuites.h"
#include "AE_PluginData.h"
#include "SPBasic.h"

#else /* our own declarations */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Scalar types ---------------------------------------------------------------------------
 * The host's integers have fixed widths on every platform (A_long is never `long`). */

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef char A_char;
typedef unsigned char A_u_char;
typedef A_long A_Err;
typedef unsigned char A_Boolean;
/* One byte: plain char on Windows, the unsigned Boolean elsewhere. */
#ifdef _WIN32
typedef char PF_Boolean;
typedef int32_t SPBoolean;
#else
typedef unsigned char PF_Boolean;
typedef unsigned char SPBoolean;
#endif
typedef A_long PF_Err;        /* 0 is success */
typedef A_long PF_Cmd;        /* command number sent to EffectMain */
typedef A_long PF_ParamType;  /* PF_Param_* */
typedef A_long PF_ParamIndex;
typedef A_long PF_ParamFlags;
typedef A_long PF_ParamUIFlags;
typedef A_long PF_ChangeFlags;
typedef A_short PF_ValueDisplayFlags; /* two bytes, as display_flags is */
typedef A_u_long PF_FSliderFlags;
typedef A_u_long PF_PathID;   /* 0 means "no mask chosen" */
typedef A_long PF_OutFlags;
typedef A_long PF_OutFlags2;
typedef A_long PF_InFlags;
typedef A_long PF_WorldFlags;
typedef A_long PF_Quality;
typedef A_long PF_Field;
typedef A_long PF_ChannelMask;
typedef A_long PF_GPU_Framework;
typedef A_short PF_RenderOutputFlags;
typedef A_long PF_PixelFormat; /* PF_PixelFormat_*: four characters in memory order */
typedef A_long PF_Fixed;       /* 16.16 fixed point */
typedef int32_t SPErr;         /* basic-suite result, 0 is success */
typedef double PF_FpLong;
typedef float PF_FpShort;
typedef void** PF_Handle;

/* The host's opaque handle for one effect instance; passed back on every callback. */
typedef struct PF_ProgressInfo* PF_ProgPtr;
/* The host's opaque handle for one checked-out mask path. */
typedef struct PF_PathOutline* PF_PathOutlinePtr;
/* The host's opaque record handed to the registration entry and passed back to its callback. */
typedef struct PF_PluginData* PF_PluginDataPtr;
/* The host's utility callbacks, which this module never calls. */
typedef struct _PF_UtilCallbacks PF_UtilCallbacks;

/* ---- Codes ----------------------------------------------------------------------------------- */

enum {
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512, /* anything unexpected */
  PF_Err_INVALID_INDEX = 513,
  PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
  PF_Err_INVALID_CALLBACK = 515,
  PF_Err_BAD_CALLBACK_PARAM = 516, /* a host suite is missing or could not be acquired */
  PF_Interrupt_CANCEL = 517,
  PF_Err_CANNOT_PARSE_KEYFRAME_TEXT = 518
};
enum { kSPNoError = 0 };

/* Command numbers; the host's order is frozen. */
enum {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_UNUSED_0 = 2,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_SEQUENCE_SETUP = 5,
  PF_Cmd_SEQUENCE_RESETUP = 6,
  PF_Cmd_SEQUENCE_FLATTEN = 7,
  PF_Cmd_SEQUENCE_SETDOWN = 8,
  PF_Cmd_DO_DIALOG = 9,
  PF_Cmd_FRAME_SETUP = 10,
  PF_Cmd_RENDER = 11,
  PF_Cmd_FRAME_SETDOWN = 12,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_UPDATE_PARAMS_UI = 14,
  PF_Cmd_EVENT = 15,
  PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16,
  PF_Cmd_COMPLETELY_GENERAL = 17,
  PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
  PF_Cmd_AUDIO_RENDER = 19,
  PF_Cmd_AUDIO_SETUP = 20,
  PF_Cmd_AUDIO_SETDOWN = 21,
  PF_Cmd_ARBITRARY_CALLBACK = 22,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24,
  PF_Cmd_RESERVED1 = 25,
  PF_Cmd_RESERVED2 = 26,
  PF_Cmd_RESERVED3 = 27,
  PF_Cmd_GET_FLATTENED_SEQUENCE_DATA = 28,
  PF_Cmd_TRANSLATE_PARAMS_TO_PREFS = 29,
  PF_Cmd_RESERVED4 = 30,
  PF_Cmd_SMART_RENDER_GPU = 31,
  PF_Cmd_GPU_DEVICE_SETUP = 32,
  PF_Cmd_GPU_DEVICE_SETDOWN = 33,
  PF_Cmd_NUM_CMDS = 34
};

enum {
  PF_Param_RESERVED = -1,
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_FIX_SLIDER = 2,
  PF_Param_ANGLE = 3,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POINT = 6,
  PF_Param_POPUP = 7,
  PF_Param_CUSTOM = 8,
  PF_Param_NO_DATA = 9,
  PF_Param_FLOAT_SLIDER = 10,
  PF_Param_ARBITRARY_DATA = 11,
  PF_Param_PATH = 12,
  PF_Param_GROUP_START = 13,
  PF_Param_GROUP_END = 14,
  PF_Param_BUTTON = 15,
  PF_Param_RESERVED2 = 16,
  PF_Param_RESERVED3 = 17,
  PF_Param_POINT_3D = 18
};

enum {
  PF_OutFlag_NONE = 0,
  PF_OutFlag_WIDE_TIME_INPUT = 0x2,
  PF_OutFlag_NON_PARAM_VARY = 0x4,
  PF_OutFlag_I_DO_DIALOG = 0x20,
  PF_OutFlag_USE_OUTPUT_EXTENT = 0x40,
  PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
  PF_OutFlag_I_EXPAND_BUFFER = 0x200,
  PF_OutFlag_PIX_INDEPENDENT = 0x400,
  PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000,     /* bit 25: renders 16-bit images */
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000 /* bit 26 */
};
enum {
  PF_OutFlag2_NONE = 0,
  PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS = 0x1,
  PF_OutFlag2_I_USE_3D_CAMERA = 0x2,
  PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x400,
  PF_OutFlag2_FLOAT_COLOR_AWARE = 0x1000,
  PF_OutFlag2_DEPENDS_ON_UNREFERENCED_MASKS = 0x80000,
  PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA = 0x800000,
  PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x08000000 /* bit 27 */
};
enum { PF_InFlag_NONE = 0, PF_InFlag_PROJECT_IS_RENDER_ONLY = 1 };

/* Pixel formats reported by the world suite: the four characters are the code's bytes in
 * memory order on a little-endian machine. */
enum {
  PF_PixelFormat_ARGB32 = 0x62677261,      /* "argb": 4 x uint8, alpha first */
  PF_PixelFormat_ARGB64 = 0x36316561,      /* "ae16": 4 x uint16, alpha first, 0 to 32768 */
  PF_PixelFormat_ARGB128 = 0x32336561,     /* "ae32": 4 x float, alpha first */
  PF_PixelFormat_GPU_BGRA128 = 0x41444340, /* "@CDA" */
  PF_PixelFormat_BGRA32 = 0x61726762,      /* "bgra" */
  PF_PixelFormat_VUYA32 = 0x61797576,      /* "vuya" */
  PF_PixelFormat_INVALID = 0x66646162      /* "badf" */
};

/* No PF_ParamFlag_NONE and no PF_Precision_* (0 to 4, the decimal places a float slider shows):
 * the host names them only in a helper header, which the module does not use. */
enum {
  PF_ParamFlag_RESERVED1 = 1,
  PF_ParamFlag_CANNOT_TIME_VARY = 2,
  PF_ParamFlag_CANNOT_INTERP = 4,
  PF_ParamFlag_COLLAPSE_TWIRLY = 32,
  PF_ParamFlag_START_COLLAPSED = 32,
  PF_ParamFlag_SUPERVISE = 64,
  PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS = 128,
  PF_ParamFlag_LAYER_PARAM_IS_TRACKMATTE = 128,
  PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED = 256,
  PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 512
};
enum {
  PF_PUI_NONE = 0,
  PF_PUI_TOPIC = 1,
  PF_PUI_CONTROL = 2,
  PF_PUI_STD_CONTROL_ONLY = 4,
  PF_PUI_NO_ECW_UI = 8,
  PF_PUI_ECW_SEPARATOR = 16,
  PF_PUI_DISABLED = 32,
  PF_PUI_DONT_ERASE_TOPIC = 64,
  PF_PUI_DONT_ERASE_CONTROL = 128,
  PF_PUI_RADIO_BUTTON = 256,
  PF_PUI_INVISIBLE = 512
};
enum {
  PF_ValueDisplayFlag_NONE = 0,
  PF_ValueDisplayFlag_PERCENT = 1,
  PF_ValueDisplayFlag_PIXEL = 2,
  PF_ValueDisplayFlag_REVERSE = 8
};
enum { PF_FSliderFlag_NONE = 0, PF_FSliderFlag_WANT_PHASE = 1 };
enum { PF_ChangeFlag_NONE = 0, PF_ChangeFlag_CHANGED_VALUE = 1 };
enum { PF_LayerDefault_MYSELF = -1, PF_LayerDefault_NONE = 0 };
enum { PF_PathID_NONE = 0 };
enum { PF_WorldFlag_DEEP = 1, PF_WorldFlag_WRITEABLE = 2 };
enum { PF_Quality_LO = 0, PF_Quality_HI = 1 };
enum { PF_Field_FRAME = 0, PF_Field_UPPER = 1, PF_Field_LOWER = 2 };
enum { PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS = 1 };
enum { PF_MAX_CHAN8 = 255, PF_HALF_CHAN8 = 128, PF_MAX_CHAN16 = 32768, PF_HALF_CHAN16 = 16384 };

/* String fields hold the length plus a terminating zero. */
enum {
  PF_MAX_EFFECT_NAME_LEN = 31,
  PF_MAX_EFFECT_PARAM_NAME_LEN = 31,
  PF_MAX_PARAM_DESCRIPTION_LEN = 31,
  PF_MAX_PARAM_VALUE_LEN = 31,
  PF_MAX_EFFECT_MSG_LEN = 255,
  PF_MAX_PATH_NAME_LEN = 31,
  PF_MAX_WORLD_WIDTH = 30000,
  PF_MAX_WORLD_HEIGHT = 30000
};

/* The API version the module is built against, passed at registration. */
enum { PF_AE_PLUG_IN_VERSION = 13, PF_AE_PLUG_IN_SUBVERS = 28 };

/* ---- Small records ----------------------------------------------------------------------------- */

typedef struct PF_RationalScale {
  A_long num;
  A_u_long den;
} PF_RationalScale;

typedef struct PF_LRect {
  A_long left, top, right, bottom;
} PF_LRect;
typedef PF_LRect PF_Rect;

typedef struct PF_Point {
  A_long h, v;
} PF_Point;

typedef struct PF_SpecVersion {
  A_short major;
  A_short minor;
} PF_SpecVersion;

/* Sound records sit inside the input and output records; the module hears no sound, so only
 * their size and alignment are declared. */
typedef struct PF_SoundWorld {
  double opaque[4];
} PF_SoundWorld;

/* ---- Images ------------------------------------------------------------------------------------ */

/* One 8-bit pixel, alpha first: what an image's data pointer is typed to point at, whatever the
 * image's depth (16-bit images are reached through the same pointer, cast). */
typedef struct PF_Pixel {
  A_u_char alpha;
  A_u_char red;
  A_u_char green;
  A_u_char blue;
} PF_Pixel;
typedef PF_Pixel* PF_PixelPtr;

/* One image. Row y starts y * rowbytes bytes after data (rowbytes may be negative). The host
 * keeps the first three fields for itself; data, rowbytes, width and height are what an effect
 * reads. */
typedef struct PF_LayerDef {
  void* reserved0;
  void* reserved1;
  PF_WorldFlags world_flags; /* PF_WorldFlag_DEEP for 16-bit pixels */
  PF_PixelPtr data;
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  void* platform_ref;
  A_long reserved_long1;
  void* reserved_long4;
  PF_RationalScale pix_aspect_ratio;
  void* reserved_long2;
  A_long origin_x;
  A_long origin_y;
  A_long reserved_long3;
  A_long dephault; /* a layer parameter's default: PF_LayerDefault_* */
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;

/* One vertex of a mask path: the point and the absolute positions of its two Bezier handles,
 * in layer pixels. */
typedef struct PF_PathVertex {
  PF_FpLong x, y;
  PF_FpLong tan_in_x, tan_in_y;
  PF_FpLong tan_out_x, tan_out_y;
} PF_PathVertex;

/* ---- Parameter definitions --------------------------------------------------------------------- */

typedef struct PF_PathDef {
  PF_PathID path_id; /* the chosen mask, 0 for none */
  A_long reserved0;
  A_long dephault;   /* 0 for none, or the 1-based index of the mask to preselect */
} PF_PathDef;

typedef struct PF_FloatSliderDef {
  PF_FpLong value;
  PF_FpLong phase;
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  PF_FpShort valid_min, valid_max;
  PF_FpShort slider_min, slider_max;
  PF_FpShort dephault;
  A_short precision; /* decimal places shown */
  PF_ValueDisplayFlags display_flags;
  PF_FSliderFlags fs_flags;
  PF_FpShort curve_tolerance;
  PF_Boolean useExponent;
  PF_FpShort exponent;
} PF_FloatSliderDef;

typedef struct PF_SliderDef {
  A_long value;
  A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
  A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
  A_long valid_min, valid_max;
  A_long slider_min, slider_max;
  A_long dephault;
} PF_SliderDef;

typedef struct PF_CheckBoxDef {
  A_long value; /* non-zero means on */
  PF_Boolean dephault;
  A_char reserved;
  A_short reserved1;
  union {
    const A_char* nameptr; /* the label beside the box */
  } u;
} PF_CheckBoxDef;

/* Parameter kinds this module declares none of: only their sizes and alignments, which set the
 * size of the union below. */
typedef struct PF_FixedSliderDef {
  A_long opaque[23];
} PF_FixedSliderDef;
typedef struct PF_AngleDef {
  A_long opaque[4];
} PF_AngleDef;
typedef struct PF_ColorDef {
  A_u_char opaque[8];
} PF_ColorDef;
typedef struct PF_PointDef {
  A_long opaque[5];
} PF_PointDef;
typedef struct PF_PopupDef {
  void* opaque[2];
} PF_PopupDef;
typedef struct PF_ArbitraryDef {
  void* opaque[4];
} PF_ArbitraryDef;
typedef struct PF_ButtonDef {
  void* opaque[2];
} PF_ButtonDef;
typedef struct PF_Point3DDef {
  PF_FpLong opaque[8];
} PF_Point3DDef;

/* The value of one parameter. A layer parameter holds its whole world here, by value. */
typedef union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FixedSliderDef fd;
  PF_AngleDef ad;
  PF_CheckBoxDef bd;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_PopupDef pd;
  PF_FloatSliderDef fs_d;
  PF_ArbitraryDef arb_d;
  PF_PathDef path_d;
  PF_ButtonDef button_d;
  PF_Point3DDef point3d_d;
} PF_ParamDefUnion;

typedef struct PF_ParamDef {
  union {
    A_long id;                   /* parameter ID, at set-up */
    PF_ChangeFlags change_flags; /* at a change of value */
  } uu;
  PF_ParamUIFlags ui_flags;
  A_short ui_width;
  A_short ui_height;
  PF_ParamType param_type;
  A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
  PF_ParamFlags flags;
  A_long unused;
  PF_ParamDefUnion u;
} PF_ParamDef;

typedef PF_ParamDef* PF_ParamDefPtr;
/* The parameters as render receives them: one pointer each, the input layer first. */
typedef PF_ParamDef** PF_ParamList;

/* ---- Smart pre-render ------------------------------------------------------------------------- */

typedef struct PF_RenderRequest {
  PF_LRect rect;
  PF_Field field;
  PF_ChannelMask channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
  A_char unused[3];
  A_long reserved[4];
} PF_RenderRequest;

typedef struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  const void* gpu_data;
  PF_GPU_Framework what_gpu;
  A_u_long device_index;
} PF_PreRenderInput;

typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

typedef struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_Boolean solid;
  PF_Boolean reserved;
  PF_RenderOutputFlags flags;
  void* pre_render_data;
  PF_DeletePreRenderDataFunc delete_pre_render_data_func;
} PF_PreRenderOutput;

/* The host's callbacks during smart pre-render; this module calls neither. */
typedef void (*PF_UnusedCallback)(void);
typedef struct PF_PreRenderCallbacks {
  PF_UnusedCallback checkout_layer;
  PF_UnusedCallback GuidMixInPtr;
} PF_PreRenderCallbacks;

/* The extra record of PF_Cmd_SMART_PRE_RENDER. */
typedef struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
} PF_PreRenderExtra;

/* ---- Suites -------------------------------------------------------------------------------------
 * Function tables reached by name and version through the basic suite. A slot this module never
 * calls is declared with an untyped pointer; its position is what matters. */

#define kSPBasicSuite "SP Basic Suite"
#define kSPBasicSuiteVersion 4
typedef struct SPBasicSuite {
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
  SPBoolean (*IsEqual)(const char* token1, const char* token2);
  SPErr (*AllocateBlock)(size_t size, void** block);
  SPErr (*FreeBlock)(void* block);
  SPErr (*ReallocateBlock)(void* block, size_t new_size, void** new_block);
  SPErr (*Undefined)(void);
} SPBasicSuite;

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2
typedef struct PF_WorldSuite2 {
  PF_UnusedCallback PF_NewWorld;
  PF_UnusedCallback PF_DisposeWorld;
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);
} PF_WorldSuite2;

#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1
typedef struct PF_PathQuerySuite1 {
  PF_UnusedCallback PF_NumPaths;
  PF_UnusedCallback PF_PathInfo;
  /* The outline may come back null even for a non-zero id (a deleted mask). */
  PF_Err (*PF_CheckoutPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time, A_long time_step,
                            A_u_long time_scale, PF_PathOutlinePtr* path);
  PF_Err (*PF_CheckinPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changed, PF_PathOutlinePtr path);
} PF_PathQuerySuite1;

#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
typedef struct PF_PathDataSuite1 {
  PF_UnusedCallback PF_PathIsOpen;
  /* N segments: vertices 0 to N; on a closed path vertex N repeats vertex 0. */
  PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long* num_segments);
  PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_vertex,
                              PF_PathVertex* vertex);
  PF_UnusedCallback PF_PathPrepareSegLength;
  PF_UnusedCallback PF_PathGetSegLength;
  PF_UnusedCallback PF_PathEvalSegLength;
  PF_UnusedCallback PF_PathEvalSegLengthDeriv1;
  PF_UnusedCallback PF_PathCleanupSegLength;
  PF_UnusedCallback PF_PathIsInverted;
  PF_UnusedCallback PF_PathGetMaskMode;
  PF_UnusedCallback PF_PathGetName;
} PF_PathDataSuite1;

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
typedef struct PF_ANSICallbacksSuite1 {
  PF_UnusedCallback atan;
  PF_UnusedCallback atan2;
  PF_UnusedCallback ceil;
  PF_UnusedCallback cos;
  PF_UnusedCallback exp;
  PF_UnusedCallback fabs;
  PF_UnusedCallback floor;
  PF_UnusedCallback fmod;
  PF_UnusedCallback hypot;
  PF_UnusedCallback log;
  PF_UnusedCallback log10;
  PF_UnusedCallback pow;
  PF_UnusedCallback sin;
  PF_UnusedCallback sqrt;
  PF_UnusedCallback tan;
  int (*sprintf)(A_char* buffer, const A_char* format, ...);
  PF_UnusedCallback strcpy;
  PF_UnusedCallback asin;
  PF_UnusedCallback acos;
} PF_ANSICallbacksSuite1;

/* ---- Input and output records ------------------------------------------------------------------ */

/* The callbacks at the head of PF_InData; the host has frozen this block. */
typedef struct PF_InteractCallbacks {
  PF_UnusedCallback checkout_param;
  PF_UnusedCallback checkin_param;
  /* Declares one parameter at PF_Cmd_PARAMS_SETUP; index -1 appends. */
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
  PF_UnusedCallback abort;
  PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
  PF_UnusedCallback register_ui;
  PF_UnusedCallback checkout_layer_audio;
  PF_UnusedCallback checkin_layer_audio;
  PF_UnusedCallback get_audio_data;
  void* reserved_str[3];
  void* reserved[10];
} PF_InteractCallbacks;

/* What the host hands in with every command. */
typedef struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  PF_Quality quality;
  PF_SpecVersion version;
  A_long serial_num;
  A_long appl_id; /* four characters of the host application */
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  A_long current_time; /* in units of 1/time_scale s */
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  A_u_long time_scale;
  PF_Field field;
  PF_Fixed shutter_angle;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  PF_InFlags in_flags;
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  A_long start_sampL;
  A_long dur_sampL;
  A_long total_sampL;
  PF_SoundWorld src_snd;
  SPBasicSuite* pica_basicP; /* may be null */
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  PF_Fixed shutter_phase;
} PF_InData;

/* What the effect hands back. */
typedef struct PF_OutData {
  A_u_long my_version;
  A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
  PF_Handle global_data;
  A_long num_params;
  PF_Handle sequence_data;
  A_long flat_sdata_size;
  PF_Handle frame_data;
  A_long width;
  A_long height;
  PF_Point origin;
  PF_OutFlags out_flags;
  A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1]; /* zero-terminated */
  A_long start_sampL;
  A_long dur_sampL;
  PF_SoundWorld dest_snd;
  PF_OutFlags2 out_flags2;
} PF_OutData;

/* ---- Registration ------------------------------------------------------------------------------ */

/* The registration callback: the host's record, then name, match name, category, entry point
 * name, kind, effect API major and minor version and reserved info. */
typedef A_Err (*PF_PluginDataCB)(PF_PluginDataPtr inPtr, const A_u_char* name, const A_u_char* matchName,
                                 const A_u_char* category, const A_u_char* entryPointName, A_long kind,
                                 A_long apiVersionMajor, A_long apiVersionMinor, A_long reservedInfo);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SMEARTRACE_HOST_SDK */

#endif /* SMEARTRACE_HOST_API_H */
