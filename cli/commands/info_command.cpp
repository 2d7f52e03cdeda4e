// `smeartrace info`: what a host learns about the module, printed for people. Every value is
// read from the module or its property list at run time.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "controls/controls.h"
#include "property_list.h"

namespace smeartrace::cli {
namespace {

// Takes the bytes from the top down, so 0x41424344 gives "ABCD".
std::string FourChars(uint32_t code) {  // most significant byte first, as the code is spelled
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

// The host's version word: major at bit 19, then minor, bug-fix and stage, build in the low 9 bits.
std::string DescribeVersion(uint32_t v) {
  // The stage field is two bits wide, so its index always falls inside these four names.
  static const char* const kStages[] = {"development", "alpha", "beta", "release"};
  char text[128];
  // Each field is masked to its width: 0x91E05 has major 1, minor 2, bug-fix 3, stage 3 and build
  // 5, and prints "1.2.3, release, build 5 (0x91E05)".
  std::snprintf(text, sizeof text, "%u.%u.%u, %s, build %u (0x%X)", (v >> 19) & 0xFFF, (v >> 15) & 0xF, (v >> 11) & 0xF,
                kStages[(v >> 9) & 3], v & 0x1FF, v);
  return text;
}

// Always shows the whole word in hex, then the name of each listed mask found set in it. Bits
// outside the table show only in the hex. The same table serves both out-flag words.
std::string DescribeFlags(uint32_t flags) {
  struct Bit {
    uint32_t mask;
    const char* name;
  };
  static const Bit kBits[] = {
      {PF_OutFlag_DEEP_COLOR_AWARE, "deep colour aware"},
      {PF_OutFlag_SEND_UPDATE_PARAMS_UI, "send update params UI"},
      {PF_OutFlag2_SUPPORTS_THREADED_RENDERING, "supports threaded rendering"},
  };
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", flags);
  std::string text = hex;
  std::string names;
  for (const Bit& bit : kBits) {
    // Separators go only between names, so two set bits give "0x... (a, b)". With none set, the
    // parentheses are left out.
    if (flags & bit.mask) names += std::string(names.empty() ? "" : ", ") + bit.name;
  }
  return names.empty() ? text : text + " (" + names + ")";
}

// Assembles up to `bytes` bytes starting at `at`, lowest first. Bytes past the end of `d` count as
// zero, so {0x34, 0x12} read with bytes 4 still gives 0x1234.
uint32_t Le(const std::vector<uint8_t>& d, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t i = 0; i < bytes && at + i < d.size(); ++i) v |= static_cast<uint32_t>(d[at + i]) << (8 * i);
  return v;
}

std::string DescribeProperty(const Property& p) {
  const std::vector<uint8_t>& d = p.data;
  auto pascal = [&] {
    // A length-prefixed string: the first byte counts the characters that follow, so {3, 'a', 'b',
    // 'c'} gives "abc" in quotes. A count reaching past the data is reported as malformed instead
    // of being read.
    if (d.empty() || d[0] + 1u > d.size()) return std::string("(malformed)");
    return "\"" + std::string(d.begin() + 1, d.begin() + 1 + d[0]) + "\"";
  };
  // The four bytes are stored in reverse of the spelled order, so reversing them prints the code
  // as it reads.
  if (p.key == "kind" && d.size() == 4) return std::string(d.rbegin(), d.rend());
  if (p.key == "name" || p.key == "catg" || p.key == "eMNA") return pascal();
  // Text up to its first zero byte, or the whole data when it has none.
  if (p.key == "8664") return "\"" + std::string(reinterpret_cast<const char*>(d.data()), strnlen(reinterpret_cast<const char*>(d.data()), d.size())) + "\"";
  // Two little-endian 16-bit halves, major first: bytes {2, 0, 1, 0} print as "2.1".
  if ((p.key == "ePVR" || p.key == "eSVR") && d.size() == 4) return std::to_string(Le(d, 0, 2)) + "." + std::to_string(Le(d, 2, 2));
  if (p.key == "eVER" && d.size() == 4) return DescribeVersion(Le(d, 0, 4));
  if ((p.key == "eGLO" || p.key == "eGL2") && d.size() == 4) return DescribeFlags(Le(d, 0, 4));
  // Up to four bytes read as one little-endian number; an empty value prints 0.
  if ((p.key == "eINF" || p.key == "aeFL") && d.size() <= 4) return std::to_string(Le(d, 0, d.size()));
  // Any other key, or a known key of an unexpected size, falls back to its bytes in hex, each
  // followed by a space ("0A FF "). Empty data gives an empty string.
  std::string hex;
  for (uint8_t b : d) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X ", b);
    hex += byte;
  }
  return hex;
}

const char* PropertyMeaning(const std::string& key) {
  static const struct {
    const char* key;
    const char* meaning;
  } kKeys[] = {{"kind", "kind"},
               {"name", "name"},
               {"catg", "category"},
               {"8664", "entry point (64-bit Windows)"},
               {"ePVR", "property list version"},
               {"eSVR", "effect API version"},
               {"eVER", "effect version"},
               {"eINF", "effect info flags"},
               {"eGLO", "global out flags"},
               {"eGL2", "global out flags 2"},
               {"eMNA", "match name"},
               {"aeFL", "reserved info"}};
  for (const auto& k : kKeys) {
    if (key == k.key) return k.meaning;
  }
  // Unknown keys get an empty meaning, which prints as a blank padded column.
  return "";
}

}  // namespace

