// `smeartrace render`: checks everything that can be checked before the first pixel (controls,
// every frame's path, frame list, every input's presence, every output's directory, no output
// over a source), then renders the frames, each with its own control values and path,
// several at once, one module render command per frame, with the cores shared between frames at
// once and engine threads per frame; a writer thread encodes finished frames meanwhile.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "cli_error.h"
#include "commands/commands.h"
#include "controls/controls.h"
#include "field_preview.h"
#include "files/frame_sequence.h"
#include "files/interrupt_cleanup.h"
#include "files/source_protection.h"
#include "hosting/engine_budget.h"
#include "hosting/path_downsample.h"
#include "images/compression.h"
#include "images/frame_window.h"
#include "images/image_file.h"
#include "images/output_depth.h"
#include "paths/path_argument.h"
#include "paths/path_track.h"
#include "paths/path_warnings.h"
#include "terminal/debug_frame.h"
#include "terminal/frame_log.h"
#include "terminal/progress_bar.h"
#include "standard_error.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

struct Frame {
  int number = 0;
  std::string input;
  std::string output;
  std::string field;  // the --field-preview file written with this frame, or empty
};

struct Plan {
  std::vector<Frame> frames;
  bool sequence = false;  // INPUT is a frame pattern, with --frames or with the frames on disk
};

Plan PlanFrames(const RenderOptions& options) {
  std::vector<int> numbers;
  // A single image with --frames is a still to animate over: every frame reads it.
  const bool still_input = !IsFramePattern(options.input);
  if (options.frames) {
    numbers = ParseFrameList(*options.frames);
  } else {
    if (still_input) {
      if (IsFramePattern(options.output)) {
        throw UsageError("OUTPUT " + options.output + " is a frame pattern but INPUT " + options.input +
                         " is one image: to animate over a still, name the frames with --frames, such as "
                         "--frames 1-24 (every frame then reads " + options.input + ")");
      }
      return Plan{{Frame{0, options.input, options.output, ""}}, false};
    }
    // The files found name the range; a gap in it is more likely a lost frame than a wish.
    numbers = FramesOnDisk(options.input);
    for (size_t i = 1; i < numbers.size(); ++i) {
      if (numbers[i] != numbers[i - 1] + 1) {
        throw CliError("frame " + std::to_string(numbers[i - 1] + 1) + " of " + options.input + " is missing: found " +
                       std::to_string(numbers.front()) + " to " + std::to_string(numbers.back()) +
                       " on disk with gaps (name the frames to render with --frames)");
      }
    }
  }
  if (numbers.size() > 1 && !HasFramePattern(options.output)) {
    throw UsageError(std::string(options.frames ? "--frames" : "a sequence found on disk") +
                     " needs OUTPUT to be a frame pattern such as out/f.%04d.png");
  }
  Plan plan{{}, true};
  std::set<std::string> outputs;
  for (int n : numbers) {
    Frame frame{n, still_input ? options.input : FormatFrame(options.input, n), FormatFrame(options.output, n), ""};
    if (!outputs.insert(frame.output).second) {
      throw UsageError("--frames names frame " + std::to_string(n) + " twice");
    }
    plan.frames.push_back(std::move(frame));
  }
  return plan;
}

// Keys and per-frame paths belong to sequences; for a single image they are a mistake.
void CheckStillControls(const ControlTimeline& controls, const RenderOptions& options) {
  if (const std::vector<std::string> keyed = controls.KeyedOptions(); !keyed.empty()) {
    throw UsageError(keyed.front() + " has keys VALUE@FRAME: they need a frame sequence (--frames, or an INPUT "
                     "pattern whose files exist)");
  }
  if (IsFramePattern(options.path)) {
    throw UsageError("--path " + options.path + " is a frame pattern: it needs a frame sequence (--frames, or an "
                     "INPUT pattern whose files exist)");
  }
}

// A --field-preview pattern on a sequence names a picture per frame; any other name is the
// first frame's picture.
void NameFieldPreviews(Plan& plan, const std::optional<std::string>& field_preview) {
  if (!field_preview) return;
  if (plan.sequence && HasFramePattern(*field_preview)) {
    for (Frame& frame : plan.frames) frame.field = FormatFrame(*field_preview, frame.number);
  } else {
    plan.frames.front().field = *field_preview;
  }
}

