// Values of the host interface that the host's published headers leave unnamed, and the types
// of the module's two exported entry points. Our own
// names, the same whichever declarations host_api.h takes, so the module and every host program
// in the tree use one spelling.
#pragma once

#include "host_api.h"

namespace smeartrace {

// Time units per second where nobody says otherwise: the time scale every host program in this tree
// sends (one frame per unit, so 25 frames a second), and the one the module assumes when a host
// reports a time scale of 0, so that both turn a frame's time into the same path time.
inline constexpr A_u_long kDefaultTimeScale = 25;

// add_param's index argument that appends the parameter after the last one.
inline constexpr PF_ParamIndex kAppendParam = -1;

// The kind passed at registration: the four characters 'eFKT'.
inline constexpr A_long kEffectKind = 0x65464B54;

// The reserved-info argument of registration.
inline constexpr A_long kRegistrationReservedInfo = 8;

// Application id of the host variant that must not be sent an about message: 'PrMr'.
inline constexpr A_long kApplIdNoAboutMessage = 0x50724D72;

// The registration entry: the host's record, its registration callback, its basic suite, and
// its name and version (the last three unused by this module).
using PluginDataEntryProc = A_Err (*)(PF_PluginDataPtr inPtr, PF_PluginDataCB callback, SPBasicSuite* basic,
                                      const char* host_name, const char* host_version);

// The command entry: command, input and output records, parameters (the input layer first, the
// list ending in a null pointer), output world and a command-specific record.
using EffectMainProc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                  PF_LayerDef* output, void* extra);

}  // namespace smeartrace
