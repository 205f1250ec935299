// The music macro language of the tunes: reads a note string into the tones and silences
// it plays, as lengths in periods of the tone timer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

// What one tune leaves behind for the next.
struct TuneState {
  int octave = 4;
  int length = 4;            // 1/length of a whole note
  int tempo = 120;           // quarter notes a minute
  int sounding_eighths = 7;  // of each note: 7 normal, 6 staccato, 8 legato
  bool foreground = true;
};

struct TunePart {
  int frequency = 0;  // Hz, 0 = silent
  uint32_t periods = 0;
};

struct Tune {
  std::vector<TunePart> parts;  // in playing order, none of 0 periods
  TuneState state;              // after the last command
};

// A bad string is Fail("Illegal function call", "PlayTune"); nothing of it is played
// then and the state stays as it was.
Tune ReadTune(std::string_view notes, TuneState state);

}  // namespace qm
