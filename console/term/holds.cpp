#include "console/term/holds.h"

#include <algorithm>

#include "console/numbers.h"

namespace con {

void HoldTracker::NewPress(State& s) {
  if (s.shown) s.need_gap = true;
  s.need_show = true;
}

void HoldTracker::Press(Key key, int64_t now) {
  State& s = s_[Index(key)];
  if (release_events_) {
    if (s.down) return;  // an autorepeat not marked as one
    s.down = true;
    NewPress(s);
    return;
  }
  const int64_t gap = SaturatingSub(now, s.last);
  bool continues = s.any && gap <= t_.repeat_gap_ms;
  if (continues) {
    s.repeating = true;
    s.interval = std::max<int64_t>(gap, 0);
  } else {
    // A jump key's every press must count; a drift key still held through
    // the autorepeat delay sees its first repeat here and simply stays held.
    if (IsJump(key) || !InferredHeld(key, s, now)) NewPress(s);
    s.repeating = false;
  }
  s.last = now;
  s.any = true;
  if (!IsJump(key)) {
    // Pressing the other direction ends this one's autorepeat: the player
    // has switched, and right would win over a lingering left.
    State& other = s_[Index(key == Key::Left ? Key::Right : Key::Left)];
    other.any = other.repeating = other.need_show = false;
  }
}

void HoldTracker::Repeat(Key key, int64_t now) {
  if (!release_events_) {
    Press(key, now);
    return;
  }
  State& s = s_[Index(key)];
  if (!s.down) {  // its press was lost (focus came back with the key down)
    s.down = true;
    NewPress(s);
  }
}

void HoldTracker::Release(Key key, int64_t) { s_[Index(key)].down = false; }

void HoldTracker::ReleaseAll() {
  for (State& s : s_) {
    s.down = s.any = s.repeating = s.need_show = false;
  }
}

bool HoldTracker::InferredHeld(Key key, const State& s, int64_t now) const {
  if (!s.any) return false;
  const int64_t quiet = SaturatingSub(now, s.last);
  if (IsJump(key)) return quiet < t_.jump_release_ms;
  if (!s.repeating) return quiet < t_.first_repeat_wait_ms;
  int64_t limit = std::clamp(s.interval * t_.repeat_intervals_to_release, t_.repeat_release_min_ms,
                             t_.repeat_release_max_ms);
  return quiet < limit;
}

void HoldTracker::NextFrame() {
  for (State& s : s_) s.answered = false;
}

bool HoldTracker::Held(Key key, int64_t now) {
  State& s = s_[Index(key)];
  if (s.answered) return s.shown;
  s.answered = true;
  if (s.need_gap) {
    s.need_gap = false;
    s.shown = false;
    return false;
  }
  if (s.need_show) {
    s.need_show = false;
    s.shown = true;
    return true;
  }
  s.shown = release_events_ ? s.down : InferredHeld(key, s, now);
  return s.shown;
}

}  // namespace con
