// The host-side records; see host_records.h.
#include "host_records.h"

#include <cstring>
#include <utility>

namespace smeartrace::host_side {

// Zeroes the whole record first, so every field not set below, the callbacks included, reads as
// zero or null. The ratios of 1/1 for both downsample factors and the pixel aspect ratio give full
// resolution and square pixels.
PF_InData MakeInData(PF_ProgPtr effect_ref, A_long appl_id, SPBasicSuite* basic, A_u_long time_scale) {
  PF_InData in;
  std::memset(&in, 0, sizeof in);
  in.effect_ref = effect_ref;
  in.appl_id = appl_id;
  in.pica_basicP = basic;
  in.version.major = kHostApiMajor;
  in.version.minor = kHostApiMinor;
  in.quality = PF_Quality_HI;
  in.field = PF_Field_FRAME;
  in.time_step = 1;
  in.local_time_step = 1;
  in.time_scale = time_scale;
  in.downsample_x = {1, 1};
  in.downsample_y = {1, 1};
  in.pixel_aspect_ratio = {1, 1};
  return in;
}

// The memset leaves the reserved fields and the platform reference null. The extent hint is set
// from the size, so a 640 by 480 world gets {0, 0, 640, 480}.
PF_EffectWorld MakeWorld(void* data, A_long rowbytes, A_long width, A_long height, PF_WorldFlags flags) {
  PF_EffectWorld world;
  std::memset(&world, 0, sizeof world);
  world.world_flags = flags;
  world.data = static_cast<PF_PixelPtr>(data);  // the headers type it as 8-bit pixels, whatever the depth
  world.rowbytes = rowbytes;
  world.width = width;
  world.height = height;
  world.extent_hint = {0, 0, width, height};
  world.pix_aspect_ratio = {1, 1};
  return world;
}

// The world is copied into the record itself rather than pointed to. The record therefore does not
// depend on `input` once it returns.
PF_ParamDef InputLayerParam(const PF_EffectWorld& input) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = PF_Param_LAYER;
  def.u.ld = input;
  def.u.ld.dephault = PF_LayerDefault_MYSELF;
  return def;
}

// Forces the name's last byte to zero, so a name that fills all 32 bytes still ends. Then copies
// the default into the value for the four declared types; any other type, such as a layer, is
// returned unchanged.
PF_ParamDef InstalledParam(const PF_ParamDef& declared) {
  PF_ParamDef def = declared;
  def.name[sizeof def.name - 1] = '\0';
  switch (def.param_type) {
    case PF_Param_FLOAT_SLIDER: def.u.fs_d.value = def.u.fs_d.dephault; break;
    case PF_Param_SLIDER: def.u.sd.value = def.u.sd.dephault; break;
    case PF_Param_CHECKBOX: def.u.bd.value = def.u.bd.dephault; break;
    case PF_Param_PATH: def.u.path_d.path_id = static_cast<PF_PathID>(def.u.path_d.dephault); break;
    default: break;
  }
  return def;
}

// Point must run after defs_ is filled, because pointers_ holds the addresses of defs_'s elements.
ParamList::ParamList(std::vector<PF_ParamDef> defs) : defs_(std::move(defs)) { Point(); }

// Copying defs_ gives this object its own records, so the pointers are rebuilt to address them
// rather than the records of `other`. A self-assignment changes nothing.
ParamList& ParamList::operator=(const ParamList& other) {
  if (this != &other) {
    defs_ = other.defs_;
    Point();
  }
  return *this;
}

// Builds one pointer per record in order, then a null, so data() yields size()+1 entries. The
// pointers stay valid only while defs_ is not resized, and no member of the class resizes it after
// this.
void ParamList::Point() {
  pointers_.clear();
  for (PF_ParamDef& def : defs_) pointers_.push_back(&def);
  pointers_.push_back(nullptr);
}

// The value-initialized `{}` leaves every slot not assigned below null; the same holds for each
// Make*Suite.
SPBasicSuite MakeBasicSuite(decltype(SPBasicSuite::AcquireSuite) acquire, decltype(SPBasicSuite::ReleaseSuite) release) {
  SPBasicSuite suite{};
  suite.AcquireSuite = acquire;
  suite.ReleaseSuite = release;
  return suite;
}

PF_WorldSuite2 MakeWorldSuite(decltype(PF_WorldSuite2::PF_GetPixelFormat) get_pixel_format) {
  PF_WorldSuite2 suite{};
  suite.PF_GetPixelFormat = get_pixel_format;
  return suite;
}

