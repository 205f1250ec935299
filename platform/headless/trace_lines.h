// The trace's lines, one per event, virtual seconds with six decimals first: the same
// text on every machine, so that two runs are compared by their traces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace qm {

// Virtual seconds with six decimals, as the trace and the runner print them.
std::string FixedSeconds(double t);

// "T seed X": the random generator seeded with X, in the shortest text that reads back as
// the same value.
std::string SeedTraceLine(double t, double x);
// "T tone FREQ PERIODS", at the tone's start.
std::string ToneTraceLine(const Tone& tone);
// "T key NAME": a scripted key entering the keyboard queue.
std::string KeyTraceLine(double t, const std::string& key_text);
// "T pause SECONDS".
std::string PauseTraceLine(double t, double seconds);
// "T write FILE POSITION HEXBYTES".
std::string WriteTraceLine(double t, std::string_view name, int64_t position,
                           std::span<const uint8_t> bytes);
// "T notice TEXT": what the host told the player (a wait for the record's lock).
std::string NoticeTraceLine(double t, std::string_view notice);
// "T end STATUS".
std::string EndTraceLine(double t, int status);

}  // namespace qm
