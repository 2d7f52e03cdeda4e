// The host's side of the records that cross into the module, built the way the host builds them,
// in one place for every host program in the tree (the renderer, the test hosts, the fuzz target
// and the playground): the input record with its callback block, image worlds with their
// reserved fields, the parameter list with the input layer's world held by value, the records a
// host keeps after parameter set-up, and the order in which a host sends its commands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host_api.h"
#include "host_values.h"

namespace smeartrace::host_side {

// The host version this side reports in PF_InData::version (the API it speaks).
inline constexpr A_short kHostApiMajor = PF_AE_PLUG_IN_VERSION;
inline constexpr A_short kHostApiMinor = PF_AE_PLUG_IN_SUBVERS;

// A PF_InData as a host fills it for any command: everything zero but the effect reference, the
// application id, the basic suite, the API version, full quality, whole frames, one frame per
// time step at `time_scale`, full resolution and square pixels. Callers add the callbacks in
// `inter` and the fields of the command at hand (time, size, downsampling).
PF_InData MakeInData(PF_ProgPtr effect_ref, A_long appl_id, SPBasicSuite* basic, A_u_long time_scale = kDefaultTimeScale);

// An image world as a host lays it out: the reserved fields and platform reference null, the
// extent hint and origin covering the whole image, square pixels, and the world flags (deep for
// 16-bit pixels, writeable for an output).
PF_EffectWorld MakeWorld(void* data, A_long rowbytes, A_long width, A_long height, PF_WorldFlags flags);

// Parameter 0 as the host hands it to render: a layer parameter whose world is `input`, held by
// value, defaulting to the effect's own layer.
PF_ParamDef InputLayerParam(const PF_EffectWorld& input);

// A declared parameter as the host keeps it for a new effect instance: the record the module
// passed to add_param, its name cut to the field, its value set to its default.
PF_ParamDef InstalledParam(const PF_ParamDef& declared);

// The parameters render receives: one record each, and the host's array of pointers to them,
// argv-style, with a null pointer after the last.
class ParamList {
 public:
  ParamList() = default;
  explicit ParamList(std::vector<PF_ParamDef> defs);
  ParamList(const ParamList& other) : ParamList(other.defs_) {}
  ParamList& operator=(const ParamList& other);

  PF_ParamDef** data() { return pointers_.data(); }
  std::size_t size() const { return defs_.size(); }
  PF_ParamDef& operator[](std::size_t index) { return defs_[index]; }
  const PF_ParamDef& operator[](std::size_t index) const { return defs_[index]; }

 private:
  void Point();
  std::vector<PF_ParamDef> defs_;
  std::vector<PF_ParamDef*> pointers_;
};

// Suite tables as a host offers them: the functions a host program implements in their slots,
// every other slot null.
SPBasicSuite MakeBasicSuite(decltype(SPBasicSuite::AcquireSuite) acquire, decltype(SPBasicSuite::ReleaseSuite) release);
PF_WorldSuite2 MakeWorldSuite(decltype(PF_WorldSuite2::PF_GetPixelFormat) get_pixel_format);
PF_PathQuerySuite1 MakePathQuerySuite(decltype(PF_PathQuerySuite1::PF_CheckoutPath) checkout,
                                      decltype(PF_PathQuerySuite1::PF_CheckinPath) checkin);
PF_PathDataSuite1 MakePathDataSuite(decltype(PF_PathDataSuite1::PF_PathNumSegments) num_segments,
                                    decltype(PF_PathDataSuite1::PF_PathVertexInfo) vertex_info);
PF_ANSICallbacksSuite1 MakeAnsiSuite(decltype(PF_ANSICallbacksSuite1::sprintf) sprintf_function);

// What the registration entry reported, in the order the values were passed.
struct Registration {
  std::string name;
  std::string match_name;
  std::string category;
  std::string entry_point;
  A_long kind = 0;
  A_long api_version_major = 0;
  A_long api_version_minor = 0;
  A_long reserved_info = 0;
  int calls = 0;  // how often the module called back
};

// Calls the registration entry as a host does, with all five arguments, and records what the
// module reports. Returns the entry's result.
A_Err Register(PluginDataEntryProc entry, Registration& registration, SPBasicSuite* basic);

// The commands a host sends, in its order: once at start-up, then for each effect instance,
// then for each frame, and their set-downs in reverse. The module must answer each with 0.
inline constexpr PF_Cmd kStartCommands[] = {PF_Cmd_GLOBAL_SETUP};  // about may come at any time
inline constexpr PF_Cmd kInstanceCommands[] = {PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETUP};
inline constexpr PF_Cmd kFrameCommands[] = {PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN};
inline constexpr PF_Cmd kEndCommands[] = {PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_GLOBAL_SETDOWN};

// The host's name of a command ("PF_Cmd_RENDER"), or its number.
std::string CommandName(PF_Cmd cmd);

// One frame as a host renders it: frame set-up, render, frame set-down, with the same records.
// Set-down is sent even after a failed render. Returns the first error, 0 when there was none.
PF_Err RenderFrame(EffectMainProc effect_main, PF_InData& in_data, PF_OutData& out_data, PF_ParamDef** params,
                   PF_LayerDef* output);

}  // namespace smeartrace::host_side
