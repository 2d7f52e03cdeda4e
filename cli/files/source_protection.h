// Refusals made before anything is rendered, so that a run never writes over its own sources:
// an output that is one of the input files, and a field preview that is one of the outputs or
// inputs. Other existing files are overwritten as usual.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace smeartrace::cli {

// Whether two names lead to the same file: the same path once made absolute, with symbolic
// links resolved and "." and ".." removed, or, when both exist, the same file on disk (a hard
// link, a bind mount).
bool SameFile(const std::string& a, const std::string& b);

// Throws a usage CliError when an output names an input (of any frame) or a field preview (one
// per frame of a sequence, or one) names an output or an input. `inputs` exist; outputs and the
// previews may not yet.
void RefuseOverwritingSources(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                              const std::vector<std::string>& field_previews);
void RefuseOverwritingSources(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                              const std::optional<std::string>& field_preview);

}  // namespace smeartrace::cli
