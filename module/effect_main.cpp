// The module's two exports: registration and the command dispatcher with its guard.
#include "command_guard.h"
#include "effect_commands.h"
#include "effect_identity.h"
#include "float_environment.h"
#include "host_values.h"
#include "module_export.h"
#include "params_setup.h"
#include "render_front_end.h"

using namespace smeartrace;

namespace {

const A_u_char* HostText(const char* text) { return reinterpret_cast<const A_u_char*>(text); }

}  // namespace

extern "C" SMEARTRACE_EXPORT A_Err PluginDataEntryFunction(PF_PluginDataPtr inPtr, PF_PluginDataCB callback,
                                                           SPBasicSuite* /*basic*/, const char* /*host_name*/,
                                                           const char* /*host_version*/) {
  if (!callback) return PF_Err_BAD_CALLBACK_PARAM;
  return callback(inPtr, HostText(kEffectName), HostText(kMatchName), HostText(kCategory), HostText(kEntryPointName),
                  kEffectKind, kApiVersionMajor, kApiVersionMinor, kReservedInfo);
}

extern "C" SMEARTRACE_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                               PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  // The host's float state (flush-to-zero, say) must not change a bit of ours, and ours goes when
  // the command returns.
  const PinnedFloatEnvironment pinned;
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return RunGuarded([&] { return About(Required(in_data), Required(out_data)); });
    case PF_Cmd_GLOBAL_SETUP:
      return RunGuarded([&] { return GlobalSetup(Required(out_data)); });
    case PF_Cmd_PARAMS_SETUP:
      return RunGuarded([&] { return ParamsSetup(Required(in_data), Required(out_data)); });
    case PF_Cmd_RENDER:
      return RunGuarded([&] { return RenderCommand(Required(in_data), &Required(params), Required(output)); });
    case PF_Cmd_SMART_PRE_RENDER:
      return RunGuarded([&] { return SmartPreRender(Required(static_cast<PF_PreRenderExtra*>(extra))); });
    default:
      return PF_Err_NONE;  // every other command needs nothing from this effect
  }
}