void RunInfo(const EffectModule& module) {
  const Registration& r = module.registration();
  std::printf("Module: %s\n\n", module.file().c_str());
  std::printf("Registration\n");
  std::printf("  name               %s\n", r.name.c_str());
  std::printf("  match name         %s\n", r.match_name.c_str());
  std::printf("  category           %s\n", r.category.c_str());
  std::printf("  entry point        %s\n", r.entry_point.c_str());
  // The kind is shown both as its four characters and as the number behind them.
  std::printf("  kind               %s (0x%08X)\n", FourChars(static_cast<uint32_t>(r.kind)).c_str(),
              static_cast<uint32_t>(r.kind));
  std::printf("  effect API         %d.%d\n", r.api_version_major, r.api_version_minor);
  std::printf("  reserved info      %d\n\n", r.reserved_info);

  // The global set-up's version and flag words go through the same decoders as the matching
  // property list entries, so the two sections read alike.
  const PF_OutData& g = module.global_setup();
  std::printf("Global set-up\n");
  std::printf("  version            %s\n", DescribeVersion(g.my_version).c_str());
  std::printf("  out flags          %s\n", DescribeFlags(static_cast<uint32_t>(g.out_flags)).c_str());
  std::printf("  out flags 2        %s\n\n", DescribeFlags(static_cast<uint32_t>(g.out_flags2)).c_str());

  const std::vector<PF_ParamDef>& params = module.params();
  std::printf("Parameters (%zu, as declared)\n", params.size());
  std::printf("  %-3s %-18s %-13s %-10s %-10s %-8s %-5s %-4s %s\n", "#", "name", "type", "valid", "slider", "default",
              "prec", "id", "option");
  // Row 0 is the input layer: it is labelled rather than named, has no default, and is given as
  // the INPUT argument instead of an option.
  for (size_t i = 0; i < params.size(); ++i) {
    const PF_ParamDef& p = params[i];
    std::string slider, precision = "-", option = "-";
    // Only sliders have a slider range, and only the float slider has a precision.
    if (p.param_type == PF_Param_FLOAT_SLIDER) {
      char text[64];
      std::snprintf(text, sizeof text, "%g to %g", p.u.fs_d.slider_min, p.u.fs_d.slider_max);
      slider = text;
      precision = std::to_string(p.u.fs_d.precision);
    } else if (p.param_type == PF_Param_SLIDER) {
      slider = std::to_string(p.u.sd.slider_min) + " to " + std::to_string(p.u.sd.slider_max);
    }
    if (i == 0) {
      option = "INPUT";
    } else if (p.param_type == PF_Param_PATH) {
      option = "--path";
    } else if (p.param_type == PF_Param_FLOAT_SLIDER || p.param_type == PF_Param_SLIDER ||
               p.param_type == PF_Param_CHECKBOX) {
      option = "--" + OptionName(p.name);
    }
    const std::string range = DescribeRange(p);
    // The widths are minimums, so a long name or value pushes the rest of its row right rather
    // than being cut.
    std::printf("  %-3zu %-18s %-13s %-10s %-10s %-8s %-5s %-4d %s\n", i, i == 0 ? "(input layer)" : p.name,
                ParamTypeName(p.param_type), range.empty() ? "-" : range.c_str(),
                slider.empty() ? "-" : slider.c_str(), i == 0 ? "-" : DescribeDefault(p).c_str(), precision.c_str(),
                p.uu.id, option.c_str());
  }

  // The list is parsed from the bytes PropertyListBytes returns. A list that does not parse prints
  // a single "(malformed)" line.
  const auto bytes = PropertyListBytes();
  const auto properties = ReadPropertyList(bytes);
  std::printf("\nProperty list (resource PIPL %d, %zu bytes)\n", kPropertyListResourceId, bytes.size());
  if (!properties) {
    std::printf("  (malformed)\n");
  } else {
    for (const Property& p : *properties) {
      std::printf("  %s %s  %-30s %s\n", p.vendor.c_str(), p.key.c_str(), PropertyMeaning(p.key),
                  DescribeProperty(p).c_str());
    }
  }

  std::string about = module.About();
  // Each carriage return becomes a newline plus the two-space indent, so every line of the message
  // sits under the heading. The search restarts from the start each time, and it ends because the
  // replacement holds no carriage return.
  for (size_t at; (at = about.find('\r')) != std::string::npos;) about.replace(at, 1, "\n  ");
  std::printf("\nAbout\n  %s\n", about.c_str());
}

}  // namespace smeartrace::cli
