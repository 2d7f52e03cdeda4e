// Global set-up, smart pre-render and about: the handlers that need no engine.
#include "effect_commands.h"

#include "command_guard.h"
#include "effect_identity.h"
#include "host_values.h"
#include "suite_handler.h"

namespace smeartrace {

// Writes three constants into out_data and reads nothing, so it succeeds for any host.
PF_Err GlobalSetup(PF_OutData& out_data) {
  out_data.my_version = kEffectVersion;
  out_data.out_flags = kGlobalOutFlags;
  out_data.out_flags2 = kGlobalOutFlags2;
  return PF_Err_NONE;
}

// Required turns a null input or output into HostError PF_Err_BAD_CALLBACK_PARAM, which
// EffectMain's RunGuarded returns as that code; the request is read before the output pointer is
// checked.
PF_Err SmartPreRender(PF_PreRenderExtra& extra) {
  const PF_LRect requested = Required(extra.input).output_request.rect;
  PF_PreRenderOutput& result = Required(extra.output);
  result.result_rect = requested;
  result.max_result_rect = requested;
  return PF_Err_NONE;
}

PF_Err About(const PF_InData& in_data, PF_OutData& out_data) {
  // Returns before acquiring any suite, so under that host no ANSI suite is needed.
  if (in_data.appl_id == kApplIdNoAboutMessage) return PF_Err_NONE;

  SuiteHandler suites(in_data.pica_basicP);
  const auto& ansi = suites.Get<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1);
  // An ANSI suite without sprintf is reported as PF_Err_BAD_CALLBACK_PARAM.
  if (!ansi.sprintf) ThrowBadCallback();
  // "Smeartrace, v1.0", a carriage return, then the description: 87 characters.
  ansi.sprintf(out_data.return_msg, "%s, v%d.%d\r%s", kEffectName, static_cast<int>(kMajorVersion),
               static_cast<int>(kMinorVersion), kDescription);
  return PF_Err_NONE;
}

}  // namespace smeartrace
