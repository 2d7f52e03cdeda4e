// A small image-effect host for testing a plug-in bundle from outside: it loads the binary, checks
// its exports and plug-in record, runs the actions in the host's order, offers typed property sets
// and the suites a plug-in may fetch, feeds clips with images laid out as the test chooses, and
// records what the plug-in described, wrote, said and drew.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ofx_host_api.h"
#include "shared_library.h"

namespace smeartrace::ofx_host {

// ---- Property sets ---------------------------------------------------------------------------

enum class PropType { kInt, kDouble, kString, kPointer };

struct Property {
  PropType type = PropType::kInt;
  bool variable = false;  // variable dimension (×N)
  bool host_only = false;  // read-only for the plug-in
  std::vector<int> ints;
  std::vector<double> doubles;
  std::vector<std::string> strings;
  std::vector<void*> pointers;
  int Dimension() const;
};

class PropertySet {
 public:
  explicit PropertySet(std::string kind = "") : kind_(std::move(kind)) {}

  // Host side: what the set holds. A fixed dimension is the number of values given.
  PropertySet& Int(const std::string& name, std::vector<int> values, bool variable = false, bool host_only = false);
  PropertySet& Double(const std::string& name, std::vector<double> values, bool variable = false,
                      bool host_only = false);
  PropertySet& String(const std::string& name, std::vector<std::string> values, bool variable = false,
                      bool host_only = false);
  PropertySet& Pointer(const std::string& name, void* value, bool host_only = false);

  bool Has(const std::string& name) const { return props_.count(name) != 0; }
  const Property* Find(const std::string& name) const;
  Property* Find(const std::string& name);
  // Host-side reads; a missing property reads as 0, "" or null.
  int GetInt(const std::string& name, int index = 0) const;
  double GetDouble(const std::string& name, int index = 0) const;
  std::string GetString(const std::string& name, int index = 0) const;
  void* GetPointer(const std::string& name, int index = 0) const;
  std::vector<std::string> Strings(const std::string& name) const;
  std::vector<double> Doubles(const std::string& name) const;
  std::vector<int> Ints(const std::string& name) const;
  int Dimension(const std::string& name) const;
  // Which properties the plug-in wrote, in first-write order.
  const std::vector<std::string>& written() const { return written_; }

  // Plug-in side (the property suite), with the suite's status codes.
  OfxStatus Set(const char* name, int index, PropType type, const void* value);
  OfxStatus Get(const char* name, int index, PropType type, void* value);
  OfxStatus Reset(const char* name);
  OfxStatus GetDimension(const char* name, int* count);

  const std::string& kind() const { return kind_; }
  void set_kind(std::string kind) { kind_ = std::move(kind); }
  const std::map<std::string, Property>& properties() const { return props_; }

 private:
  std::string kind_;
  std::map<std::string, Property> props_;
  std::map<std::string, Property> defaults_;
  std::vector<std::string> written_;
};

// ---- Images ----------------------------------------------------------------------------------

enum class Depth { kByte = 1, kShort = 2, kFloat = 4 };  // bytes per component
const char* DepthName(Depth depth);

// RGBA pixels over integer bounds, rows bottom-up, in storage of exactly the bytes the rows cover
// plus any padding, so writing past the image is caught by the sanitizers. With negative row
// bytes the data pointer is the bottom row at the end of the storage, as a top-down host has it.
class Image {
 public:
  Image(Depth depth, OfxRectI bounds, int row_padding = 0, bool negative_row_bytes = false);
  // A copy with its own storage, laid out alike.
  Image(const Image& other);
  Image& operator=(const Image&) = delete;

  Depth depth() const { return depth_; }
  const OfxRectI& bounds() const { return bounds_; }
  int width() const { return bounds_.x2 - bounds_.x1; }
  int height() const { return bounds_.y2 - bounds_.y1; }
  int pixel_bytes() const { return 4 * static_cast<int>(depth_); }
  int row_bytes() const { return row_bytes_; }
  unsigned char* data() { return data_; }
  // The pixel at (x, y) in pixel coordinates, within the bounds.
  unsigned char* Pixel(int x, int y);
  const unsigned char* Pixel(int x, int y) const { return const_cast<Image*>(this)->Pixel(x, y); }

  // The pixels without padding, bottom row first.
  std::vector<unsigned char> Pixels() const;
  // The storage bytes that are row padding.
  std::vector<unsigned char> Padding() const;
  void FillBytes(unsigned char value);
  // Deterministic content with varied alpha; floats sometimes a little above 1.
  void FillPattern(uint32_t seed);

