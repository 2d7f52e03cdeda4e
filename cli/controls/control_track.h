// One control's value over the frames of a sequence, as a host animates it: a single value, or
// keys VALUE@FRAME with the value between two keys linear (or stepped, for switches) and held
// before the first key and after the last.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace smeartrace::cli {

// One comma-separated piece of a control's text: the value as written and, for a key, its frame.
struct KeyText {
  std::string value;
  std::optional<int> frame;
};

// "12.5" -> one piece without a frame; "0@1,100@24" -> two keys. Throws std::invalid_argument
// with the reason for malformed text: an empty piece, a frame that is not a whole number of at
// least 0, a plain value among keys, or two keys at one frame.
std::vector<KeyText> SplitKeys(const std::string& text);

enum class Between { kLinear, kRounded, kStep };

class ControlTrack {
 public:
  struct Key {
    int frame;
    double value;
  };
  // A value that does not change.
  explicit ControlTrack(double value);
  // Keys in any order, at distinct frames (SplitKeys refuses the same frame twice); at least one.
  ControlTrack(std::vector<Key> keys, Between between);

  bool keyed() const { return keys_.size() > 1; }
  // The value at `frame`: a key's own value exactly at its frame; between two keys the straight
  // line between them (kLinear), that rounded to the nearest whole number (kRounded, for integer
  // controls), or the earlier key's value (kStep, for switches); outside the keys the nearest key.
  double At(int frame) const;

 private:
  std::vector<Key> keys_;  // ascending frames
  Between between_ = Between::kStep;
};

}  // namespace smeartrace::cli
