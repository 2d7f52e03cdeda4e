// Cutting an extent (rows, columns, tiles, sample counts) into equal chunks, in arithmetic that
// cannot overflow for any extent an int32 holds, and running the chunks on the pool: the one way
// every phase of the fast schedule shares its work out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

namespace smeartrace {
class TaskRunner;
}

namespace smeartrace::fast {

// Chunks of `per` covering [0, extent), extent >= 0.
inline int32_t ChunkCount(int32_t extent, int32_t per) { return extent / per + (extent % per != 0 ? 1 : 0); }

// First and one-past-last index of chunk `chunk`.
inline int32_t ChunkBegin(int32_t chunk, int32_t per) { return static_cast<int32_t>(int64_t{chunk} * per); }
inline int32_t ChunkEnd(int32_t chunk, int32_t per, int32_t extent) {
  return static_cast<int32_t>(std::min<int64_t>(extent, (int64_t{chunk} + 1) * per));
}

// Calls chunk(begin, end) for every chunk of [0, extent) in order, on this thread.
template <class Chunk>
void ForEachChunk(int32_t extent, int32_t per, Chunk&& chunk) {
  const int32_t count = ChunkCount(extent, per);
  for (int32_t c = 0; c < count; ++c) chunk(ChunkBegin(c, per), ChunkEnd(c, per, extent));
}

// Runs task(begin, end, slot) for every chunk of [0, extent) on the pool's threads (`slot` names
// the thread, for its scratch). `done(end)`, when given, runs on the calling thread each time the
// chunks finished without a gap from 0 grow; `end` is where they now reach.
void RunInChunks(TaskRunner& pool, int32_t extent, int32_t per,
                 const std::function<void(int32_t begin, int32_t end, int32_t slot)>& task,
                 const std::function<void(int32_t end)>& done = {});

}  // namespace smeartrace::fast