PF_PathQuerySuite1 MakePathQuerySuite(decltype(PF_PathQuerySuite1::PF_CheckoutPath) checkout,
                                      decltype(PF_PathQuerySuite1::PF_CheckinPath) checkin) {
  PF_PathQuerySuite1 suite{};
  suite.PF_CheckoutPath = checkout;
  suite.PF_CheckinPath = checkin;
  return suite;
}

PF_PathDataSuite1 MakePathDataSuite(decltype(PF_PathDataSuite1::PF_PathNumSegments) num_segments,
                                    decltype(PF_PathDataSuite1::PF_PathVertexInfo) vertex_info) {
  PF_PathDataSuite1 suite{};
  suite.PF_PathNumSegments = num_segments;
  suite.PF_PathVertexInfo = vertex_info;
  return suite;
}

PF_ANSICallbacksSuite1 MakeAnsiSuite(decltype(PF_ANSICallbacksSuite1::sprintf) sprintf_function) {
  PF_ANSICallbacksSuite1 suite{};
  suite.sprintf = sprintf_function;
  return suite;
}

namespace {

// `in_ptr` is the Registration whose address Register passed in. A null text argument is recorded
// as an empty string.
A_Err RecordRegistration(PF_PluginDataPtr in_ptr, const A_u_char* name, const A_u_char* match_name,
                         const A_u_char* category, const A_u_char* entry_point_name, A_long kind, A_long major,
                         A_long minor, A_long reserved) {
  auto* r = reinterpret_cast<Registration*>(in_ptr);
  const auto text = [](const A_u_char* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); };
  // The count is read before the assignment replaces the whole record. After two callbacks, calls
  // is 2 and the other fields hold the second call's values.
  const int calls = r->calls + 1;
  *r = Registration{text(name), text(match_name), text(category), text(entry_point_name), kind, major, minor, reserved,
                    calls};
  return PF_Err_NONE;
}

}  // namespace

// The callback and the basic suite are passed along with two text arguments; the entry's own
// result is returned untouched.
A_Err Register(PluginDataEntryProc entry, Registration& registration, SPBasicSuite* basic) {
  return entry(reinterpret_cast<PF_PluginDataPtr>(&registration), RecordRegistration, basic, "Smeartrace host side",
               "13.28");
}

// Numbers missing from the switch fall through to the default, so PF_Cmd_SMART_PRE_RENDER (23)
// gives "command 23".
std::string CommandName(PF_Cmd cmd) {
  switch (cmd) {
    case PF_Cmd_ABOUT: return "PF_Cmd_ABOUT";
    case PF_Cmd_GLOBAL_SETUP: return "PF_Cmd_GLOBAL_SETUP";
    case PF_Cmd_GLOBAL_SETDOWN: return "PF_Cmd_GLOBAL_SETDOWN";
    case PF_Cmd_PARAMS_SETUP: return "PF_Cmd_PARAMS_SETUP";
    case PF_Cmd_SEQUENCE_SETUP: return "PF_Cmd_SEQUENCE_SETUP";
    case PF_Cmd_SEQUENCE_SETDOWN: return "PF_Cmd_SEQUENCE_SETDOWN";
    case PF_Cmd_FRAME_SETUP: return "PF_Cmd_FRAME_SETUP";
    case PF_Cmd_RENDER: return "PF_Cmd_RENDER";
    case PF_Cmd_FRAME_SETDOWN: return "PF_Cmd_FRAME_SETDOWN";
    default: return "command " + std::to_string(cmd);
  }
}

// Sends each command with a null extra record. If render returns 512 and set-down returns 0,
// set-down is still sent and 512 is returned.
PF_Err RenderFrame(EffectMainProc effect_main, PF_InData& in_data, PF_OutData& out_data, PF_ParamDef** params,
                   PF_LayerDef* output) {
  PF_Err first = PF_Err_NONE;
  for (const PF_Cmd cmd : kFrameCommands) {
    const PF_Err err = effect_main(cmd, &in_data, &out_data, params, output, nullptr);
    // `first` stays 0 until a command fails, then keeps that error; later errors do not replace
    // it.
    if (first == PF_Err_NONE) first = err;
    // A failed set-up ends the frame here, so neither render nor set-down is sent.
    if (err != PF_Err_NONE && cmd == PF_Cmd_FRAME_SETUP) break;  // no render after a failed set-up
  }
  return first;
}

}  // namespace smeartrace::host_side
