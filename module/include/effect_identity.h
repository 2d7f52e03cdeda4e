// Who the effect is: the values the registration call, global set-up, the about message and the
// property list all report. Kept in one place because the host compares them with each other.
#pragma once

#include <cstdint>

#include "host_api.h"
#include "host_values.h"

namespace smeartrace {

inline constexpr char kEffectName[] = "Smeartrace";
inline constexpr char kMatchName[] = "Vorne_Smeartrace";
inline constexpr char kCategory[] = "Blur & Sharpen";
inline constexpr char kEntryPointName[] = "EffectMain";
inline constexpr char kDescription[] = "This is an effect that applies blur in the direction of the mask path.";

inline constexpr A_long kMajorVersion = 1;
inline constexpr A_long kMinorVersion = 0;
inline constexpr A_long kBuildNumber = 1;
// The host's version word: major from bit 19, build in the low 9 bits; minor, bug-fix and stage
// (development) are all 0 here.
inline constexpr A_u_long kEffectVersion = (A_u_long{kMajorVersion} << 19) | A_u_long{kBuildNumber};
static_assert(kEffectVersion == 0x80001);

// Effect API version the module is built against, and the reserved info word of registration.
inline constexpr A_long kApiVersionMajor = PF_AE_PLUG_IN_VERSION;
inline constexpr A_long kApiVersionMinor = PF_AE_PLUG_IN_SUBVERS;
inline constexpr A_long kReservedInfo = kRegistrationReservedInfo;
static_assert(kApiVersionMajor == 13 && kApiVersionMinor == 28);

inline constexpr PF_OutFlags kGlobalOutFlags = PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;
inline constexpr PF_OutFlags2 kGlobalOutFlags2 = PF_OutFlag2_SUPPORTS_THREADED_RENDERING;

}  // namespace smeartrace
