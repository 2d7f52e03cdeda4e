// The module's two exported entry points. SMEARTRACE_EXPORT is the only place that decides how a
// symbol leaves the module: everything else is built hidden.
#pragma once

#include "host_api.h"

#if defined(_WIN32)
#define SMEARTRACE_EXPORT __declspec(dllexport)
#else
#define SMEARTRACE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Registration: calls `callback` once with the effect's identity and returns its result. The
// host also passes its basic suite, name and version; the module needs none of them.
SMEARTRACE_EXPORT A_Err PluginDataEntryFunction(PF_PluginDataPtr inPtr, PF_PluginDataCB callback, SPBasicSuite* basic,
                                                const char* host_name, const char* host_version);

// Every command the host sends. Never lets an exception out.
SMEARTRACE_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);

}  // extern "C"