  // Whether the pixels are premultiplied, and what the image properties report.
  bool premultiplied = false;
  double par = 1.0;

 private:
  Depth depth_;
  OfxRectI bounds_;
  int row_bytes_;
  std::vector<unsigned char> storage_;
  unsigned char* data_ = nullptr;
};

// ---- Effects, clips, parameters ---------------------------------------------------------------

class Effect;

struct Param {
  std::string name;
  std::string type;
  PropertySet props;
  Effect* owner = nullptr;
  std::vector<double> value;  // numeric parameters: one per dimension
  std::string text;           // String parameters
  std::map<double, std::vector<double>> keys;

  int Dimension() const;
  // The value at `time`: linear between keys for Double, Double2D and Integer (rounded), the
  // earlier key's value for the others; the constant value without keys.
  std::vector<double> ValueAt(double time) const;
};

struct Clip {
  std::string name;
  PropertySet props;
  Effect* owner = nullptr;
  std::shared_ptr<Image> image;  // what clipGetImage hands out (instances only)
  OfxRectD rod{0, 0, 0, 0};      // canonical region of definition
};

class Effect {
 public:
  explicit Effect(bool instance, std::string context);
  bool instance() const { return instance_; }
  const std::string& context() const { return context_; }

  Param* param(const std::string& name);
  Clip* clip(const std::string& name);
  const std::vector<std::unique_ptr<Param>>& params() const { return params_; }
  const std::vector<std::unique_ptr<Clip>>& clips() const { return clips_; }

  // Host-side value changes (no action is sent: see OfxTestHost::ChangeParam).
  void SetValue(const std::string& name, std::vector<double> value);
  void SetKey(const std::string& name, double time, std::vector<double> value);
  void SetText(const std::string& name, const std::string& text);

  PropertySet props;

  // The parameter set's handle stands for this effect.
  struct ParamSetRef {
    Effect* effect;
  } param_set_ref{this};

  // Used by the host.
  Param* AddParam(const std::string& type, const std::string& name);
  Clip* AddClip(const std::string& name);
  std::unique_ptr<Param>& ParamSlot(size_t i) { return params_[i]; }

 private:
  bool instance_;
  std::string context_;
  std::vector<std::unique_ptr<Param>> params_;
  std::vector<std::unique_ptr<Clip>> clips_;
};

// ---- What the plug-in did ---------------------------------------------------------------------

struct Message {
  std::string type, id, text;
  bool persistent = false;
};
struct ParamWrite {
  std::string param;
  std::string action;  // the action being run when it happened
  bool in_edit = false;
  std::vector<double> value;
  std::string text;
};
struct DrawCall {
  std::string what;  // "colour", "line width", "stipple", "draw", "text", "get colour"
  int code = 0;      // primitive, stipple pattern, standard colour or text alignment
  std::vector<double> values;  // colour components, width, or point coordinates x0 y0 x1 y1 ...
  std::string text;
};

// ---- The host ----------------------------------------------------------------------------------

// Sets flush-to-zero and denormals-are-zero on the calling thread, as some hosts run their
// threads (x86-64; elsewhere nothing).
void FlushDenormalsOnThisThread();
// Whether the calling thread's float state flushes denormals (results and inputs).
bool ThisThreadFlushesDenormals();

class OfxTestHost {
 public:
  OfxTestHost();
  ~OfxTestHost();  // destroys instances left, unloads and closes the binary
  OfxTestHost(const OfxTestHost&) = delete;
  OfxTestHost& operator=(const OfxTestHost&) = delete;

  // Loads the binary and checks it: the exports, OfxSetHost, the plug-in count and record, setHost.
  // Returns false with the reason in `error`.
  bool Open(const std::string& binary, std::string& error);
  // Load, Describe and DescribeInContext for each context the plug-in offers and the host supports.
  // Returns false with the reason in `error`.
  bool LoadAndDescribe(std::string& error);
  OfxStatus Unload();

  const OfxPlugin* plugin() const { return plugin_; }
  std::vector<std::string> exports_found;  // of OfxGetNumberOfPlugins, OfxGetPlugin, OfxSetHost
  int number_of_plugins = 0;
  OfxStatus set_host_status = -1;

  Effect* descriptor() { return descriptor_.get(); }
  Effect* context_descriptor(const std::string& context);

  // ---- Instances and actions ----
  // An instance with the context's parameters at their defaults and its clips unconnected.
  OfxStatus CreateInstance(const std::string& context, Effect** instance);
  OfxStatus DestroyInstance(Effect* instance);

  // Gives a clip of an instance its images; Output's image is what Render writes.
  void Connect(Effect* instance, const std::string& clip, std::shared_ptr<Image> image, OfxRectD canonical_rod);