// The frames whose input is missing: an error for the run, or with --on-error skip each one
// a failed frame (returned) while the others render.
std::vector<size_t> CheckFrames(const std::vector<Frame>& frames, bool skip_missing) {
  std::vector<size_t> missing;
  for (size_t i = 0; i < frames.size(); ++i) {
    std::error_code error;
    if (fs::exists(frames[i].input, error)) continue;
    if (!skip_missing) throw CliError("cannot read " + frames[i].input + ": no such file");
    missing.push_back(i);
  }
  // One probe per output directory is enough to know the directory takes new files.
  std::set<fs::path> directories;
  for (const Frame& frame : frames) {
    const fs::path dir = fs::path(frame.output).parent_path();
    if (directories.insert(dir).second) {
      CheckOutputFile(frame.output);
    } else if (fs::is_directory(frame.output)) {
      throw CliError("cannot write " + frame.output + ": it is a directory");
    }
  }
  for (const Frame& frame : frames) {
    if (!frame.field.empty()) CheckOutputFile(frame.field);
  }
  return missing;
}

}  // namespace

PF_RationalScale ParseDownsample(const std::string& text) {
  const auto bad = [&] {
    return UsageError("bad --downsample \"" + text + "\": use NUM/DEN with positive whole numbers, such as 1/2");
  };
  const size_t slash = text.find('/');
  if (slash == std::string::npos) throw bad();
  int64_t num = 0, den = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [p, e1] = std::from_chars(begin, begin + slash, num);
  if (e1 != std::errc() || p != begin + slash) throw bad();
  auto [q, e2] = std::from_chars(begin + slash + 1, end, den);
  if (e2 != std::errc() || q != end) throw bad();
  if (num <= 0 || den <= 0 || num > INT32_MAX || den > INT32_MAX) throw bad();
  return PF_RationalScale{static_cast<A_long>(num), static_cast<A_u_long>(den)};
}

CoreShare ShareCores(unsigned jobs, unsigned threads, size_t frames, unsigned cores) {
  cores = std::max(1u, cores);
  const unsigned most_jobs = static_cast<unsigned>(std::clamp<size_t>(frames, 1, 1024));
  if (jobs == 0 && threads == 0) jobs = std::min(most_jobs, cores);
  if (jobs == 0) jobs = std::max(1u, cores / threads);
  jobs = std::min(jobs, most_jobs);
  if (threads == 0) threads = std::max(1u, cores / jobs);
  return CoreShare{jobs, threads};
}

namespace {

// A rendered frame on its way to the writer.
struct Rendered {
  size_t index;
  ImageFile input;  // kept for its metadata
  preview::ArgbImage output;
};

// A small queue between the render workers and the writer: workers block when it is full, so
// only a few finished frames wait in memory.
class WriteQueue {
 public:
  explicit WriteQueue(size_t capacity) : capacity_(std::max<size_t>(1, capacity)) {}
  void Push(Rendered frame) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return items_.size() < capacity_; });
    items_.push_back(std::move(frame));
    ready_.notify_one();
  }
  // Empty once the queue is closed and drained.
  std::optional<Rendered> Pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    Rendered frame = std::move(items_.front());
    items_.pop_front();
    room_.notify_one();
    return frame;
  }
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

 private:
  size_t capacity_;
  std::mutex mutex_;
  std::condition_variable room_, ready_;
  std::deque<Rendered> items_;
  bool closed_ = false;
};

// The channels a sequence's files gain (see OutputChannels), decided on its first frame once it
// is rendered (or, where frames fail and are skipped, the first in frame order that renders) and
// kept for every frame, so a sequence never changes its channels between frames. The writer
// waits for the decision; a run that stops releases it.
class SequenceChannels {
 public:
  explicit SequenceChannels(size_t frames) : settled_(frames, false), offered_(frames) {}
  // Whether frame `index` could still be the one that decides: no earlier frame has offered a
  // layout yet.
  bool Undecided(size_t index) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < index; ++i) {
      if (settled_[i] && offered_[i]) return false;
    }
    return true;
  }
  // Frame `index` rendered and offers its layout, or failed (nullopt) and offers none.
  void Settle(size_t index, std::optional<OutputChannels> channels) {
    std::lock_guard lock(mutex_);
    if (settled_[index]) return;
    settled_[index] = true;
    offered_[index] = channels;
    decided_.notify_all();
  }
  // The run stops: no layout will come.
  void Abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    decided_.notify_all();
  }
  // The layout of the first frame, in frame order, that rendered: waits until every frame before
  // it has settled. Empty when the run stopped before a layout was decided.
  std::optional<OutputChannels> Wait() {
    std::unique_lock lock(mutex_);
    std::optional<OutputChannels> found;
    decided_.wait(lock, [&] {
      for (size_t i = 0; i < settled_.size(); ++i) {
        if (!settled_[i]) return abandoned_;
        if (offered_[i]) {
          found = offered_[i];
          return true;
        }
      }
      return true;
    });
    return found;
  }

 private:
  std::mutex mutex_;
  std::condition_variable decided_;
  std::vector<bool> settled_;
  std::vector<std::optional<OutputChannels>> offered_;
  bool abandoned_ = false;
};

