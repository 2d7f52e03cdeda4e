/* Stand-in for the host's published headers, written from our facts file: registration. */
#ifndef STANDIN_AE_PLUGIN_DATA_H
#define STANDIN_AE_PLUGIN_DATA_H

#include "AE_Effect.h"

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

typedef struct PF_PluginData* PF_PluginDataPtr;

/* ---- Registration ------------------------------------------------------------------------------ */

/* The registration callback: the host's record, then name, match name, category, entry point
 * name, kind, effect API major and minor version and reserved info. */
typedef A_Err (*PF_PluginDataCB)(PF_PluginDataPtr inPtr, const A_u_char* name, const A_u_char* matchName,
                                 const A_u_char* category, const A_u_char* entryPointName, A_long kind,
                                 A_long apiVersionMajor, A_long apiVersionMinor, A_long reservedInfo);

#ifdef __cplusplus
}
#endif
#pragma pack(pop)

#endif
