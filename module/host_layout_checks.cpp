// The host's binary layout, checked at compile time against the sizes and offsets measured from
// the host's published headers (Win64; 64-bit macOS and Linux give the same). The numbers below
// are copied from that table of facts, not derived from our declarations. A source of the
// module's own library, so a field declared at the wrong place, with the wrong type or in the
// wrong order stops every build of the module, the Windows one and one against the published
// headers included. Nested fields use the compilers' offsetof extension (gcc, clang).
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host_api.h"
#include "host_values.h"

namespace {

// Byte offset of slot `position` (from 1) of a function table.
constexpr std::size_t Slot(int position) { return 8 * static_cast<std::size_t>(position - 1); }

// Compile-time text equality. It walks both strings while they agree and `a` has not ended, then
// compares the two current characters, so it is true only when both end together. SameText("PF",
// "PF ANSI") stops with the terminator against a space and is false. == on two const char* would
// compare addresses, not text.
constexpr bool SameText(const char* a, const char* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

}  // namespace

// Size of one field, nested ones included (inter.abort), taken through a null Record pointer
// inside sizeof. That operand is unevaluated, so nothing is dereferenced. Paired with offsetof, it
// pins both where a field starts and how far it reaches.
#define SizeOf(Record, field) sizeof(static_cast<Record*>(nullptr)->field)

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif

// Scalar types: fixed widths everywhere; the path id is unsigned; the host's boolean is one byte.
static_assert(sizeof(A_long) == 4 && std::is_signed_v<A_long>);
// A_long and A_u_long differ only in signedness at 4 bytes, so a 4-byte field of either type lands
// on the same offsets in every record below.
static_assert(sizeof(A_u_long) == 4 && std::is_unsigned_v<A_u_long>);
// The 2- and 1-byte widths the short and character fields below rely on.
static_assert(sizeof(A_short) == 2 && sizeof(A_char) == 1);
// Both of the host's own boolean types are one byte, unlike SPBoolean on Windows just below.
static_assert(sizeof(PF_Boolean) == 1 && sizeof(A_Boolean) == 1);
#ifdef _WIN32
// SPBoolean is 4 bytes on Windows and 1 elsewhere, so its declaration has to branch on the
// platform the same way, and so does every suite function that takes or returns one.
static_assert(sizeof(SPBoolean) == 4);
#else
static_assert(sizeof(SPBoolean) == 1);
#endif
// PF_ProgPtr is asserted below to be a plain struct pointer, so its 8 bytes make this line fail on
// a 32-bit build; PF_Fixed stays 4 bytes on every platform.
static_assert(sizeof(PF_Fixed) == 4 && sizeof(PF_Handle) == 8 && sizeof(PF_ProgPtr) == 8);

// Types as the published headers spell them where another type of the same size would do: code
// that compiles against our declarations must compile against theirs.
static_assert(std::is_same_v<PF_PixelPtr, PF_Pixel*> && sizeof(PF_Pixel) == 4);
// Same type, not just same size: pointers and overloads written against either set of headers then
// behave alike.
static_assert(std::is_same_v<PF_ValueDisplayFlags, A_short>);
// Checked through decltype, so a field declared as plain A_short also passes, since the typedef
// above is A_short; an unrelated 2-byte type fails.
static_assert(std::is_same_v<decltype(PF_FloatSliderDef::display_flags), PF_ValueDisplayFlags>);
// Likewise, the float slider flags must be exactly A_u_long, and fs_flags must be declared with
// that type.
static_assert(std::is_same_v<PF_FSliderFlags, A_u_long>);
static_assert(std::is_same_v<decltype(PF_FloatSliderDef::fs_flags), PF_FSliderFlags>);
// Ties PF_ProgPtr to a pointer to the named struct, not void*; this makes the 8-byte check above a
// pointer-width check.
static_assert(std::is_same_v<PF_ProgPtr, struct PF_ProgressInfo*>);
static_assert(sizeof(PF_PathID) == 4 && std::is_unsigned_v<PF_PathID>);
// Enumeration-like host types are 4 bytes each, so every command, error, parameter type and flag
// set crosses the interface as a 32-bit value.
static_assert(sizeof(PF_PixelFormat) == 4 && sizeof(PF_Cmd) == 4 && sizeof(PF_Err) == 4);
static_assert(sizeof(PF_ParamType) == 4 && sizeof(PF_OutFlags) == 4 && sizeof(PF_OutFlags2) == 4);
static_assert(sizeof(SPErr) == 4);

// Values with no name in the host's headers.
static_assert(smeartrace::kEffectKind == 1699105620);  // 'eFKT'
// kAppendParam is -1, an index no control uses, since ParamIndex starts at 0.
static_assert(smeartrace::kRegistrationReservedInfo == 8);
static_assert(smeartrace::kAppendParam == -1);

// PF_InData
static_assert(sizeof(PF_InData) == 408);
// The interaction callbacks open PF_InData and fill 176 bytes, the size asserted for
// PF_InteractCallbacks itself, so utils begins right after them at 176.
static_assert(offsetof(PF_InData, inter) == 0 && SizeOf(PF_InData, inter) == 176);
// Nine 8-byte callback pointers back to back, at offsets 0 to 64.
static_assert(offsetof(PF_InData, inter.checkout_param) == 0 && SizeOf(PF_InData, inter.checkout_param) == 8);
static_assert(offsetof(PF_InData, inter.checkin_param) == 8 && SizeOf(PF_InData, inter.checkin_param) == 8);
static_assert(offsetof(PF_InData, inter.add_param) == 16 && SizeOf(PF_InData, inter.add_param) == 8);
static_assert(offsetof(PF_InData, inter.abort) == 24 && SizeOf(PF_InData, inter.abort) == 8);
static_assert(offsetof(PF_InData, inter.progress) == 32 && SizeOf(PF_InData, inter.progress) == 8);
static_assert(offsetof(PF_InData, inter.register_ui) == 40 && SizeOf(PF_InData, inter.register_ui) == 8);
static_assert(offsetof(PF_InData, inter.checkout_layer_audio) == 48 && SizeOf(PF_InData, inter.checkout_layer_audio) == 8);
static_assert(offsetof(PF_InData, inter.checkin_layer_audio) == 56 && SizeOf(PF_InData, inter.checkin_layer_audio) == 8);
static_assert(offsetof(PF_InData, inter.get_audio_data) == 64 && SizeOf(PF_InData, inter.get_audio_data) == 8);
// After the nine slots (72 bytes) come 24 bytes of reserved_str and 80 of reserved: 72 + 24 + 80 =
// 176.
static_assert(offsetof(PF_InData, inter.reserved_str) == 72 && SizeOf(PF_InData, inter.reserved_str) == 24);
static_assert(offsetof(PF_InData, inter.reserved) == 96 && SizeOf(PF_InData, inter.reserved) == 80);
static_assert(offsetof(PF_InData, utils) == 176 && SizeOf(PF_InData, utils) == 8);
static_assert(offsetof(PF_InData, effect_ref) == 184 && SizeOf(PF_InData, effect_ref) == 8);
// quality, version and each field up to shutter_angle are 4 bytes, running without gaps from 192
// to 252.
static_assert(offsetof(PF_InData, quality) == 192 && SizeOf(PF_InData, quality) == 4);
static_assert(offsetof(PF_InData, version) == 196 && SizeOf(PF_InData, version) == 4);
// PF_SpecVersion's two 2-byte halves, major at 196 and minor at 198, the same layout the
// standalone PF_SpecVersion checks pin.
static_assert(offsetof(PF_InData, version.major) == 196 && SizeOf(PF_InData, version.major) == 2);
static_assert(offsetof(PF_InData, version.minor) == 198 && SizeOf(PF_InData, version.minor) == 2);
static_assert(offsetof(PF_InData, serial_num) == 200 && SizeOf(PF_InData, serial_num) == 4);
// appl_id at 204 is what About compares with kApplIdNoAboutMessage before it touches any suite.
static_assert(offsetof(PF_InData, appl_id) == 204 && SizeOf(PF_InData, appl_id) == 4);
static_assert(offsetof(PF_InData, num_params) == 208 && SizeOf(PF_InData, num_params) == 4);
static_assert(offsetof(PF_InData, reserved) == 212 && SizeOf(PF_InData, reserved) == 4);
static_assert(offsetof(PF_InData, what_cpu) == 216 && SizeOf(PF_InData, what_cpu) == 4);
static_assert(offsetof(PF_InData, what_fpu) == 220 && SizeOf(PF_InData, what_fpu) == 4);
static_assert(offsetof(PF_InData, current_time) == 224 && SizeOf(PF_InData, current_time) == 4);
static_assert(offsetof(PF_InData, time_step) == 228 && SizeOf(PF_InData, time_step) == 4);
static_assert(offsetof(PF_InData, total_time) == 232 && SizeOf(PF_InData, total_time) == 4);
static_assert(offsetof(PF_InData, local_time_step) == 236 && SizeOf(PF_InData, local_time_step) == 4);
static_assert(offsetof(PF_InData, time_scale) == 240 && SizeOf(PF_InData, time_scale) == 4);
static_assert(offsetof(PF_InData, field) == 244 && SizeOf(PF_InData, field) == 4);
static_assert(offsetof(PF_InData, shutter_angle) == 248 && SizeOf(PF_InData, shutter_angle) == 4);
// width and height, then extent_hint at 260: a PF_LRect's four 4-byte sides, ending at 276.
static_assert(offsetof(PF_InData, width) == 252 && SizeOf(PF_InData, width) == 4);
static_assert(offsetof(PF_InData, height) == 256 && SizeOf(PF_InData, height) == 4);
static_assert(offsetof(PF_InData, extent_hint) == 260 && SizeOf(PF_InData, extent_hint) == 16);
static_assert(offsetof(PF_InData, output_origin_x) == 276 && SizeOf(PF_InData, output_origin_x) == 4);
static_assert(offsetof(PF_InData, output_origin_y) == 280 && SizeOf(PF_InData, output_origin_y) == 4);
// downsample_x is the PF_RationalScale that MakeBlurSettings takes for its horizontal factor; num
// at 284 and den at 288 must keep this order, or the two trade places.
static_assert(offsetof(PF_InData, downsample_x) == 284 && SizeOf(PF_InData, downsample_x) == 8);
static_assert(offsetof(PF_InData, downsample_x.num) == 284 && SizeOf(PF_InData, downsample_x.num) == 4);
static_assert(offsetof(PF_InData, downsample_x.den) == 288 && SizeOf(PF_InData, downsample_x.den) == 4);
static_assert(offsetof(PF_InData, downsample_y) == 292 && SizeOf(PF_InData, downsample_y) == 8);
static_assert(offsetof(PF_InData, downsample_y.num) == 292 && SizeOf(PF_InData, downsample_y.num) == 4);
static_assert(offsetof(PF_InData, downsample_y.den) == 296 && SizeOf(PF_InData, downsample_y.den) == 4);
// pixel_aspect_ratio at 300 is 8 bytes, the size of a PF_RationalScale, and in_flags follows at
// 308.
static_assert(offsetof(PF_InData, pixel_aspect_ratio) == 300 && SizeOf(PF_InData, pixel_aspect_ratio) == 8);
static_assert(offsetof(PF_InData, in_flags) == 308 && SizeOf(PF_InData, in_flags) == 4);
// global_data, sequence_data and frame_data are three 8-byte fields from 312 to 336.
static_assert(offsetof(PF_InData, global_data) == 312 && SizeOf(PF_InData, global_data) == 8);
static_assert(offsetof(PF_InData, sequence_data) == 320 && SizeOf(PF_InData, sequence_data) == 8);
static_assert(offsetof(PF_InData, frame_data) == 328 && SizeOf(PF_InData, frame_data) == 8);
static_assert(offsetof(PF_InData, start_sampL) == 336 && SizeOf(PF_InData, start_sampL) == 4);
static_assert(offsetof(PF_InData, dur_sampL) == 340 && SizeOf(PF_InData, dur_sampL) == 4);
static_assert(offsetof(PF_InData, total_sampL) == 344 && SizeOf(PF_InData, total_sampL) == 4);
// total_sampL ends at 348 and src_snd starts at 352, so four bytes between them hold no asserted
// field. A declaration without that gap shifts src_snd and everything after it.
static_assert(offsetof(PF_InData, src_snd) == 352 && SizeOf(PF_InData, src_snd) == 32);
// pica_basicP at 384 is the pointer About hands to SuiteHandler to acquire the ANSI suite.
static_assert(offsetof(PF_InData, pica_basicP) == 384 && SizeOf(PF_InData, pica_basicP) == 8);
static_assert(offsetof(PF_InData, pre_effect_source_origin_x) == 392 && SizeOf(PF_InData, pre_effect_source_origin_x) == 4);
static_assert(offsetof(PF_InData, pre_effect_source_origin_y) == 396 && SizeOf(PF_InData, pre_effect_source_origin_y) == 4);
// shutter_phase ends at 404 while the record is 408 bytes, so the last four bytes belong to no
// asserted field.
static_assert(offsetof(PF_InData, shutter_phase) == 400 && SizeOf(PF_InData, shutter_phase) == 4);

// PF_InteractCallbacks
static_assert(sizeof(PF_InteractCallbacks) == 176);
static_assert(offsetof(PF_InteractCallbacks, reserved_str) == 72 && SizeOf(PF_InteractCallbacks, reserved_str) == 24);
static_assert(offsetof(PF_InteractCallbacks, reserved) == 96 && SizeOf(PF_InteractCallbacks, reserved) == 80);
// Slot(n) is 8 × (n − 1): checkout_param at Slot(1) = 0 and get_audio_data at Slot(9) = 64,
// matching the inter.* offsets above.
static_assert(offsetof(PF_InteractCallbacks, checkout_param) == Slot(1));
static_assert(offsetof(PF_InteractCallbacks, checkin_param) == Slot(2));
static_assert(offsetof(PF_InteractCallbacks, add_param) == Slot(3));
static_assert(offsetof(PF_InteractCallbacks, abort) == Slot(4));
static_assert(offsetof(PF_InteractCallbacks, progress) == Slot(5));
static_assert(offsetof(PF_InteractCallbacks, register_ui) == Slot(6));
static_assert(offsetof(PF_InteractCallbacks, checkout_layer_audio) == Slot(7));
static_assert(offsetof(PF_InteractCallbacks, checkin_layer_audio) == Slot(8));
static_assert(offsetof(PF_InteractCallbacks, get_audio_data) == Slot(9));

// PF_OutData
static_assert(sizeof(PF_OutData) == 408);
// my_version, out_flags and out_flags2 are written by GlobalSetup and return_msg by About; these
// four are the PF_OutData offsets the handlers here write.
static_assert(offsetof(PF_OutData, my_version) == 0 && SizeOf(PF_OutData, my_version) == 4);
// name fills 4 to 36 and global_data starts at 40, leaving a four-byte gap before it.
static_assert(offsetof(PF_OutData, name) == 4 && SizeOf(PF_OutData, name) == 32);
static_assert(offsetof(PF_OutData, global_data) == 40 && SizeOf(PF_OutData, global_data) == 8);
// num_params ends at 52 and sequence_data starts at 56, and flat_sdata_size ends at 68 before
// frame_data at 72: both are four-byte gaps before an 8-byte field.
static_assert(offsetof(PF_OutData, num_params) == 48 && SizeOf(PF_OutData, num_params) == 4);
static_assert(offsetof(PF_OutData, sequence_data) == 56 && SizeOf(PF_OutData, sequence_data) == 8);
static_assert(offsetof(PF_OutData, flat_sdata_size) == 64 && SizeOf(PF_OutData, flat_sdata_size) == 4);
static_assert(offsetof(PF_OutData, frame_data) == 72 && SizeOf(PF_OutData, frame_data) == 8);
static_assert(offsetof(PF_OutData, width) == 80 && SizeOf(PF_OutData, width) == 4);
static_assert(offsetof(PF_OutData, height) == 84 && SizeOf(PF_OutData, height) == 4);
// origin is 8 bytes at 88, then out_flags at 96.
static_assert(offsetof(PF_OutData, origin) == 88 && SizeOf(PF_OutData, origin) == 8);
static_assert(offsetof(PF_OutData, out_flags) == 96 && SizeOf(PF_OutData, out_flags) == 4);
// return_msg is 256 bytes, the buffer About's sprintf writes into.
static_assert(offsetof(PF_OutData, return_msg) == 100 && SizeOf(PF_OutData, return_msg) == 256);
static_assert(offsetof(PF_OutData, start_sampL) == 356 && SizeOf(PF_OutData, start_sampL) == 4);
static_assert(offsetof(PF_OutData, dur_sampL) == 360 && SizeOf(PF_OutData, dur_sampL) == 4);
// dest_snd runs from 368 to 400 after dur_sampL ends at 364, and out_flags2 closes the record at
// 400, four bytes short of its 408.
static_assert(offsetof(PF_OutData, dest_snd) == 368 && SizeOf(PF_OutData, dest_snd) == 32);
static_assert(offsetof(PF_OutData, out_flags2) == 400 && SizeOf(PF_OutData, out_flags2) == 4);

// PF_ParamDef
static_assert(sizeof(PF_ParamDef) == 176);
// uu is a 4-byte union: id and change_flags both start at 0 and share its bytes, so writing one
// overwrites the other.
static_assert(offsetof(PF_ParamDef, uu) == 0 && SizeOf(PF_ParamDef, uu) == 4);
static_assert(offsetof(PF_ParamDef, uu.id) == 0 && SizeOf(PF_ParamDef, uu.id) == 4);
static_assert(offsetof(PF_ParamDef, uu.change_flags) == 0 && SizeOf(PF_ParamDef, uu.change_flags) == 4);
// ui_width and ui_height are 2 bytes each, which puts param_type at 12 rather than 16.
static_assert(offsetof(PF_ParamDef, ui_flags) == 4 && SizeOf(PF_ParamDef, ui_flags) == 4);
static_assert(offsetof(PF_ParamDef, ui_width) == 8 && SizeOf(PF_ParamDef, ui_width) == 2);
static_assert(offsetof(PF_ParamDef, ui_height) == 10 && SizeOf(PF_ParamDef, ui_height) == 2);
static_assert(offsetof(PF_ParamDef, param_type) == 12 && SizeOf(PF_ParamDef, param_type) == 4);
// name is 32 bytes; the control table's longest name, Dynamic Sampling, has 16 characters and fits
// with its terminator.
static_assert(offsetof(PF_ParamDef, name) == 16 && SizeOf(PF_ParamDef, name) == 32);
static_assert(offsetof(PF_ParamDef, flags) == 48 && SizeOf(PF_ParamDef, flags) == 4);
// The 4 unused bytes at 52 keep u at 56, where every member of the union starts.
static_assert(offsetof(PF_ParamDef, unused) == 52 && SizeOf(PF_ParamDef, unused) == 4);
// u is the 120-byte PF_ParamDefUnion, so the record is 56 + 120 = 176.
static_assert(offsetof(PF_ParamDef, u) == 56 && SizeOf(PF_ParamDef, u) == 120);
static_assert(offsetof(PF_ParamDef, u.ld) == 56 && SizeOf(PF_ParamDef, u.ld) == 120);
// The layer's data, rowbytes, width and height at 80, 88, 92 and 96 are PF_LayerDef's offsets 24,
// 32, 36 and 40 plus the union's start at 56.
static_assert(offsetof(PF_ParamDef, u.ld.data) == 80 && SizeOf(PF_ParamDef, u.ld.data) == 8);
static_assert(offsetof(PF_ParamDef, u.ld.rowbytes) == 88 && SizeOf(PF_ParamDef, u.ld.rowbytes) == 4);
static_assert(offsetof(PF_ParamDef, u.ld.width) == 92 && SizeOf(PF_ParamDef, u.ld.width) == 4);
static_assert(offsetof(PF_ParamDef, u.ld.height) == 96 && SizeOf(PF_ParamDef, u.ld.height) == 4);
// sd, bd, fs_d and path_d all begin at 56, so which value is read depends on the member chosen.
// The value widths differ: 4 bytes for sd, bd and path_d, and 8 for fs_d.
static_assert(offsetof(PF_ParamDef, u.sd) == 56 && SizeOf(PF_ParamDef, u.sd) == 88);
static_assert(offsetof(PF_ParamDef, u.sd.value) == 56 && SizeOf(PF_ParamDef, u.sd.value) == 4);
static_assert(offsetof(PF_ParamDef, u.bd) == 56 && SizeOf(PF_ParamDef, u.bd) == 16);
static_assert(offsetof(PF_ParamDef, u.bd.value) == 56 && SizeOf(PF_ParamDef, u.bd.value) == 4);
static_assert(offsetof(PF_ParamDef, u.fs_d) == 56 && SizeOf(PF_ParamDef, u.fs_d) == 88);
static_assert(offsetof(PF_ParamDef, u.fs_d.value) == 56 && SizeOf(PF_ParamDef, u.fs_d.value) == 8);
static_assert(offsetof(PF_ParamDef, u.path_d) == 56 && SizeOf(PF_ParamDef, u.path_d) == 12);
static_assert(offsetof(PF_ParamDef, u.path_d.path_id) == 56 && SizeOf(PF_ParamDef, u.path_d.path_id) == 4);

// PF_ParamDefUnion
static_assert(sizeof(PF_ParamDefUnion) == 120);
// ld is the union's largest member at 120 bytes and so sets its size; the rest, from fd at 92 down
// to cd at 8, fit inside it.
static_assert(offsetof(PF_ParamDefUnion, ld) == 0 && SizeOf(PF_ParamDefUnion, ld) == 120);
static_assert(offsetof(PF_ParamDefUnion, sd) == 0 && SizeOf(PF_ParamDefUnion, sd) == 88);
static_assert(offsetof(PF_ParamDefUnion, fd) == 0 && SizeOf(PF_ParamDefUnion, fd) == 92);
static_assert(offsetof(PF_ParamDefUnion, ad) == 0 && SizeOf(PF_ParamDefUnion, ad) == 16);
static_assert(offsetof(PF_ParamDefUnion, bd) == 0 && SizeOf(PF_ParamDefUnion, bd) == 16);
static_assert(offsetof(PF_ParamDefUnion, cd) == 0 && SizeOf(PF_ParamDefUnion, cd) == 8);
static_assert(offsetof(PF_ParamDefUnion, td) == 0 && SizeOf(PF_ParamDefUnion, td) == 20);
static_assert(offsetof(PF_ParamDefUnion, pd) == 0 && SizeOf(PF_ParamDefUnion, pd) == 16);
static_assert(offsetof(PF_ParamDefUnion, fs_d) == 0 && SizeOf(PF_ParamDefUnion, fs_d) == 88);
static_assert(offsetof(PF_ParamDefUnion, arb_d) == 0 && SizeOf(PF_ParamDefUnion, arb_d) == 32);
static_assert(offsetof(PF_ParamDefUnion, path_d) == 0 && SizeOf(PF_ParamDefUnion, path_d) == 12);
static_assert(offsetof(PF_ParamDefUnion, button_d) == 0 && SizeOf(PF_ParamDefUnion, button_d) == 16);
static_assert(offsetof(PF_ParamDefUnion, point3d_d) == 0 && SizeOf(PF_ParamDefUnion, point3d_d) == 64);

// PF_LayerDef = PF_EffectWorld
static_assert(sizeof(PF_LayerDef) == 120);
// Both names must give the same 120 bytes; the offsets below are checked through PF_LayerDef only.
static_assert(sizeof(PF_EffectWorld) == 120);
// Two reserved 8-byte fields and the 4-byte world_flags come first; data starts at 24, leaving the
// four bytes after world_flags unclaimed.
static_assert(offsetof(PF_LayerDef, reserved0) == 0 && SizeOf(PF_LayerDef, reserved0) == 8);
static_assert(offsetof(PF_LayerDef, reserved1) == 8 && SizeOf(PF_LayerDef, reserved1) == 8);
static_assert(offsetof(PF_LayerDef, world_flags) == 16 && SizeOf(PF_LayerDef, world_flags) == 4);
static_assert(offsetof(PF_LayerDef, data) == 24 && SizeOf(PF_LayerDef, data) == 8);
static_assert(offsetof(PF_LayerDef, rowbytes) == 32 && SizeOf(PF_LayerDef, rowbytes) == 4);
static_assert(offsetof(PF_LayerDef, width) == 36 && SizeOf(PF_LayerDef, width) == 4);
static_assert(offsetof(PF_LayerDef, height) == 40 && SizeOf(PF_LayerDef, height) == 4);
// extent_hint is a 16-byte PF_LRect from 44 to 60; platform_ref starts at 64, after another four
// unclaimed bytes.
static_assert(offsetof(PF_LayerDef, extent_hint) == 44 && SizeOf(PF_LayerDef, extent_hint) == 16);
static_assert(offsetof(PF_LayerDef, platform_ref) == 64 && SizeOf(PF_LayerDef, platform_ref) == 8);
// reserved_long1 ends at 76 and reserved_long4 starts at 80, a further 4-byte gap before an 8-byte
// field.
static_assert(offsetof(PF_LayerDef, reserved_long1) == 72 && SizeOf(PF_LayerDef, reserved_long1) == 4);
static_assert(offsetof(PF_LayerDef, reserved_long4) == 80 && SizeOf(PF_LayerDef, reserved_long4) == 8);
// pix_aspect_ratio is 8 bytes, the size of PF_RationalScale.
static_assert(offsetof(PF_LayerDef, pix_aspect_ratio) == 88 && SizeOf(PF_LayerDef, pix_aspect_ratio) == 8);
static_assert(offsetof(PF_LayerDef, reserved_long2) == 96 && SizeOf(PF_LayerDef, reserved_long2) == 8);
// origin_x and origin_y at 104 and 108; then reserved_long3 and dephault fill the last eight
// bytes, exactly to 120.
static_assert(offsetof(PF_LayerDef, origin_x) == 104 && SizeOf(PF_LayerDef, origin_x) == 4);
static_assert(offsetof(PF_LayerDef, origin_y) == 108 && SizeOf(PF_LayerDef, origin_y) == 4);
static_assert(offsetof(PF_LayerDef, reserved_long3) == 112 && SizeOf(PF_LayerDef, reserved_long3) == 4);
static_assert(offsetof(PF_LayerDef, dephault) == 116 && SizeOf(PF_LayerDef, dephault) == 4);

// PF_PathDef
static_assert(sizeof(PF_PathDef) == 12);
// Three 4-byte fields with no gaps, 12 bytes, the same size as u.path_d inside PF_ParamDef.
static_assert(offsetof(PF_PathDef, path_id) == 0 && SizeOf(PF_PathDef, path_id) == 4);
static_assert(offsetof(PF_PathDef, reserved0) == 4 && SizeOf(PF_PathDef, reserved0) == 4);
static_assert(offsetof(PF_PathDef, dephault) == 8 && SizeOf(PF_PathDef, dephault) == 4);

// PF_FloatSliderDef
static_assert(sizeof(PF_FloatSliderDef) == 88);
// value and phase are 8 bytes each, then the 32-byte value_desc, so valid_min begins at 48.
static_assert(offsetof(PF_FloatSliderDef, value) == 0 && SizeOf(PF_FloatSliderDef, value) == 8);
static_assert(offsetof(PF_FloatSliderDef, phase) == 8 && SizeOf(PF_FloatSliderDef, phase) == 8);
static_assert(offsetof(PF_FloatSliderDef, value_desc) == 16 && SizeOf(PF_FloatSliderDef, value_desc) == 32);
// The four range fields and dephault are 4 bytes each, from 48 through 64. ControlInfo stores the
// matching five as float.
static_assert(offsetof(PF_FloatSliderDef, valid_min) == 48 && SizeOf(PF_FloatSliderDef, valid_min) == 4);
static_assert(offsetof(PF_FloatSliderDef, valid_max) == 52 && SizeOf(PF_FloatSliderDef, valid_max) == 4);
static_assert(offsetof(PF_FloatSliderDef, slider_min) == 56 && SizeOf(PF_FloatSliderDef, slider_min) == 4);
static_assert(offsetof(PF_FloatSliderDef, slider_max) == 60 && SizeOf(PF_FloatSliderDef, slider_max) == 4);
static_assert(offsetof(PF_FloatSliderDef, dephault) == 64 && SizeOf(PF_FloatSliderDef, dephault) == 4);
// precision at 68 and display_flags at 70 are 2 bytes each, the width of A_short, which
// ControlInfo uses for precision.
static_assert(offsetof(PF_FloatSliderDef, precision) == 68 && SizeOf(PF_FloatSliderDef, precision) == 2);
static_assert(offsetof(PF_FloatSliderDef, display_flags) == 70 && SizeOf(PF_FloatSliderDef, display_flags) == 2);
static_assert(offsetof(PF_FloatSliderDef, fs_flags) == 72 && SizeOf(PF_FloatSliderDef, fs_flags) == 4);
static_assert(offsetof(PF_FloatSliderDef, curve_tolerance) == 76 && SizeOf(PF_FloatSliderDef, curve_tolerance) == 4);
// useExponent is one byte at 80 and exponent starts at 84, so three bytes between them belong to
// no asserted field.
static_assert(offsetof(PF_FloatSliderDef, useExponent) == 80 && SizeOf(PF_FloatSliderDef, useExponent) == 1);
static_assert(offsetof(PF_FloatSliderDef, exponent) == 84 && SizeOf(PF_FloatSliderDef, exponent) == 4);

// PF_SliderDef
static_assert(sizeof(PF_SliderDef) == 88);
// The integer slider's value is 4 bytes at 0, half the float slider's, followed by two 32-byte
// texts, value_str and value_desc.
static_assert(offsetof(PF_SliderDef, value) == 0 && SizeOf(PF_SliderDef, value) == 4);
static_assert(offsetof(PF_SliderDef, value_str) == 4 && SizeOf(PF_SliderDef, value_str) == 32);
static_assert(offsetof(PF_SliderDef, value_desc) == 36 && SizeOf(PF_SliderDef, value_desc) == 32);
// valid_min through dephault are five 4-byte fields from 68 to 88, ending exactly at the record's
// size.
static_assert(offsetof(PF_SliderDef, valid_min) == 68 && SizeOf(PF_SliderDef, valid_min) == 4);
static_assert(offsetof(PF_SliderDef, valid_max) == 72 && SizeOf(PF_SliderDef, valid_max) == 4);
static_assert(offsetof(PF_SliderDef, slider_min) == 76 && SizeOf(PF_SliderDef, slider_min) == 4);
static_assert(offsetof(PF_SliderDef, slider_max) == 80 && SizeOf(PF_SliderDef, slider_max) == 4);
static_assert(offsetof(PF_SliderDef, dephault) == 84 && SizeOf(PF_SliderDef, dephault) == 4);

// PF_CheckBoxDef
static_assert(sizeof(PF_CheckBoxDef) == 16);
// value is 4 bytes but dephault only one, so a checkbox's current value and its default are read
// with different widths.
static_assert(offsetof(PF_CheckBoxDef, value) == 0 && SizeOf(PF_CheckBoxDef, value) == 4);
static_assert(offsetof(PF_CheckBoxDef, dephault) == 4 && SizeOf(PF_CheckBoxDef, dephault) == 1);
static_assert(offsetof(PF_CheckBoxDef, reserved) == 5 && SizeOf(PF_CheckBoxDef, reserved) == 1);
static_assert(offsetof(PF_CheckBoxDef, reserved1) == 6 && SizeOf(PF_CheckBoxDef, reserved1) == 2);
// u.nameptr is an 8-byte pointer at 8, after the two reserved fields carry the record from 5 to 8.
static_assert(offsetof(PF_CheckBoxDef, u) == 8 && SizeOf(PF_CheckBoxDef, u) == 8);
static_assert(offsetof(PF_CheckBoxDef, u.nameptr) == 8 && SizeOf(PF_CheckBoxDef, u.nameptr) == 8);

// PF_PathVertex
static_assert(sizeof(PF_PathVertex) == 48);
// Six 8-byte coordinates in the order x, y, tan_in_x, tan_in_y, tan_out_x, tan_out_y. Reading a
// vertex in any other order mixes the point with its tangents.
static_assert(offsetof(PF_PathVertex, x) == 0 && SizeOf(PF_PathVertex, x) == 8);
static_assert(offsetof(PF_PathVertex, y) == 8 && SizeOf(PF_PathVertex, y) == 8);
static_assert(offsetof(PF_PathVertex, tan_in_x) == 16 && SizeOf(PF_PathVertex, tan_in_x) == 8);
static_assert(offsetof(PF_PathVertex, tan_in_y) == 24 && SizeOf(PF_PathVertex, tan_in_y) == 8);
static_assert(offsetof(PF_PathVertex, tan_out_x) == 32 && SizeOf(PF_PathVertex, tan_out_x) == 8);
static_assert(offsetof(PF_PathVertex, tan_out_y) == 40 && SizeOf(PF_PathVertex, tan_out_y) == 8);

// PF_RenderRequest
static_assert(sizeof(PF_RenderRequest) == 44);
// rect 16, field 4, channel_mask 4, the one-byte flag at 24 and three unused bytes, then 16
// reserved: 16 + 4 + 4 + 1 + 3 + 16 = 44.
static_assert(offsetof(PF_RenderRequest, rect) == 0 && SizeOf(PF_RenderRequest, rect) == 16);
static_assert(offsetof(PF_RenderRequest, field) == 16 && SizeOf(PF_RenderRequest, field) == 4);
static_assert(offsetof(PF_RenderRequest, channel_mask) == 20 && SizeOf(PF_RenderRequest, channel_mask) == 4);
static_assert(offsetof(PF_RenderRequest, preserve_rgb_of_zero_alpha) == 24 && SizeOf(PF_RenderRequest, preserve_rgb_of_zero_alpha) == 1);
static_assert(offsetof(PF_RenderRequest, unused) == 25 && SizeOf(PF_RenderRequest, unused) == 3);
static_assert(offsetof(PF_RenderRequest, reserved) == 28 && SizeOf(PF_RenderRequest, reserved) == 16);

// PF_PreRenderInput
static_assert(sizeof(PF_PreRenderInput) == 64);
// 44 is not a multiple of 8, so PF_RenderRequest can hold no member that needs 8-byte alignment.
// It sits at offset 0 here, with bitdepth right after it at 44.
static_assert(offsetof(PF_PreRenderInput, output_request) == 0 && SizeOf(PF_PreRenderInput, output_request) == 44);
// output_request.rect at 0 is the rectangle SmartPreRender copies into both result rectangles.
static_assert(offsetof(PF_PreRenderInput, output_request.rect) == 0 && SizeOf(PF_PreRenderInput, output_request.rect) == 16);
static_assert(offsetof(PF_PreRenderInput, bitdepth) == 44 && SizeOf(PF_PreRenderInput, bitdepth) == 2);
// bitdepth ends at 46 and gpu_data starts at 48, two unclaimed bytes later.
static_assert(offsetof(PF_PreRenderInput, gpu_data) == 48 && SizeOf(PF_PreRenderInput, gpu_data) == 8);
static_assert(offsetof(PF_PreRenderInput, what_gpu) == 56 && SizeOf(PF_PreRenderInput, what_gpu) == 4);
static_assert(offsetof(PF_PreRenderInput, device_index) == 60 && SizeOf(PF_PreRenderInput, device_index) == 4);

// PF_PreRenderOutput
static_assert(sizeof(PF_PreRenderOutput) == 56);
// result_rect and max_result_rect are the two 16-byte rectangles SmartPreRender writes; it sets
// nothing else in this record.
static_assert(offsetof(PF_PreRenderOutput, result_rect) == 0 && SizeOf(PF_PreRenderOutput, result_rect) == 16);
static_assert(offsetof(PF_PreRenderOutput, max_result_rect) == 16 && SizeOf(PF_PreRenderOutput, max_result_rect) == 16);
// solid, reserved and flags fill 32 to 36; pre_render_data starts four bytes later at 40.
static_assert(offsetof(PF_PreRenderOutput, solid) == 32 && SizeOf(PF_PreRenderOutput, solid) == 1);
static_assert(offsetof(PF_PreRenderOutput, reserved) == 33 && SizeOf(PF_PreRenderOutput, reserved) == 1);
static_assert(offsetof(PF_PreRenderOutput, flags) == 34 && SizeOf(PF_PreRenderOutput, flags) == 2);
static_assert(offsetof(PF_PreRenderOutput, pre_render_data) == 40 && SizeOf(PF_PreRenderOutput, pre_render_data) == 8);
// delete_pre_render_data_func takes the last 8 bytes, 48 to 56.
static_assert(offsetof(PF_PreRenderOutput, delete_pre_render_data_func) == 48 && SizeOf(PF_PreRenderOutput, delete_pre_render_data_func) == 8);

// PF_PreRenderExtra
static_assert(sizeof(PF_PreRenderExtra) == 24);
// Three 8-byte pointers: input, output and cb. SmartPreRender passes input and output through
// Required, so a null one becomes PF_Err_BAD_CALLBACK_PARAM.
static_assert(offsetof(PF_PreRenderExtra, input) == 0 && SizeOf(PF_PreRenderExtra, input) == 8);
static_assert(offsetof(PF_PreRenderExtra, output) == 8 && SizeOf(PF_PreRenderExtra, output) == 8);
static_assert(offsetof(PF_PreRenderExtra, cb) == 16 && SizeOf(PF_PreRenderExtra, cb) == 8);

// PF_PreRenderCallbacks
static_assert(sizeof(PF_PreRenderCallbacks) == 16);
// Two function slots, 2 × 8 = 16 bytes.
static_assert(offsetof(PF_PreRenderCallbacks, checkout_layer) == Slot(1));
static_assert(offsetof(PF_PreRenderCallbacks, GuidMixInPtr) == Slot(2));

// PF_LRect
static_assert(sizeof(PF_LRect) == 16);
// The order is left, top, right, bottom. Copying a whole rectangle, as SmartPreRender does, relies
// only on its size, while reading one side relies on this order.
static_assert(offsetof(PF_LRect, left) == 0 && SizeOf(PF_LRect, left) == 4);
static_assert(offsetof(PF_LRect, top) == 4 && SizeOf(PF_LRect, top) == 4);
static_assert(offsetof(PF_LRect, right) == 8 && SizeOf(PF_LRect, right) == 4);
static_assert(offsetof(PF_LRect, bottom) == 12 && SizeOf(PF_LRect, bottom) == 4);

// PF_RationalScale
static_assert(sizeof(PF_RationalScale) == 8);
// num before den, each 4 bytes, the form in which MakeBlurSettings receives downsample_x.
static_assert(offsetof(PF_RationalScale, num) == 0 && SizeOf(PF_RationalScale, num) == 4);
static_assert(offsetof(PF_RationalScale, den) == 4 && SizeOf(PF_RationalScale, den) == 4);

// PF_SpecVersion
static_assert(sizeof(PF_SpecVersion) == 4);
// major before minor, 2 bytes each, the layout of PF_InData's version at 196.
static_assert(offsetof(PF_SpecVersion, major) == 0 && SizeOf(PF_SpecVersion, major) == 2);
static_assert(offsetof(PF_SpecVersion, minor) == 2 && SizeOf(PF_SpecVersion, minor) == 2);

// PF_Point
static_assert(sizeof(PF_Point) == 8);
static_assert(offsetof(PF_Point, h) == 0 && SizeOf(PF_Point, h) == 4);
static_assert(offsetof(PF_Point, v) == 4 && SizeOf(PF_Point, v) == 4);

// SPBasicSuite
static_assert(sizeof(SPBasicSuite) == 56);
// The name and version used when acquiring the suite are pinned as exact text and number.
static_assert(SameText(kSPBasicSuite, "SP Basic Suite"));
static_assert(kSPBasicSuiteVersion == 4);
// Seven function slots, 7 × 8 = 56 bytes, the asserted size.
static_assert(offsetof(SPBasicSuite, AcquireSuite) == Slot(1));
static_assert(offsetof(SPBasicSuite, ReleaseSuite) == Slot(2));
static_assert(offsetof(SPBasicSuite, IsEqual) == Slot(3));
static_assert(offsetof(SPBasicSuite, AllocateBlock) == Slot(4));
static_assert(offsetof(SPBasicSuite, FreeBlock) == Slot(5));
static_assert(offsetof(SPBasicSuite, ReallocateBlock) == Slot(6));
static_assert(offsetof(SPBasicSuite, Undefined) == Slot(7));

// PF_WorldSuite2
static_assert(sizeof(PF_WorldSuite2) == 24);
static_assert(SameText(kPFWorldSuite, "PF World Suite"));
static_assert(kPFWorldSuiteVersion2 == 2);
// Three slots, 3 × 8 = 24 bytes.
static_assert(offsetof(PF_WorldSuite2, PF_NewWorld) == Slot(1));
static_assert(offsetof(PF_WorldSuite2, PF_DisposeWorld) == Slot(2));
static_assert(offsetof(PF_WorldSuite2, PF_GetPixelFormat) == Slot(3));

// PF_PathQuerySuite1
static_assert(sizeof(PF_PathQuerySuite1) == 32);
static_assert(SameText(kPFPathQuerySuite, "PF Path Query Suite"));
static_assert(kPFPathQuerySuiteVersion1 == 1);
// Four slots, 4 × 8 = 32 bytes.
static_assert(offsetof(PF_PathQuerySuite1, PF_NumPaths) == Slot(1));
static_assert(offsetof(PF_PathQuerySuite1, PF_PathInfo) == Slot(2));
static_assert(offsetof(PF_PathQuerySuite1, PF_CheckoutPath) == Slot(3));
static_assert(offsetof(PF_PathQuerySuite1, PF_CheckinPath) == Slot(4));

// PF_PathDataSuite1
static_assert(sizeof(PF_PathDataSuite1) == 88);
static_assert(SameText(kPFPathDataSuite, "PF Path Data Suite"));
static_assert(kPFPathDataSuiteVersion1 == 1);
// Eleven slots, from PF_PathIsOpen at 0 to PF_PathGetName at Slot(11) = 80: 88 bytes in all.
static_assert(offsetof(PF_PathDataSuite1, PF_PathIsOpen) == Slot(1));
static_assert(offsetof(PF_PathDataSuite1, PF_PathNumSegments) == Slot(2));
static_assert(offsetof(PF_PathDataSuite1, PF_PathVertexInfo) == Slot(3));
static_assert(offsetof(PF_PathDataSuite1, PF_PathPrepareSegLength) == Slot(4));
static_assert(offsetof(PF_PathDataSuite1, PF_PathGetSegLength) == Slot(5));
static_assert(offsetof(PF_PathDataSuite1, PF_PathEvalSegLength) == Slot(6));
static_assert(offsetof(PF_PathDataSuite1, PF_PathEvalSegLengthDeriv1) == Slot(7));
static_assert(offsetof(PF_PathDataSuite1, PF_PathCleanupSegLength) == Slot(8));
static_assert(offsetof(PF_PathDataSuite1, PF_PathIsInverted) == Slot(9));
static_assert(offsetof(PF_PathDataSuite1, PF_PathGetMaskMode) == Slot(10));
static_assert(offsetof(PF_PathDataSuite1, PF_PathGetName) == Slot(11));

// PF_ANSICallbacksSuite1
static_assert(sizeof(PF_ANSICallbacksSuite1) == 152);
// About acquires this suite by kPFANSISuite and kPFANSISuiteVersion1, so both are pinned here
// along with the slot it calls.
static_assert(SameText(kPFANSISuite, "PF ANSI Suite"));
static_assert(kPFANSISuiteVersion1 == 1);
static_assert(offsetof(PF_ANSICallbacksSuite1, atan) == Slot(1));
static_assert(offsetof(PF_ANSICallbacksSuite1, atan2) == Slot(2));
static_assert(offsetof(PF_ANSICallbacksSuite1, ceil) == Slot(3));
static_assert(offsetof(PF_ANSICallbacksSuite1, cos) == Slot(4));
static_assert(offsetof(PF_ANSICallbacksSuite1, exp) == Slot(5));
static_assert(offsetof(PF_ANSICallbacksSuite1, fabs) == Slot(6));
static_assert(offsetof(PF_ANSICallbacksSuite1, floor) == Slot(7));
static_assert(offsetof(PF_ANSICallbacksSuite1, fmod) == Slot(8));
static_assert(offsetof(PF_ANSICallbacksSuite1, hypot) == Slot(9));
static_assert(offsetof(PF_ANSICallbacksSuite1, log) == Slot(10));
static_assert(offsetof(PF_ANSICallbacksSuite1, log10) == Slot(11));
static_assert(offsetof(PF_ANSICallbacksSuite1, pow) == Slot(12));
static_assert(offsetof(PF_ANSICallbacksSuite1, sin) == Slot(13));
static_assert(offsetof(PF_ANSICallbacksSuite1, sqrt) == Slot(14));
static_assert(offsetof(PF_ANSICallbacksSuite1, tan) == Slot(15));
// sprintf, the one slot About calls, sits at Slot(16) = 120; the table's 19 slots give 19 × 8 =
// 152 bytes.
static_assert(offsetof(PF_ANSICallbacksSuite1, sprintf) == Slot(16));
static_assert(offsetof(PF_ANSICallbacksSuite1, strcpy) == Slot(17));
// asin and acos come after sprintf and strcpy rather than with the other math functions; this
// order is the host's.
static_assert(offsetof(PF_ANSICallbacksSuite1, asin) == Slot(18));
static_assert(offsetof(PF_ANSICallbacksSuite1, acos) == Slot(19));

// PF_InteractCallbacks
static_assert(sizeof(PF_InteractCallbacks) == 176);
static_assert(offsetof(PF_InteractCallbacks, checkout_param) == Slot(1));
static_assert(offsetof(PF_InteractCallbacks, checkin_param) == Slot(2));
static_assert(offsetof(PF_InteractCallbacks, add_param) == Slot(3));
static_assert(offsetof(PF_InteractCallbacks, abort) == Slot(4));
static_assert(offsetof(PF_InteractCallbacks, progress) == Slot(5));
static_assert(offsetof(PF_InteractCallbacks, register_ui) == Slot(6));
static_assert(offsetof(PF_InteractCallbacks, checkout_layer_audio) == Slot(7));
static_assert(offsetof(PF_InteractCallbacks, checkin_layer_audio) == Slot(8));
static_assert(offsetof(PF_InteractCallbacks, get_audio_data) == Slot(9));

// Constants
static_assert(PF_Cmd_ABOUT == 0);
// ABOUT 0, GLOBAL_SETUP 1, PARAMS_SETUP 4, RENDER 11 and SMART_PRE_RENDER 23 are the values
// EffectMain's switch dispatches; every other command falls to its default and returns
// PF_Err_NONE.
static_assert(PF_Cmd_GLOBAL_SETUP == 1);
// Every command from 0 to 33 is pinned, unused and reserved ones included, so a missing or extra
// entry anywhere in the enumeration fails an assertion.
static_assert(PF_Cmd_UNUSED_0 == 2);
static_assert(PF_Cmd_GLOBAL_SETDOWN == 3);
static_assert(PF_Cmd_PARAMS_SETUP == 4);
static_assert(PF_Cmd_SEQUENCE_SETUP == 5);
static_assert(PF_Cmd_SEQUENCE_RESETUP == 6);
static_assert(PF_Cmd_SEQUENCE_FLATTEN == 7);
static_assert(PF_Cmd_SEQUENCE_SETDOWN == 8);
static_assert(PF_Cmd_DO_DIALOG == 9);
static_assert(PF_Cmd_FRAME_SETUP == 10);
static_assert(PF_Cmd_RENDER == 11);
static_assert(PF_Cmd_FRAME_SETDOWN == 12);
static_assert(PF_Cmd_USER_CHANGED_PARAM == 13);
static_assert(PF_Cmd_UPDATE_PARAMS_UI == 14);
static_assert(PF_Cmd_EVENT == 15);
static_assert(PF_Cmd_GET_EXTERNAL_DEPENDENCIES == 16);
static_assert(PF_Cmd_COMPLETELY_GENERAL == 17);
static_assert(PF_Cmd_QUERY_DYNAMIC_FLAGS == 18);
static_assert(PF_Cmd_AUDIO_RENDER == 19);
static_assert(PF_Cmd_AUDIO_SETUP == 20);
static_assert(PF_Cmd_AUDIO_SETDOWN == 21);
static_assert(PF_Cmd_ARBITRARY_CALLBACK == 22);
static_assert(PF_Cmd_SMART_PRE_RENDER == 23);
static_assert(PF_Cmd_SMART_RENDER == 24);
static_assert(PF_Cmd_RESERVED1 == 25);
static_assert(PF_Cmd_RESERVED2 == 26);
static_assert(PF_Cmd_RESERVED3 == 27);
static_assert(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA == 28);
static_assert(PF_Cmd_TRANSLATE_PARAMS_TO_PREFS == 29);
static_assert(PF_Cmd_RESERVED4 == 30);
static_assert(PF_Cmd_SMART_RENDER_GPU == 31);
static_assert(PF_Cmd_GPU_DEVICE_SETUP == 32);
static_assert(PF_Cmd_GPU_DEVICE_SETDOWN == 33);
// NUM_CMDS equals the count of commands above it, 34.
static_assert(PF_Cmd_NUM_CMDS == 34);
static_assert(PF_Param_RESERVED == -1);
static_assert(PF_Param_LAYER == 0);
static_assert(PF_Param_SLIDER == 1);
static_assert(PF_Param_FIX_SLIDER == 2);
static_assert(PF_Param_ANGLE == 3);
static_assert(PF_Param_CHECKBOX == 4);
static_assert(PF_Param_COLOR == 5);
static_assert(PF_Param_POINT == 6);
static_assert(PF_Param_POPUP == 7);
static_assert(PF_Param_CUSTOM == 8);
static_assert(PF_Param_NO_DATA == 9);
// The parameter types run without holes from -1 to 18, FLOAT_SLIDER at 10 and PATH at 12 among
// them.
static_assert(PF_Param_FLOAT_SLIDER == 10);
static_assert(PF_Param_ARBITRARY_DATA == 11);
static_assert(PF_Param_PATH == 12);
static_assert(PF_Param_GROUP_START == 13);
static_assert(PF_Param_GROUP_END == 14);
static_assert(PF_Param_BUTTON == 15);
static_assert(PF_Param_RESERVED2 == 16);
static_assert(PF_Param_RESERVED3 == 17);
static_assert(PF_Param_POINT_3D == 18);
// RunGuarded returns INTERNAL_STRUCT_DAMAGED (512) for any unexpected exception, and Required and
// ThrowBadCallback throw BAD_CALLBACK_PARAM (516).
static_assert(PF_Err_NONE == 0);
static_assert(PF_Err_OUT_OF_MEMORY == 4);
static_assert(PF_Err_INTERNAL_STRUCT_DAMAGED == 512);
static_assert(PF_Err_INVALID_INDEX == 513);
static_assert(PF_Err_UNRECOGNIZED_PARAM_TYPE == 514);
static_assert(PF_Err_INVALID_CALLBACK == 515);
static_assert(PF_Err_BAD_CALLBACK_PARAM == 516);
// PF_Interrupt_CANCEL takes 517, in the middle of the run of error codes, though its name does not
// start with PF_Err_.
static_assert(PF_Interrupt_CANCEL == 517);
static_assert(PF_Err_CANNOT_PARSE_KEYFRAME_TEXT == 518);
// SPErr's success value equals PF_Err_NONE; both are 0.
static_assert(kSPNoError == 0);
// Each out-flag is a single bit, so GlobalSetup's kGlobalOutFlags can combine them with OR without
// two of them colliding.
static_assert(PF_OutFlag_DEEP_COLOR_AWARE == 33554432);
static_assert(PF_OutFlag_SEND_UPDATE_PARAMS_UI == 67108864);
static_assert(PF_OutFlag_PIX_INDEPENDENT == 1024);
static_assert(PF_OutFlag_USE_OUTPUT_EXTENT == 64);
static_assert(PF_OutFlag_I_EXPAND_BUFFER == 512);
static_assert(PF_OutFlag_WIDE_TIME_INPUT == 2);
static_assert(PF_OutFlag_NON_PARAM_VARY == 4);
static_assert(PF_OutFlag_DISPLAY_ERROR_MESSAGE == 256);
static_assert(PF_OutFlag_I_DO_DIALOG == 32);
// The out-flags2 bits are a separate set for the out_flags2 field at 400, and the same value
// appears in both sets: WIDE_TIME_INPUT and I_USE_3D_CAMERA are both 2, and PIX_INDEPENDENT and
// SUPPORTS_SMART_RENDER are both 1024.
static_assert(PF_OutFlag2_SUPPORTS_THREADED_RENDERING == 134217728);
static_assert(PF_OutFlag2_SUPPORTS_SMART_RENDER == 1024);
static_assert(PF_OutFlag2_FLOAT_COLOR_AWARE == 4096);
static_assert(PF_OutFlag2_DEPENDS_ON_UNREFERENCED_MASKS == 524288);
static_assert(PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS == 1);
static_assert(PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA == 8388608);
static_assert(PF_OutFlag2_I_USE_3D_CAMERA == 2);
static_assert(PF_InFlag_NONE == 0);
static_assert(PF_InFlag_PROJECT_IS_RENDER_ONLY == 1);
// Pixel formats are pinned as whole integers, in the 4 bytes PF_PixelFormat is asserted to have
// above.
static_assert(PF_PixelFormat_ARGB32 == 1650946657);
static_assert(PF_PixelFormat_ARGB64 == 909206881);
static_assert(PF_PixelFormat_ARGB128 == 842229089);
static_assert(PF_PixelFormat_GPU_BGRA128 == 1094992704);
static_assert(PF_PixelFormat_BGRA32 == 1634887522);
static_assert(PF_PixelFormat_VUYA32 == 1635349878);
static_assert(PF_PixelFormat_INVALID == 1717854562);
// Some names share a value: COLLAPSE_TWIRLY and START_COLLAPSED are both 32, and
// USE_VALUE_FOR_OLD_PROJECTS and LAYER_PARAM_IS_TRACKMATTE are both 128. Asserting every name
// keeps each pair equal.
static_assert(PF_ParamFlag_RESERVED1 == 1);
static_assert(PF_ParamFlag_CANNOT_TIME_VARY == 2);
static_assert(PF_ParamFlag_CANNOT_INTERP == 4);
static_assert(PF_ParamFlag_COLLAPSE_TWIRLY == 32);
static_assert(PF_ParamFlag_SUPERVISE == 64);
static_assert(PF_ParamFlag_START_COLLAPSED == 32);
static_assert(PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS == 128);
static_assert(PF_ParamFlag_LAYER_PARAM_IS_TRACKMATTE == 128);
static_assert(PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED == 256);
static_assert(PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN == 512);
// NONE is 0, and each other flag is one bit from 1 to 512.
static_assert(PF_PUI_NONE == 0);
static_assert(PF_PUI_TOPIC == 1);
static_assert(PF_PUI_CONTROL == 2);
static_assert(PF_PUI_STD_CONTROL_ONLY == 4);
static_assert(PF_PUI_NO_ECW_UI == 8);
static_assert(PF_PUI_ECW_SEPARATOR == 16);
static_assert(PF_PUI_DISABLED == 32);
static_assert(PF_PUI_DONT_ERASE_TOPIC == 64);
static_assert(PF_PUI_DONT_ERASE_CONTROL == 128);
static_assert(PF_PUI_RADIO_BUTTON == 256);
static_assert(PF_PUI_INVISIBLE == 512);
// PERCENT 1, PIXEL 2 and REVERSE 8 fit in the 2-byte A_short that display_flags is asserted to
// have.
static_assert(PF_ValueDisplayFlag_NONE == 0);
static_assert(PF_ValueDisplayFlag_PERCENT == 1);
static_assert(PF_ValueDisplayFlag_PIXEL == 2);
static_assert(PF_ValueDisplayFlag_REVERSE == 8);
static_assert(PF_FSliderFlag_NONE == 0);
static_assert(PF_FSliderFlag_WANT_PHASE == 1);
static_assert(PF_ChangeFlag_NONE == 0);
static_assert(PF_ChangeFlag_CHANGED_VALUE == 1);
static_assert(PF_LayerDefault_MYSELF == -1);
static_assert(PF_LayerDefault_NONE == 0);
// A path id of 0 equals PF_PathID_NONE; since PF_PathID is unsigned, no id is smaller.
static_assert(PF_PathID_NONE == 0);
static_assert(PF_WorldFlag_DEEP == 1);
static_assert(PF_WorldFlag_WRITEABLE == 2);
// 8-bit channels top out at 255 with half at 128; 16-bit channels top out at 32768 with half at
// 16384, not 65535.
static_assert(PF_MAX_CHAN8 == 255);
static_assert(PF_HALF_CHAN8 == 128);
static_assert(PF_MAX_CHAN16 == 32768);
static_assert(PF_HALF_CHAN16 == 16384);
static_assert(PF_Quality_LO == 0);
static_assert(PF_Quality_HI == 1);
static_assert(PF_Field_FRAME == 0);
static_assert(PF_Field_UPPER == 1);
static_assert(PF_Field_LOWER == 2);
static_assert(PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS == 1);
// Name limits of 31 characters leave room for a terminator in the 32-byte name fields of
// PF_OutData and PF_ParamDef.
static_assert(PF_MAX_EFFECT_NAME_LEN == 31);
static_assert(PF_MAX_EFFECT_PARAM_NAME_LEN == 31);
static_assert(PF_MAX_PARAM_DESCRIPTION_LEN == 31);
static_assert(PF_MAX_PARAM_VALUE_LEN == 31);
// The message limit of 255 plus the terminator fills return_msg's 256 bytes.
static_assert(PF_MAX_EFFECT_MSG_LEN == 255);
static_assert(PF_MAX_PATH_NAME_LEN == 31);
// 30000 × 30000 = 900,000,000 pixels, which still fits in a signed 4-byte A_long.
static_assert(PF_MAX_WORLD_WIDTH == 30000);
static_assert(PF_MAX_WORLD_HEIGHT == 30000);
// The plug-in API version pair, 13 and 28, pinned like every other constant here.
static_assert(PF_AE_PLUG_IN_VERSION == 13);
static_assert(PF_AE_PLUG_IN_SUBVERS == 28);
