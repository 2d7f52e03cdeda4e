// Files are compared by identity on disk (device and inode) where they exist, which catches
// every spelling of a name, links included, and by normalised path where they do not yet: a
// sequence of thousands of frames is checked with one lookup per name rather than a comparison
// per pair.
#include "source_protection.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "cli_error.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> IdOf(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::string Normal(const std::string& name) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
  if (error) path = fs::absolute(name, error).lexically_normal();
  return path.string();
}

// Every input by identity and by normalised name, to look names up against.
class FileSet {
 public:
  void Add(const std::string& name) {
    if (const auto id = IdOf(name)) ids_.emplace(*id, name);
    paths_.emplace(Normal(name), name);
  }
  // The member `name` leads to, if any.
  std::optional<std::string> Find(const std::string& name) const {
    if (const auto id = IdOf(name)) {
      if (const auto it = ids_.find(*id); it != ids_.end()) return it->second;
    }
    if (const auto it = paths_.find(Normal(name)); it != paths_.end()) return it->second;
    return std::nullopt;
  }

 private:
  std::map<FileId, std::string> ids_;
  std::map<std::string, std::string> paths_;
};

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  FileSet set;
  set.Add(a);
  return set.Find(b).has_value();
}

void RefuseOverwritingSources(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                              const std::vector<std::string>& field_previews) {
  FileSet sources;
  for (const std::string& input : inputs) sources.Add(input);
  for (const std::string& output : outputs) {
    if (const auto input = sources.Find(output)) {
      throw UsageError("the output " + output + " is the input " + *input +
                       ": refusing to write over a source, give the output another name");
    }
  }
  if (field_previews.empty()) return;
  FileSet written;
  for (const std::string& output : outputs) written.Add(output);
  for (const std::string& field_preview : field_previews) {
    if (const auto input = sources.Find(field_preview)) {
      throw UsageError("--field-preview " + field_preview + " is the input " + *input +
                       ": refusing to write over a source, give the preview another name");
    }
    if (const auto output = written.Find(field_preview)) {
      throw UsageError("--field-preview " + field_preview + " is the output " + *output +
                       ": the preview would replace the render, give it another name");
    }
  }
}

void RefuseOverwritingSources(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                              const std::optional<std::string>& field_preview) {
  RefuseOverwritingSources(inputs, outputs,
                           field_preview ? std::vector<std::string>{*field_preview} : std::vector<std::string>{});
}

}  // namespace smeartrace::cli