struct FrameTimes {
  double read = 0.0, write = 0.0;
  PhaseTimings engine;
};

// Light stored at zero alpha (an additive glow in an EXR) that the render changed is not in the
// output: the effect carries colour only under alpha.
std::string LostLightWarning(const std::string& input, size_t pixels) {
  if (pixels == 0) return "";
  return input + ": the render loses the light of " + std::to_string(pixels) + " pixel" + (pixels == 1 ? "" : "s") +
         " stored at zero alpha (the effect carries colour only under alpha)";
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PrintTimings(const std::vector<Frame>& frames, const std::vector<FrameTimes>& times, bool sequence) {
  auto line = [](const std::string& label, const FrameTimes& t) {
    char part[64];
    std::string text = label + ": read ";
    std::snprintf(part, sizeof part, "%.3f s", t.read);
    text += part;
    for (int32_t phase = 0; phase < kPhaseCount; ++phase) {
      std::snprintf(part, sizeof part, ", %s %.3f s", kPhaseNames[phase], t.engine.seconds[phase]);
      text += part;
    }
    std::snprintf(part, sizeof part, ", write %.3f s\n", t.write);
    WriteStandardError(text + part);
  };
  FrameTimes total;
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameTimes& t = times[i];
    if (sequence) line("frame " + std::to_string(frames[i].number), t);
    total.read += t.read, total.write += t.write;
    total.engine += t.engine;
  }
  line(sequence ? "all frames" : "timings", total);
}

}  // namespace

