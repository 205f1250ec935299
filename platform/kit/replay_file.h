// The replay file: a small versioned text of our own, one event a line, that every host
// writes and reads alike. The format, line by line:
//
//   quillenmarsh replay 1              the format and its version
//   program 1.0                        the version of the program that made it
//   picture 0123456789abcdef           FNV-1a 64 hash of Bricks.efx, or "none"
//   record 4a6f...                     BrickDat.brk's bytes in hex (at most 25), or
//                                      "none" (no file) or "empty"
//   clock POLL READING                 a ReadClock value, after POLL keyboard polls
//   key POLL NAME TIME                 a key entering the queue in time for poll POLL
//                                      (from 1), typed at host second TIME; NAME as the
//                                      runner's key names, "0:N" for another scan code,
//                                      "#N..." for other bytes
//   end POLLS STEPS TIME ended STATUS score SCORE   the program ended by itself at
//   end POLLS STEPS TIME stopped score SCORE        host second TIME, or was stopped
//                                      from outside; STEPS counts the polls and the
//                                      speaker's waits, SCORE is the last game's
//   check 0123456789abcdef             FNV-1a 64 hash of every byte above this line
//
// Every line ends with a line feed; nothing follows the check. Only the polls decide what
// the game does: the TIMEs pace a playback and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/replay.h"

namespace qm {

inline constexpr int kReplayFormatVersion = 1;
// The record the game keeps, and the replay of the game that set it, kept beside it.
inline constexpr const char* kRecordFileName = "BrickDat.brk";
inline constexpr const char* kBestReplayFileName = "BrickDat.rpl";
// A replay of hours of play is a few megabytes; anything much larger is no replay of ours.
inline constexpr size_t kMaxReplayBytes = 64u << 20;
// No host makes a poll or a speaker wait in less than 10 ns, so a replay holds at most this
// many steps a recorded second, and this many more at any time: a step count past that is
// forged, and would keep a player busy for years.
inline constexpr double kMostReplayStepsASecond = 1e8;
inline constexpr uint64_t kReplayStepsAtAnyTime = 1000000;

uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = 0xcbf29ce484222325ull);

std::string FormatReplay(const Replay& replay);
// Nothing, with a one-line reason in `error`, for anything but a whole, undamaged replay.
std::optional<Replay> ParseReplay(std::string_view text, std::string* error);

// Reads at most kMaxReplayBytes; a foreign file is refused from its first bytes.
std::optional<Replay> ReadReplayFile(const std::string& path, std::string* error);
// The same file's bytes as they are, not yet parsed.
std::optional<std::string> ReadReplayBytes(const std::string& path, std::string* error);
// Put in place by ReplaceFile (whole_file.h): after a crash, or beside another game
// writing it at the same moment, the old replay or the new one is there, never half of one.
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string* error);

// This program's version, the title picture the host's run would show and the record it
// would read.
ReplayStart StartHere(Host& host);
// The same but the record, for a host that takes the record into the start only where
// the game first reads it (the page, whose store opens behind the title).
ReplayStart StartHereButTheRecord(Host& host);
// Why a replay cannot be played here (another program, another picture); nothing if it can.
std::optional<std::string> StartMismatch(const ReplayStart& recorded, const ReplayStart& here);
// Gives `directory` the record the replay began with: writes it where there is none, and
// refuses (false, a reason) where another record is kept, which a replay never overwrites.
bool PrepareReplayRecord(const std::string& directory, const ReplayStart& start,
                         std::string* error);

// The title picture's bytes where StartHere finds it; nothing when there is none.
std::optional<std::string> TitlePictureBytes(Host& host);
// Whose record a replay was played against and its score, from its record line, for a
// host to show above a playback: "Played against Al's record of 580".
std::string ReplayRecordLine(const ReplayStart& start);

// The closing line of a playback: "replay: reached the recorded end, final score 1200",
// or "replay: did not reach the recorded end, final score 80".
std::string ReplayEndLine(bool reached, float score);
// The same without "replay: ", for a line that names the replay first.
std::string ReplayVerdict(bool reached, float score);

}  // namespace qm
