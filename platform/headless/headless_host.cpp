// The virtual-time host: the clock moves only when the program waits or polls, shots and
// scripted keys fall due as it moves, and every seed, tone, key, file write and the end
// go to the trace as lines that are the same on every machine.
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/keyboard.h"
#include "platform/kit/keys.h"
#include "platform/screen.h"

namespace qm {
namespace {

// Fixed six decimals without the C locale's say in the decimal point.
std::string Seconds(double t) {
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, t, std::chars_format::fixed, 6);
  if (ec != std::errc{}) return "?";
  return std::string(text, end);
}

// The shortest text that reads back as the same value. The game seeds with a clock
// reading, a float; shown as a float it reads 43199.96 rather than 43199.9609375.
std::string ShortestNumber(double x) {
  char text[64];
  std::to_chars_result result;
  const auto as_float = static_cast<float>(x);
  if (std::isfinite(x) && static_cast<double>(as_float) == x) {
    result = std::to_chars(text, text + sizeof text, as_float);
  } else {
    result = std::to_chars(text, text + sizeof text, x);
  }
  if (result.ec != std::errc{}) return "?";
  return std::string(text, result.ptr);
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
  // Keys written out of order are still typed when their time comes.
  std::stable_sort(options_.keys.begin(), options_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.time < b.time; });
}

void HeadlessHost::ShotAt(double time, std::function<void(const FrameImage&)> take) {
  auto at = std::upper_bound(shots_.begin(), shots_.end(), time,
                             [](double t, const PendingShot& s) { return t < s.time; });
  shots_.insert(at, PendingShot{time, std::move(take)});
}

void HeadlessHost::OnTrace(std::function<void(const std::string&)> sink) {
  trace_sinks_.push_back(std::move(sink));
}

void HeadlessHost::TraceEnd(int status) { Trace(Seconds(now_) + " end " + std::to_string(status)); }

void HeadlessHost::Attach(const Screen& screen, Keyboard& keyboard) {
  screen_ = &screen;
  keyboard_ = &keyboard;
}

void HeadlessHost::WaitUntil(double t) {
  if (t > now_) AdvanceTo(t);
}

void HeadlessHost::Poll(bool idle) {
  double t = now_ + kPollStep;
  if (idle) {
    // Nothing on the screen or the speaker moves until the next key comes in.
    const double next = next_key_ < options_.keys.size() ? options_.keys[next_key_].time
                                                         : options_.until;
    t = std::max(t, next);
  }
  AdvanceTo(t);
}

void HeadlessHost::ToneScheduled(const Tone& tone) {
  if (options_.keep_tones) tones_.push_back(tone);
  Trace(Seconds(tone.start) + " tone " + std::to_string(tone.frequency) + " " +
        std::to_string(tone.periods));
}

void HeadlessHost::SoundStopped(double at) {
  if (options_.keep_tones) stops_.push_back(at);
}

void HeadlessHost::FileWritten(std::string_view name, int64_t position,
                               std::span<const uint8_t> bytes) {
  Trace(Seconds(now_) + " write " + std::string(name) + " " + std::to_string(position) + " " +
        Hex(bytes));
}

void HeadlessHost::RandomSeeded(double x) { Trace(Seconds(now_) + " seed " + ShortestNumber(x)); }

void HeadlessHost::AdvanceTo(double t) {
  const double target = std::min(t, options_.until);
  if (!shots_.empty() && shots_.front().time <= target) {
    auto due = shots_.begin();
    while (due != shots_.end() && due->time <= target) ++due;
    // Taken out of the list before the callbacks run, so that a callback may ask for
    // another shot.
    std::vector<PendingShot> taken(std::make_move_iterator(shots_.begin()),
                                   std::make_move_iterator(due));
    shots_.erase(shots_.begin(), due);
    // The screen stands still until `target`; only the blink may differ between shots.
    FrameImage image;
    for (auto& shot : taken) {
      RenderFrameAt(*screen_, shot.time, image);
      shot.take(image);
    }
  }
  while (next_key_ < options_.keys.size() && options_.keys[next_key_].time <= target) {
    const ScriptedKey& key = options_.keys[next_key_++];
    if (keyboard_->Type(key.key_text)) {
      Trace(Seconds(key.time) + " key " + KeyName(key.key_text));
    }
  }
  now_ = std::max(now_, target);
  if (now_ >= options_.until) throw HeadlessTimeUp{options_.until};
}

void HeadlessHost::Trace(const std::string& line) {
  for (auto& sink : trace_sinks_) sink(line);
}

std::optional<std::vector<ScriptedKey>> ParseKeyScript(const std::string& script,
                                                       std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<ScriptedKey>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string text = script;
  if (!script.empty() && script[0] == '@') {
    const std::string path = script.substr(1);
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read the key script " + path);
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return fail("cannot read the key script " + path);
    text = all.str();
  }

  std::vector<ScriptedKey> keys;
  std::istringstream entries(text);
  std::string entry;
  while (entries >> entry) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || colon == 0) {
      return fail("bad key entry \"" + entry + "\": expected TIME:KEY");
    }
    double time = 0;
    const char* first = entry.data();
    const char* last = entry.data() + colon;
    auto [end, ec] = std::from_chars(first, last, time);
    if (ec != std::errc{} || end != last || !std::isfinite(time) || time < 0) {
      return fail("bad key entry \"" + entry + "\": the time must be seconds from 0 on");
    }
    const std::string name = entry.substr(colon + 1);
    std::optional<std::string> key_text = KeyFromName(name);
    if (!key_text) return fail("bad key entry \"" + entry + "\": unknown key \"" + name + "\"");
    keys.push_back(ScriptedKey{time, std::move(*key_text)});
  }
  return keys;
}

}  // namespace qm
