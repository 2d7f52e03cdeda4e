// A file's parts (OpenEXR) or pages (TIFF): which one the effect renders (the one holding the
// colour), and every other one carried beside the render as it was read, to be written back
// unchanged (its name, channels and their types, windows, tiles and attributes) where the
// output holds parts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <OpenImageIO/deepdata.h>
#include <OpenImageIO/imageio.h>

namespace smeartrace::cli {

// A part the effect does not render, as stored.
struct KeptPart {
  OIIO::ImageSpec spec;               // as the file described it
  std::vector<unsigned char> pixels;  // every channel in its own type, pixel by pixel (flat parts)
  OIIO::DeepData deep;                // the samples of a deep part
  std::string label;                  // how messages name it: its name, else "part N" or "page N"
};

// How messages name subimage `index` of a file of `format`: its "name" attribute (an EXR part's
// name), else "part N" (EXR) or "page N" (TIFF and others), counted from 0.
std::string PartLabel(const OIIO::ImageSpec& spec, int index, const std::string& format);

// The subimage the effect renders, of the specs of every subimage of `file`: the one `wanted`
// names (a part's name, else its index) when given; else the only one; else the first that holds
// colour by name (R, G and B, or Y, or a layer's R, G and B). Throws CliError naming the parts
// when `wanted` names none or no part holds colour.
int ChooseColourPart(const std::vector<OIIO::ImageSpec>& specs, const std::optional<std::string>& wanted,
                     const std::string& file, const std::string& format);

// Reads subimage `index` of `input` as stored. Throws CliError.
KeptPart ReadPart(OIIO::ImageInput& input, int index, const std::string& file, const std::string& format);

// Whether an output of `format` written from a source of `source_format` keeps the source's
// other parts: OpenEXR parts in OpenEXR, TIFF pages in TIFF (where each one's channels, types
// and windows mean the same).
bool KeepsParts(const std::string& source_format, const std::string& format);

// Writes `parts` with the rendered part (`spec`, `pixels` in `type`, TypeUnknown for the native
// layout of spec.channelformats) at position `index` among them, into `file` opened by `output`.
// `progress` gets the rendered part's progress. Returns false with the output's error pending.
bool WriteWithParts(OIIO::ImageOutput& output, const std::string& file, const OIIO::ImageSpec& spec,
                    OIIO::TypeDesc type, const void* pixels, const std::vector<KeptPart>& parts, size_t index,
                    OIIO::ProgressCallback progress, void* progress_data);

}  // namespace smeartrace::cli
