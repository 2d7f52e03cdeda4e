// The pool's tasks as chunks of an extent.
#include "fast/chunks.h"

#include "thread_pool.h"

namespace smeartrace::fast {

void RunInChunks(TaskRunner& pool, int32_t extent, int32_t per,
                 const std::function<void(int32_t begin, int32_t end, int32_t slot)>& task,
                 const std::function<void(int32_t end)>& done) {
  // An empty or negative extent starts no task and never calls done.
  if (extent <= 0) return;
  std::function<void(int32_t)> prefix_done;
  // The pool counts finished chunks; this turns that count into an index: with extent 25 and per
  // 10, prefixes 2 and 3 give 20 and 25, and prefix 0 gives 0.
  if (done) prefix_done = [&](int32_t prefix) { done(prefix == 0 ? 0 : ChunkEnd(prefix - 1, per, extent)); };
  pool.Run(
      ChunkCount(extent, per),
      [&](int32_t chunk, int32_t slot) { task(ChunkBegin(chunk, per), ChunkEnd(chunk, per, extent), slot); },
      prefix_done);
}

}  // namespace smeartrace::fast
