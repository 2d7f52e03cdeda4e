// `smeartrace render`: checks everything that can be checked before the first pixel (controls,
// path, frame list, every input's presence, every output's directory), then renders the frames,
// several at once, one module render command per frame.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "cli_error.h"
#include "commands.h"
#include "field_preview.h"
#include "frame_sequence.h"
#include "image_file.h"
#include "path_argument.h"
#include "progress_bar.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

// number is 0 for the single frame of a render without --frames.
struct Frame {
  int number = 0;
  std::string input;
  std::string output;
};

std::vector<Frame> PlanFrames(const RenderOptions& options) {
  if (!options.frames) {
    // Without --frames, INPUT and OUTPUT are used as given, patterns or not.
    return {Frame{0, options.input, options.output}};
  }
  const std::vector<int> numbers = ParseFrameList(*options.frames);
  if (!HasFramePattern(options.input)) {
    throw UsageError("--frames needs INPUT to be a frame pattern such as in/f.%04d.png");
  }
  // A single listed frame may write to a fixed OUTPUT name.
  if (numbers.size() > 1 && !HasFramePattern(options.output)) {
    throw UsageError("--frames needs OUTPUT to be a frame pattern such as out/f.%04d.png");
  }
  std::vector<Frame> frames;
  std::set<std::string> outputs;
  for (int n : numbers) {
    Frame frame{n, FormatFrame(options.input, n), FormatFrame(options.output, n)};
    // The same output twice, as from a number repeated in the list, would make one frame overwrite
    // another, so it is refused.
    if (!outputs.insert(frame.output).second) {
      throw UsageError("--frames names frame " + std::to_string(n) + " twice");
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

void CheckFrames(const std::vector<Frame>& frames, const std::optional<std::string>& field_preview) {
  for (const Frame& frame : frames) {
    std::error_code error;
    // The error_code overload makes an unreadable path report false instead of throwing.
    if (!fs::exists(frame.input, error)) throw CliError("cannot read " + frame.input + ": no such file");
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
  if (field_preview) CheckOutputFile(*field_preview);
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
  // from_chars rejects a sign, spaces and trailing text, so "+1/2" and "1/2x" are refused; a
  // number too large for int64 fails with an error code.
  auto [p, e1] = std::from_chars(begin, begin + slash, num);
  if (e1 != std::errc() || p != begin + slash) throw bad();
  auto [q, e2] = std::from_chars(begin + slash + 1, end, den);
  if (e2 != std::errc() || q != end) throw bad();
  // With "1/2" this gives {1, 2}; zero, negative and over-32-bit parts are refused.
  if (num <= 0 || den <= 0 || num > INT32_MAX || den > INT32_MAX) throw bad();
  return PF_RationalScale{static_cast<A_long>(num), static_cast<A_u_long>(den)};
}

void RunRender(const EffectModule& module, std::vector<PF_ParamDef> params, const RenderOptions& options) {
  const PF_RationalScale downsample = ParseDownsample(options.downsample);
  const std::vector<PF_PathVertex> vertices = LoadPathArgument(options.path, options.path_id);
  const std::vector<Frame> frames = PlanFrames(options);
  CheckFrames(frames, options.field_preview);

  ProgressBar bar(frames.size(), ProgressBar::WantedOnStderr(options.quiet));
  // Workers share next: each takes the following index atomically, so every frame is rendered by
  // exactly one worker.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex error_mutex;
  std::string first_error;
  // Only the first failure's message is kept; the frame number is added only when there are
  // several frames.
  auto fail = [&](const Frame& frame, const std::string& message) {
    std::lock_guard lock(error_mutex);
    if (first_error.empty()) {
      first_error = frames.size() > 1 ? "frame " + std::to_string(frame.number) + ": " + message : message;
    }
    failed = true;
  };

  auto worker = [&] {
    // Once any frame fails, workers take no new frames, but frames already under way run to their
    // end.
    for (size_t i; !failed && (i = next++) < frames.size();) {
      const Frame& frame = frames[i];
      try {
        const ImageFile input = ReadImageFile(frame.input);
        ArgbImage output(input.image.depth, input.image.width, input.image.height);
        RenderRequest request;
        request.input = &input.image;
        request.output = &output;
        request.params = params;
        request.path = vertices;
        request.downsample = downsample;
        request.current_time = frame.number;
        // i is captured by value so that each frame reports into its own slot of the bar.
        request.progress = [&bar, i](int32_t current, int32_t total) { bar.Report(i, current, total); };
        module.Render(request);
        WriteImageFile(frame.output, output, &input);
        // The field preview is rendered once, from the first planned frame, at that frame's output
        // size.
        if (i == 0 && options.field_preview) {
          const ArgbImage field = RenderFieldPreview(vertices, output.width, output.height,
                                                     PreviewSettings(params, downsample));
          WriteImageFile(*options.field_preview, field);
        }
        bar.Report(i, 1, 1);
      } catch (const CliError& e) {
        fail(frame, e.what());
      } catch (const std::bad_alloc&) {
        fail(frame, "out of memory");
      } catch (const std::exception& e) {
        fail(frame, std::string("unexpected failure: ") + e.what());
      }
    }
  };

  // A jobs value of 0 means one per hardware thread; hardware_concurrency may return 0, hence the
  // floor of 1. The count is then capped at the number of frames.
  unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  jobs = static_cast<unsigned>(std::min<size_t>(jobs, frames.size()));
  if (jobs <= 1) {
    worker();
  } else {
    // The jthreads join when this block ends, so Finish and the throw run only after every worker
    // has stopped.
    std::vector<std::jthread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(worker);
  }
  bar.Finish();
  if (failed) throw CliError(first_error);
}

}  // namespace smeartrace::cli