  OfxStatus Action(const char* action, const void* handle, PropertySet* in, PropertySet* out);
  // A value change as the user makes it: Begin/InstanceChanged/End with kOfxPropType Parameter.
  OfxStatus ChangeParam(Effect* instance, const std::string& name, double time = 0,
                        const char* reason = kChangeUserEdited);
  OfxStatus GetClipPreferences(Effect* instance, PropertySet* out);
  OfxStatus GetRegionOfDefinition(Effect* instance, double time, double sx, double sy, OfxRectD* rod);
  // Begin/EndSequenceRender around one Render of `window` at `time`, scale (sx, sy).
  OfxStatus Render(Effect* instance, double time, double sx, double sy, OfxRectI window);
  OfxStatus IsIdentity(Effect* instance, double time, double sx, double sy, OfxRectI window, std::string* clip,
                       double* identity_time);
  // Describes, creates, draws through and destroys one overlay interact (version 1 or 2).
  OfxStatus DrawOverlay(Effect* instance, int version, double time, double sx, double sy);

  // ---- What the host does ----
  int abort_flag = 0;
  // abort() answers 1 from its nth call on (counted from 1), or once progressUpdate has been
  // called n times; -1: never.
  int abort_at_poll = -1;
  int abort_after_updates = -1;
  // progressUpdate answers kOfxStatReplyNo (cancel) from its nth call on; -1: never.
  int progress_no_at_update = -1;
  // Suites fetchSuite does not hand out, by name ("OfxProgressSuite"), as a host without them.
  std::set<std::string> left_out_suites;
  // Stand-ins for the property suite's answers to the plug-in's reads (a fuzzer's faults): each is
  // asked first and returns true with `status` set (and, for numbers and strings, the value
  // written) when it answers instead of the set.
  std::function<bool(const PropertySet& set, const std::string& name, int index, PropType type, void* value,
                     OfxStatus& status)>
      read_answer;
  std::function<bool(const PropertySet& set, const std::string& name, int& count, OfxStatus& status)>
      dimension_answer;
  // An instance starts with SupportsTiles 1 (the host's default), not the descriptor's value.
  bool instance_tiles_from_host_default = false;
  // Threads launched by multiThread run with flush-to-zero and denormals-are-zero set.
  bool flush_denormals = false;
  double current_time = 0;

  // ---- Records ----
  std::vector<std::string> actions;                     // action names in call order (effect entry)
  std::vector<std::pair<std::string, int>> fetches;     // suites asked for, in order
  std::vector<std::string> unknown_properties;          // "kind: name" asked or written but not held
  std::vector<std::string> misuse;                      // bad handles, wrong types, calls out of place
  std::vector<Message> messages;
  std::vector<ParamWrite> param_writes;
  std::vector<std::string> edits;                       // "begin <label>" / "end"
  std::vector<DrawCall> draw_calls;
  std::vector<std::string> progress;
  int abort_polls = 0;        // calls of abort()
  int progress_updates = 0;   // calls of progressUpdate
  int images_outstanding = 0;  // fetched and not released
  int memory_outstanding = 0;  // allocations not freed (both memory suites)
  int threads_launched = 0;

  // ---- Used by the suite functions ----
  static OfxTestHost* Current();
  std::recursive_mutex& lock() { return lock_; }
  bool IsLive(const void* object) const;
  void Track(const void* object);
  void Untrack(const void* object);
  void Misuse(const std::string& what);
  const void* FetchSuite(const char* name, int version);
  // The action the calling thread is in (threads spawned by multiThread share their caller's),
  // and that action's render scale: several actions may run at once on different threads.
  const std::string& current_action() const;
  double scale_x() const;
  double scale_y() const;
  bool in_edit = false;
  bool drawing = false;
  void* draw_context() { return &draw_context_token_; }
  std::vector<std::unique_ptr<PropertySet>> images_in_use;

 private:
  void ClearDescriptors();
  PropertySet MakeHostProperties() const;
  SharedLibrary library_;
  OfxPlugin* plugin_ = nullptr;
  OfxHost host_record_{};
  PropertySet host_props_{"host"};
  bool loaded_ = false;
  std::unique_ptr<Effect> descriptor_;
  std::map<std::string, std::unique_ptr<Effect>> context_descriptors_;
  std::vector<std::unique_ptr<Effect>> instances_;
  std::recursive_mutex lock_;
  std::set<const void*> live_;
  int renders_in_flight_ = 0;
  char draw_context_token_ = 0;
};

}  // namespace smeartrace::ofx_host