void RunRender(const EffectModule& module, const ControlTimeline& controls, const RenderOptions& options) {
  const auto run_start = std::chrono::steady_clock::now();
  const PF_RationalScale downsample = ParseDownsample(options.downsample);
  Plan plan = PlanFrames(options);
  NameFieldPreviews(plan, options.field_preview);
  const std::vector<Frame>& frames = plan.frames;
  if (!plan.sequence) CheckStillControls(controls, options);
  std::vector<int> numbers;
  if (plan.sequence) {
    for (const Frame& frame : frames) numbers.push_back(frame.number);
  }
  // The frames of a single image count as one, numbered 0, for the interrupt's line.
  InterruptReport interrupt_report(plan.sequence ? numbers : std::vector<int>{0},
                                   options.json_log ? InterruptLog::kJson : InterruptLog::kText);
  const PathTrack path = PathTrack::Load(options.path, options.path_id, numbers, options.limits.max_path_vertices);
  // A single image has no other frames to go on with: --on-error skip is for sequences.
  const bool skip = options.skip_failed_frames && plan.sequence;
  const std::vector<size_t> missing = CheckFrames(frames, skip);
  {
    std::vector<std::string> inputs, outputs, fields;
    for (const Frame& frame : frames) {
      inputs.push_back(frame.input), outputs.push_back(frame.output);
      if (!frame.field.empty()) fields.push_back(frame.field);
    }
    RefuseOverwritingSources(inputs, outputs, fields);
  }
  if (options.pixels.depth) CheckOutputDepth(frames[0].output, CheckOutputFile(frames[0].output), *options.pixels.depth);
  if (options.pixels.compression) {
    CheckCompression(frames[0].output, CheckOutputFile(frames[0].output), *options.pixels.compression);
  }
  const CoreShare share = ShareCores(options.jobs, options.threads, frames.size(), std::thread::hardware_concurrency());
  const PngCompression png = options.png_compression == "smallest" ? PngCompression::kSmallest : PngCompression::kFast;

  // A person at a terminal sees the bar and a line per written file; a log (standard error not a
  // terminal, or --verbose, whose debug lines would break the bar) gets a plain line per file.
  const bool at_terminal = ProgressBar::WantedOnStderr(options.quiet) && !options.verbose && !options.json_log;
  const LogMode log_mode = options.quiet      ? LogMode::kNone
                           : options.json_log ? LogMode::kJson
                           : at_terminal      ? LogMode::kTerminal
                                              : LogMode::kText;
  ProgressBar bar(frames.size(), at_terminal);
  FrameLog log(log_mode, bar);
  std::vector<FrameTimes> times(frames.size());
  std::vector<std::chrono::steady_clock::time_point> started(frames.size());
  PathWarningLog path_warnings;
  std::vector<std::string> warnings(frames.size());
  std::vector<WriteNotes> notes(frames.size());
  enum FrameState : uint8_t { kPending, kWritten, kFailed };
  std::vector<std::atomic<uint8_t>> state(frames.size());
  for (auto& s : state) s = kPending;
  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};  // a frame failed and --on-error is stop
  std::mutex error_mutex;
  std::string first_error;
  SequenceChannels sequence_channels(frames.size());
  const auto frame_of = [&](const Frame& frame) { return plan.sequence ? std::optional(frame.number) : std::nullopt; };
  auto fail = [&](size_t index, const std::string& message) {
    const Frame& frame = frames[index];
    state[index] = kFailed;
    // A failed frame offers no channel layout; the next frame that renders decides it.
    sequence_channels.Settle(index, std::nullopt);
    if (skip) {
      log.Failed(frame_of(frame), frame.input, message);
      bar.ReportWrite(index, 1.0f);
      return;
    }
    {
      std::lock_guard lock(error_mutex);
      if (first_error.empty()) {
        first_error = frames.size() > 1 ? "frame " + std::to_string(frame.number) + ": " + message : message;
        if (options.json_log) log.Failed(frame_of(frame), frame.input, message);
      }
      stopped = true;
    }
    sequence_channels.Abandon();
  };
  for (size_t index : missing) fail(index, "cannot read " + frames[index].input + ": no such file");
  // Runs one step of a frame, turning every failure into the frame's error.
  auto guarded = [&](size_t index, auto&& step) {
    try {
      step();
    } catch (const CliError& e) {
      fail(index, e.what());
    } catch (const preview::ImageSizeError& e) {
      fail(index, e.what());
    } catch (const std::bad_alloc&) {
      fail(index, "out of memory");
    } catch (const std::exception& e) {
      fail(index, std::string("unexpected failure: ") + e.what());
    }
  };

  // Frames are read and rendered by the workers and written by one writer, so a frame is
  // encoded while the next ones are read and rendered.
  WriteQueue queue(share.jobs);
  std::thread writer([&] {
    while (std::optional<Rendered> done = queue.Pop()) {
      const size_t i = done->index;
      const Frame& frame = frames[i];
      guarded(i, [&] {
        const auto start = std::chrono::steady_clock::now();
        WriteOptions write{png, options.pixels.depth, options.pixels.compression, std::nullopt, {}};
        if (frames.size() > 1) {
          write.channels = sequence_channels.Wait();
          if (!write.channels) return;  // the run stops on an earlier frame's error
        }
        write.progress = [&bar, i](float portion) { bar.ReportWrite(i, portion); };
        notes[i] = WriteImageFile(frame.output, done->output, &done->input, write);
        warnings[i] = LostLightWarning(frame.input, LostLightAtZeroAlpha(done->input, done->output));
        times[i].write = SecondsSince(start);
        state[i] = kWritten;
        interrupt_report.Finished(i);
        bar.ReportWrite(i, 1.0f);
        log.Written(WrittenFile{frame_of(frame), frame.output, SecondsSince(started[i]), path.Description(frame.number)});
      });
    }
  });

  auto worker = [&] {
    for (size_t i; !stopped && (i = next++) < frames.size();) {
      const Frame& frame = frames[i];
      if (state[i] == kFailed) {
        bar.Report(i, 1, 1);
        continue;
      }
      guarded(i, [&] {
        auto start = started[i] = std::chrono::steady_clock::now();
        ImageFile input =
            ReadImageFile(frame.input, ReadOptions{options.limits.max_pixels, options.pixels.keep_hidden_colour,
                                                   options.pixels.linear, options.pixels.part});
        times[i].read = SecondsSince(start);
        const std::vector<PF_ParamDef> params = controls.At(frame.number);
        const BlurSettings settings = EngineSettings(params, downsample);
        // The module gets the whole frame, the path in its pixels (see images/frame_window.h).
        const FrameWindow& window = input.window;
        const std::optional<preview::ArgbImage> canvas =
            window.whole() ? std::nullopt : std::optional(PlaceOnCanvas(input.image, window));
        const preview::ArgbImage& frame_image = canvas ? *canvas : input.image;
        // A host at a preview resolution hands the path over in the downsampled layer's pixels.
        const std::vector<PF_PathVertex> frame_path =
            PathOnCanvas(DownsamplePath(path.At(frame.number), downsample), window);
        path_warnings.Check(frame.number, frame_path, settings, frame_image.width, frame_image.height);
        preview::ArgbImage output(frame_image.depth, frame_image.width, frame_image.height);
        RenderRequest request;
        request.input = &frame_image;
        request.output = &output;
        request.params = params;
        request.path = frame_path;
        std::map<A_long, std::vector<PF_PathVertex>> paths_at;
        if (path.animated()) {
          request.path_at = [&](A_long at) -> std::span<const PF_PathVertex> {
            auto [moved, fresh] = paths_at.try_emplace(at);
            if (fresh) moved->second = PathOnCanvas(DownsamplePath(path.At(at), downsample), window);
            return moved->second;
          };
        }
        request.downsample = downsample;
        request.current_time = frame.number;
        request.progress = [&bar, i](int32_t current, int32_t total) { bar.Report(i, current, total); };
        {
          const ScopedEngineBudget budget(static_cast<int32_t>(share.threads),
                                          options.timings ? &times[i].engine : nullptr);
          t_debug_frame = frame_of(frame);
          module.Render(request);
          t_debug_frame.reset();
        }
        if (!frame.field.empty()) {
          const auto field_start = std::chrono::steady_clock::now();
          const preview::ArgbImage field =
              preview::RenderFieldPreview(frame_path, output.width, output.height, settings);
          WriteImageFile(frame.field, field);
          log.Written(WrittenFile{frame_of(frame), frame.field, SecondsSince(field_start),
                                  path.Description(frame.number), true});
        }
        if (canvas) output = CutToDataWindow(output, window);
        if (frames.size() > 1 && sequence_channels.Undecided(i)) {
          const WriteOptions write{png, options.pixels.depth, options.pixels.compression, std::nullopt, {}};
          sequence_channels.Settle(
              i, ChooseOutputChannels(output, input, WrittenChannelType(frame.output, output, &input, write)));
        }
        queue.Push(Rendered{i, std::move(input), std::move(output)});
      });
      if (state[i] == kFailed) bar.Report(i, 1, 1);
    }
  };

  {
    std::vector<std::jthread> threads;
    for (unsigned t = 1; t < share.jobs; ++t) threads.emplace_back(worker);
    worker();
  }
  queue.Close();
  writer.join();
  bar.Finish();
  RunTally tally;
  tally.frames = frames.size();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (state[i] == kWritten) tally.written.push_back(frames[i].number);
    if (state[i] == kFailed) tally.failed.push_back(frames[i].number);
  }
  tally.seconds = SecondsSince(run_start);
  tally.exit_status = tally.failed.empty() ? kExitOk : skip ? kExitFramesFailed : kExitFailure;
  if (!stopped) path_warnings.Print(frames.size());
  for (const std::string& warning : warnings) {
    if (!warning.empty()) WriteStandardError("smeartrace: warning: " + warning + "\n");
  }
  // What the writes had to do is the same for every frame: said once, of the run's own names.
  // (a frame's own, such as transparency a sequence's layout cannot hold, joins them once).
  std::vector<std::string> said;
  for (const WriteNotes& note : notes) {
    for (const std::string& warning : WriteWarnings(note, options.input, options.output)) {
      if (std::find(said.begin(), said.end(), warning) != said.end()) continue;
      said.push_back(warning);
      WriteStandardError("smeartrace: warning: " + warning + "\n");
    }
  }
  if (options.timings) PrintTimings(frames, times, plan.sequence);
  // A run stopped by its first failure ends with that error alone, unless a parser reads the log.
  if (!stopped || options.json_log) log.Tally(tally);
  if (stopped) throw CliError(first_error);
  if (!tally.failed.empty()) {
    const std::string list = FrameListText(tally.failed);
    throw CliError(std::to_string(tally.failed.size()) + " of " + std::to_string(frames.size()) +
                       (frames.size() == 1 ? " frame" : " frames") + " failed: " + list +
                       " (render them again with --frames " + list + ")",
                   kExitFramesFailed);
  }
}

}  // namespace smeartrace::cli
