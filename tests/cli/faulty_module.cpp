// A stand-in effect module that misbehaves on purpose, for the renderer's tests of how a host
// treats a faulty module. It declares the same controls as the real one, renders nothing, and
// commits the one fault named by $SMEARTRACE_TEST_FAULT (none when unset); the fault names are
// the rows of tests/cli/module_faults_test.cpp.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "control_table.h"
#include "host_api.h"
#include "host_values.h"
#include "param_settings.h"

namespace {

// Reads the environment on every call, so each command sees the current fault; when the variable
// is unset, the empty view matches no fault name.
std::string_view Fault() {
  const char* fault = std::getenv("SMEARTRACE_TEST_FAULT");
  return fault ? fault : "";
}

// The error the module answers a failing command with: a plain, recognisable number.
constexpr PF_Err kFaultError = PF_Err_OUT_OF_MEMORY;

// Acquires the world suite and never releases it, so the suite is still held when the command
// returns; a successful acquire gives PF_Err_NONE and a refused one PF_Err_BAD_CALLBACK_PARAM.
PF_Err KeepASuite(const PF_InData* in) {
  const void* suite = nullptr;
  return in->pica_basicP->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite) == 0 ? PF_Err_NONE
                                                                                            : PF_Err_BAD_CALLBACK_PARAM;
}

// Appends one parameter per control table entry, in table order, after the input layer that
// `declared` already counts; the faults rename or retype Taper, append an extra checkbox, or
// report one parameter fewer than were added.
PF_Err DeclareParams(PF_InData* in, PF_OutData* out) {
  A_long declared = 1;  // the input layer
  for (const smeartrace::ControlInfo& info : smeartrace::ControlTable()) {
    PF_ParamDef def{};
    def.param_type = smeartrace::HostParamType(info.type);
    // Copies at most size - 1 bytes into a buffer that def{} zeroed, so the name always ends in a
    // terminator.
    std::strncpy(def.name, info.name, sizeof def.name - 1);
    if (Fault() == "renamed-param" && info.index == smeartrace::kParamTaper) std::strcpy(def.name, "Twist");
    if (Fault() == "retyped-param" && info.index == smeartrace::kParamTaper) def.param_type = PF_Param_CHECKBOX;
    // An add_param error stops the declaring and is returned unchanged.
    if (const PF_Err err = in->inter.add_param(in->effect_ref, smeartrace::kAppendParam, &def)) return err;
    ++declared;
  }
  if (Fault() == "extra-param") {
    PF_ParamDef def{};
    def.param_type = PF_Param_CHECKBOX;
    std::strcpy(def.name, "Sparkle");
    if (const PF_Err err = in->inter.add_param(in->effect_ref, smeartrace::kAppendParam, &def)) return err;
    ++declared;
  }
  // Under miscounted-params the count is one short of what was added; otherwise it equals the
  // layer plus every appended parameter.
  out->num_params = Fault() == "miscounted-params" ? declared - 1 : declared;
  return PF_Err_NONE;
}

// Checks the mask path out and, unless the fault says otherwise, back in.
PF_Err Render(PF_InData* in, PF_ParamDef* params[]) {
  // Only path-left-out goes on to the checkout: it checks the Mask path out at the render's time
  // and returns without checking it back in, although the query suite itself is released.
  if (Fault() == "render-fails") return kFaultError;
  if (Fault() == "render-keeps-suite") return KeepASuite(in);
  if (Fault() != "path-left-out") return PF_Err_NONE;
  const void* table = nullptr;
  if (in->pica_basicP->AcquireSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &table) != 0) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  const auto* query = static_cast<const PF_PathQuerySuite1*>(table);
  PF_PathOutlinePtr path = nullptr;
  const PF_Err err = query->PF_CheckoutPath(in->effect_ref, params[smeartrace::kParamMask]->u.path_d.path_id,
                                            in->current_time, 1, in->time_scale, &path);
  in->pica_basicP->ReleaseSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
  return err;
}

}  // namespace

// Registers under its own names; registration-fails returns before calling back, and
// unknown-entry-point registers an entry name that the library does not export.
extern "C" __attribute__((visibility("default"))) A_Err PluginDataEntryFunction(PF_PluginDataPtr in_ptr,
                                                                                 PF_PluginDataCB callback,
                                                                                 SPBasicSuite*, const char*,
                                                                                 const char*) {
  if (Fault() == "registration-fails") return kFaultError;
  const char* entry = Fault() == "unknown-entry-point" ? "NoSuchEntry" : "EffectMain";
  return callback(in_ptr, reinterpret_cast<const A_u_char*>("Faulty"), reinterpret_cast<const A_u_char*>("Test_Faulty"),
                  reinterpret_cast<const A_u_char*>("Test"), reinterpret_cast<const A_u_char*>(entry),
                  smeartrace::kEffectKind, PF_AE_PLUG_IN_VERSION, PF_AE_PLUG_IN_SUBVERS,
                  smeartrace::kRegistrationReservedInfo);
}

extern "C" __attribute__((visibility("default"))) PF_Err EffectMain(PF_Cmd cmd, PF_InData* in, PF_OutData* out,
                                                                    PF_ParamDef* params[], PF_LayerDef*, void*) {
  // Fetched once, so every case in the switch compares against the same value.
  const std::string_view fault = Fault();
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      if (fault == "global-setup-fails") return kFaultError;
      if (fault == "global-setup-keeps-suite") return KeepASuite(in);
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      if (fault == "params-setup-fails") return kFaultError;
      if (fault == "params-setup-keeps-suite") return KeepASuite(in);
      return DeclareParams(in, out);
    case PF_Cmd_SEQUENCE_SETUP:
      if (fault == "sequence-setup-fails") return kFaultError;
      if (fault == "sequence-setup-keeps-suite") return KeepASuite(in);
      return PF_Err_NONE;
    case PF_Cmd_FRAME_SETUP:
      return fault == "frame-setup-fails" ? kFaultError : PF_Err_NONE;
    case PF_Cmd_RENDER:
      return Render(in, params);
    case PF_Cmd_ABOUT:
      if (fault == "about-keeps-suite") return KeepASuite(in);
      return PF_Err_NONE;
    // Commands not listed succeed and do nothing.
    default:
      return PF_Err_NONE;
  }
}
