# The layout checks must stop a build whose declarations differ from the host's. This script
# compiles module/host_layout_checks.cpp against copies of host_api.h, each spoiled in one of the ways a
# hand-written declaration goes wrong, and fails unless every spoiled copy is refused while the
# unspoiled copy compiles.
#   cmake -DCXX=<compiler> -DSOURCE_DIR=<project root> -DWORK_DIR=<scratch folder> -P this file
cmake_minimum_required(VERSION 3.25)

set(header ${SOURCE_DIR}/module/include/host_api.h)
file(READ ${header} original)

function(compiles text result)
  set(dir ${WORK_DIR}/spoiled)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/host_api.h "${text}")
  file(COPY ${SOURCE_DIR}/module/include/host_values.h DESTINATION ${dir})
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${dir} ${SOURCE_DIR}/module/host_layout_checks.cpp
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  # A refusal counts only when a layout check or a missing field caused it, not a slip in the
  # spoiled text.
  if(status EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  elseif(errors MATCHES "static[_ ]assert(ion)? failed|no member named")
    set(${result} FALSE PARENT_SCOPE)
  else()
    message(FATAL_ERROR "a spoiled copy failed for another reason:\n${errors}")
  endif()
endfunction()

compiles("${original}" ok)
if(NOT ok)
  message(FATAL_ERROR "the layout checks do not compile against the unspoiled declarations")
endif()

set(failures "")
# Spoils the declarations by putting `new` where `old` stands, and records a failure unless the
# layout checks refuse the result. (Arguments, not a list: the texts hold semicolons.)
function(spoil name old new)
  string(FIND "${original}" "${old}" at)
  if(at EQUAL -1)
    set(failures ${failures} "${name}: the text to spoil is no longer in host_api.h" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "${old}" "${new}" spoiled "${original}")
  compiles("${spoiled}" ok)
  if(ok)
    set(failures ${failures} "${name}: compiled" PARENT_SCOPE)
  else()
    message(STATUS "refused: ${name}")
  endif()
endfunction()

spoil("the interaction callbacks left out of PF_InData"
  "  PF_InteractCallbacks inter;\n"
  "")

spoil("the layer world held by pointer"
  "  PF_LayerDef ld;\n"
  "  PF_LayerDef* ld;\n")

spoil("PF_ParamDef without ui_width and ui_height"
  "  A_short ui_width;\n  A_short ui_height;\n"
  "")

spoil("PF_ParamDef without its unused field"
  "  A_long unused;\n  PF_ParamDefUnion u;"
  "  PF_ParamDefUnion u;")

spoil("the world's reserved fields left out"
  "  void* reserved0;\n  void* reserved1;\n  PF_WorldFlags world_flags;"
  "")

spoil("out_flags2 beside out_flags instead of last"
  "  PF_OutFlags out_flags;\n"
  "  PF_OutFlags out_flags;\n  PF_OutFlags2 out_flags2_early;\n")

spoil("num_params moved behind sequence_data"
  "  A_long num_params;\n  PF_Handle sequence_data;"
  "  PF_Handle sequence_data;\n  A_long num_params;")

spoil("a four-byte boolean"
  "typedef unsigned char PF_Boolean;"
  "typedef int32_t PF_Boolean;")

spoil("a signed path id"
  "typedef A_u_long PF_PathID;"
  "typedef A_long PF_PathID;")

spoil("A_long as long"
  "typedef int32_t A_long;"
  "typedef long A_long;")

spoil("a suite slot left out"
  "  PF_UnusedCallback PF_NewWorld;\n"
  "")

spoil("the float slider's default as a double"
  "  PF_FpShort dephault;\n  A_short precision;"
  "  PF_FpLong dephault;\n  A_short precision;")

spoil("an untyped pixel pointer"
  "typedef PF_Pixel* PF_PixelPtr;"
  "typedef void* PF_PixelPtr;")

spoil("four-byte value display flags"
  "typedef A_short PF_ValueDisplayFlags;"
  "typedef A_long PF_ValueDisplayFlags;")

spoil("signed float slider flags"
  "typedef A_u_long PF_FSliderFlags;"
  "typedef A_long PF_FSliderFlags;")

spoil("the progress record under another tag"
  "typedef struct PF_ProgressInfo* PF_ProgPtr;"
  "typedef struct _PF_ProgressInfo* PF_ProgPtr;")

spoil("a record packed to 4 bytes"
  "extern \"C\" {\n#endif\n\n/* ---- Scalar"
  "extern \"C\" {\n#endif\n#pragma pack(4)\n\n/* ---- Scalar")

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "the layout checks let a spoiled declaration through:\n  ${failures}")
endif()
