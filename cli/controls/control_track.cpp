// Keys are parsed as text pieces first so that each control can read and range-check the values
// in its own type and name itself in the message; interpolation works in double precision, the
// precision in which a host hands slider values to an effect.
#include "control_track.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>

namespace smeartrace::cli {

std::vector<KeyText> SplitKeys(const std::string& text) {
  std::vector<KeyText> pieces;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (piece.empty()) throw std::invalid_argument("an empty value");
    KeyText key;
    const size_t at = piece.find('@');
    key.value = piece.substr(0, at);
    if (at != std::string::npos) {
      const std::string frame = piece.substr(at + 1);
      int number = -1;
      const auto [end, error] = std::from_chars(frame.data(), frame.data() + frame.size(), number);
      if (key.value.empty() || frame.empty() || error != std::errc() || end != frame.data() + frame.size() ||
          number < 0) {
        throw std::invalid_argument("\"" + piece + "\" is not a key VALUE@FRAME with a frame number of 0 or more");
      }
      key.frame = number;
    }
    pieces.push_back(std::move(key));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (pieces.size() > 1 || pieces.front().frame) {
    std::set<int> frames;
    for (const KeyText& key : pieces) {
      if (!key.frame) throw std::invalid_argument("\"" + key.value + "\" has no @FRAME among keys");
      if (!frames.insert(*key.frame).second) {
        throw std::invalid_argument("two keys at frame " + std::to_string(*key.frame));
      }
    }
  }
  return pieces;
}

ControlTrack::ControlTrack(double value) : keys_{{0, value}} {}

ControlTrack::ControlTrack(std::vector<Key> keys, Between between) : keys_(std::move(keys)), between_(between) {
  if (keys_.empty()) throw std::invalid_argument("a control track needs a key");
  std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
}

double ControlTrack::At(int frame) const {
  if (frame <= keys_.front().frame) return keys_.front().value;
  if (frame >= keys_.back().frame) return keys_.back().value;
  const auto after = std::upper_bound(keys_.begin(), keys_.end(), frame,
                                      [](int f, const Key& key) { return f < key.frame; });
  const Key& b = *after;
  const Key& a = *(after - 1);
  if (frame == a.frame || between_ == Between::kStep) return a.value;
  // std::lerp is exact at both ends and never leaves [a, b], so a value between keys stays
  // inside the range both keys were checked against.
  const double t = static_cast<double>(frame - a.frame) / static_cast<double>(b.frame - a.frame);
  const double value = std::lerp(a.value, b.value, t);
  return between_ == Between::kRounded ? std::round(value) : value;
}

}  // namespace smeartrace::cli
