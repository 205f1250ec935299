// The replay file's text: what goes out comes back the same, and anything but a whole,
// undamaged replay of ours is refused with one line saying why.
#include "platform/kit/replay_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/keyboard.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

using ::testing::HasSubstr;

// The fields a clock line does not carry, the key text and the time, keep their defaults.
// ExpectSame compares them too, so a parser that filled them for a clock event would be caught.
ReplayEvent Clock(uint64_t poll, float reading) {
  ReplayEvent event;
  event.kind = ReplayEvent::Kind::kClock;
  event.poll = poll;
  event.reading = reading;
  return event;
}

// The counterpart for a key event: here `reading` keeps its default, and `time` paces a playback
// without deciding what the game does.
ReplayEvent Key(uint64_t poll, std::string key_text, double time) {
  ReplayEvent event;
  event.kind = ReplayEvent::Kind::kKey;
  event.poll = poll;
  event.key_text = std::move(key_text);
  event.time = time;
  return event;
}

// The sample most tests start from. Polls never go back (1, 1, 1, 50004, 100001, 100002), nor do
// key times (0.5, 1.25, 3), and the end at poll 100003 lies past them all. Several tests search
// the formatted text for these exact values, so a change here has to be made in their search
// strings too.
Replay ShortReplay() {
  Replay replay;
  replay.start.program = "1.0";
  replay.start.picture = 0x0123456789abcdefull;
  // The explicit length keeps the zero bytes: 3 for the name, 12 zeros, 5 for " 1200" and 5 zeros
  // make 25. Without it the string would end after "Bob".
  replay.start.record = std::string("Bob\0\0\0\0\0\0\0\0\0\0\0\0 1200\0\0\0\0\0", 25);
  // The two equal clock readings at poll 1 are deliberate input: a repeated event must come back
  // twice, not be merged.
  replay.events = {Key(1, " ", 0.5),     Clock(1, 43200.49f), Clock(1, 43200.49f),
                   Key(50004, "z", 1.25), Clock(100001, 43201.48f), Key(100002, "1", 3)};
  replay.end.polls = 100003;
  replay.end.steps = 100010;
  replay.end.time = 4.000020;
  replay.end.status = 0;
  replay.end.score = 1200;
  return replay;
}

// Floats are compared for exact equality, since the text must carry each reading and time without
// loss. The size check is an ASSERT because the loop indexes both lists by the length of `a`; when
// it fails, this helper returns and the end is not compared.
void ExpectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.start.program, b.start.program);
  EXPECT_EQ(a.start.picture, b.start.picture);
  EXPECT_EQ(a.start.record, b.start.record);
  ASSERT_EQ(a.events.size(), b.events.size());
  for (size_t i = 0; i < a.events.size(); ++i) {
    EXPECT_EQ(a.events[i].kind, b.events[i].kind) << i;
    EXPECT_EQ(a.events[i].poll, b.events[i].poll) << i;
    EXPECT_EQ(a.events[i].reading, b.events[i].reading) << i;
    EXPECT_EQ(a.events[i].key_text, b.events[i].key_text) << i;
    EXPECT_EQ(a.events[i].time, b.events[i].time) << i;
  }
  EXPECT_EQ(a.end.polls, b.end.polls);
  EXPECT_EQ(a.end.steps, b.end.steps);
  EXPECT_EQ(a.end.time, b.end.time);
  EXPECT_EQ(a.end.status, b.end.status);
  EXPECT_EQ(a.end.score, b.end.score);
}

// Expects a refusal and hands back its reason for the caller to match. The expectation is not
// fatal, so a loop over many texts goes on after one that was wrongly accepted.
std::string Refusal(std::string_view text) {
  std::string error;
  EXPECT_FALSE(ParseReplay(text, &error).has_value()) << text;
  return error;
}

TEST(ReplayFileTest, EveryKindOfKeyStartAndEndReadsBackAsWritten) {
  Replay replay = ShortReplay();
  // Named keys, extended keys without a name, bytes no name stands for, and the clock
  // readings of a calibration that ran across midnight.
  for (const std::string& key_text :
       {std::string(1, key::kEnter), key::Extended(key::kLeft), key::Extended(key::kF12),
        key::Extended(200), std::string(1, '\x7f'), std::string(1, '\xe9'), std::string("#"),
        std::string(1, '\0'), std::string("\x01\x02", 2)}) {
    // All of these keys share poll 100003 and time 3.5, so the round trip also shows that ties are
    // in order and that keys of one poll keep their sequence.
    replay.events.push_back(Key(100003, key_text, 3.5));
  }
  // The readings fall from 86399.99 to 0 across midnight, which must be accepted: order is asked
  // of polls and key times, not of clock values.
  replay.events.push_back(Clock(100003, 86399.99f));
  replay.events.push_back(Clock(100003, 0));
  // Moved on by one so that the end stays past the events just added at poll 100003.
  replay.end.polls = 100004;
  // No record and an empty one are different starts ("none" and "empty" in the file), and a
  // missing status means the run was stopped, where 1 means it ended by itself. The two loops
  // cover all four pairs.
  for (auto record : {std::optional<std::string>(), std::optional<std::string>("")}) {
    for (auto status : {std::optional<int>(), std::optional<int>(1)}) {
      replay.start.record = record;
      replay.start.picture = record ? std::optional<uint64_t>(1) : std::nullopt;
      replay.end.status = status;
      const std::string text = FormatReplay(replay);
      std::string error;
      std::optional<Replay> back = ParseReplay(text, &error);
      ASSERT_TRUE(back.has_value()) << error << "\n" << text;
      ExpectSame(replay, *back);
      // Formatting the parsed replay again must give the same bytes, so a replay can be read and
      // rewritten without its text or its check changing.
      EXPECT_EQ(FormatReplay(*back), text);
    }
  }
}

TEST(ReplayFileTest, TheTextIsOneReadableEventALine) {
  const std::string text = FormatReplay(ShortReplay());
  EXPECT_THAT(text, HasSubstr("quillenmarsh replay 1\nprogram 1.0\npicture 0123456789abcdef\n"
                              "record 426f6200000000000000000000000020313230300000000000\n"
                              "key 1 Space 0.5\nclock 1 43200.49\nclock 1 43200.49\n"
                              "key 50004 z 1.25\n"));
  // The match stops at "check " because the hash depends on every byte above it. The time set as
  // 4.000020 is written in its short form, 4.00002.
  EXPECT_THAT(text, HasSubstr("\nend 100003 100010 4.00002 ended 0 score 1200\ncheck "));
}

TEST(ReplayFileTest, AReplayCutAtAnyByteIsRefused) {
  const std::string text = FormatReplay(ShortReplay());
  // Runs from the empty text up to one byte short of the whole, so the last case lacks nothing but
  // the final line feed.
  for (size_t length = 0; length < text.size(); ++length) {
    const std::string error = Refusal(text.substr(0, length));
    EXPECT_FALSE(error.empty()) << length;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(ReplayFileTest, AChangedByteAnywhereIsRefused) {
  const std::string text = FormatReplay(ShortReplay());
  // A fixed seed makes the same 2000 damaged texts on every run, so a failure can be repeated.
  std::mt19937 random(14);
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = text;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < changes; ++c) {
      // Taken from the current size each time, because an erase or insert before it in the same
      // round has changed the length.
      const size_t at = random() % damaged.size();
      switch (random() % 3) {
        case 0:
          // The mask runs from 1 to 255 and is never 0, so this case really changes the byte.
          damaged[at] = static_cast<char>(damaged[at] ^ (1 + random() % 255));
          break;
        case 1:
          damaged.erase(at, 1);
          break;
        default:
          damaged.insert(at, 1, static_cast<char>(random() % 256));
      }
    }
    // Changes can cancel out, as when a byte is inserted and then erased again. The text is then a
    // good replay, and Refusal would fail on it.
    if (damaged == text) continue;
    const std::string error = Refusal(damaged);
    EXPECT_FALSE(error.empty());
  }
}

TEST(ReplayFileTest, RefusalsSayWhatIsWrong) {
  const std::string good = FormatReplay(ShortReplay());
  // The check is left as it was and so no longer fits, yet the reason expected below is the
  // version: a replay of another format must be named as such, not reported as damaged.
  std::string other_version = good;
  other_version.replace(other_version.find(" 1\n"), 3, " 2\n");
  std::string unchecked = good.substr(0, good.rfind("check "));
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "not a Quillenmarsh replay"},
      {"GIF89a", "not a Quillenmarsh replay"},
      {"quillenmarsh replay one\n", "not a Quillenmarsh replay"},
      {other_version, "replay format 2, but this program plays format 1"},
      {unchecked, "cut short: it does not end with its check line"},
      {good.substr(0, good.size() - 1), "cut short in the middle of a line"},
      {good + "key 1 a 0\n", "cut short: it does not end with its check line"},
  };
  for (const Case& c : cases) EXPECT_THAT(Refusal(c.text), HasSubstr(c.says)) << c.text;

  // A replay whose check was made again after a change is read line by line.
  auto rechecked = [](std::string body) {
    // Everything from the last "check " on is dropped. What stays, the line feed of the end line
    // included, is exactly what the new hash has to cover.
    body.resize(body.rfind("check "));
    // Sixteen hex digits and the closing zero; the format pads a small hash with leading zeros to
    // the full width.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(body)));
    return body + "check " + hex + "\n";
  };
  // Changes the first place where `from` stands and makes the check fit again, so that the line's
  // own rule is what refuses the text. `from` must occur in the sample, or replace throws.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return rechecked(text);
  };
  EXPECT_THAT(Refusal(with("key 50004 z", "key 50004 NoSuchKey")), HasSubstr("line 8:"));
  EXPECT_THAT(Refusal(with("clock 100001", "clock 0")), HasSubstr("out of order"));
  // The poll still rises from 1 to 50004, but the time falls from 0.5 to 0.25: key times must not
  // go back either.
  EXPECT_THAT(Refusal(with("key 50004 z 1.25", "key 50004 z 0.25")), HasSubstr("out of order"));
  EXPECT_THAT(Refusal(with("clock 1 43200.49\nclock", "clock 1 nan\nclock")),
              HasSubstr("expected \"clock POLL READING\""));
  EXPECT_THAT(Refusal(with("program 1.0", "program")), HasSubstr("line 2:"));
  EXPECT_THAT(Refusal(with("picture 0123456789abcdef", "picture 01234")), HasSubstr("16 hex"));
  // Dropping one digit leaves 49, which cannot make whole bytes.
  EXPECT_THAT(Refusal(with("record 426f62", "record 426f6")), HasSubstr("1 to 25 bytes"));
  // An end at poll 99 would come before events already read, the last of them at poll 100002.
  EXPECT_THAT(Refusal(with("end 100003", "end 99")), HasSubstr("does not fit"));
  EXPECT_THAT(Refusal(with("ended 0", "ended 300")), HasSubstr("exit status"));
  EXPECT_THAT(Refusal(with("ended 0", "over 0")), HasSubstr("expected \"end POLLS"));
  // The control for the cases above: the unchanged sample with its check made again is accepted,
  // so those refusals come from the edits. It also shows that the error pointer may be null.
  EXPECT_TRUE(ParseReplay(rechecked(good), nullptr).has_value());

  // Mended: a forged step count its recorded time cannot hold kept a player busy for
  // years. At most a step every 10 ns of the recorded time, and a million at any time.
  struct Steps {
    const char* end;
    bool taken;
  } steps[] = {
      {"end 100003 401000000 4 stopped score 0", true},
      {"end 100003 401000001 4 stopped score 0", false},
      {"end 100003 301000000 3 ended 0 score 1200", true},
      {"end 100003 301000001 3 ended 0 score 1200", false},
      {"end 100003 1000000000000000 4 stopped score 0", false},
      {"end 100003 1000000000000000 10000000 stopped score 0", true},
      {"end 100003 18446744073709551615 4 ended 0 score 1200", false},
  };
  const std::string recorded_end = "end 100003 100010 4.00002 ended 0 score 1200";
  ASSERT_NE(good.find(recorded_end), std::string::npos);
  // The bound is the time times 1e8 plus 1000000: 4 seconds allow 401000000 steps and 3 seconds
  // 301000000, each tried at the bound and one past it. The same 1000000000000000 steps are
  // refused for 4 seconds but taken for 10000000, and the largest 64-bit count must not slip
  // through by wrapping round.
  for (const Steps& c : steps) {
    std::string error;
    const std::string text = with(recorded_end, c.end);
    EXPECT_EQ(ParseReplay(text, &error).has_value(), c.taken) << c.end << ": " << error;
    if (!c.taken) {
      EXPECT_THAT(error, HasSubstr("seconds can hold")) << c.end;
    }
  }
}

TEST(ReplayFileTest, FilesThatAreNoReplayAreRefusedWithoutReadingThemWhole) {
  TempDir dir;
  std::string error;
  // This device never ends, so the test finishes only if the reader gives up on the first bytes.
  EXPECT_FALSE(ReadReplayFile("/dev/zero", &error).has_value());
  EXPECT_EQ(error, "not a Quillenmarsh replay");
  EXPECT_FALSE(ReadReplayFile(dir.Path(), &error).has_value());
  EXPECT_EQ(error, "a directory, not a replay");
  EXPECT_FALSE(ReadReplayFile(dir.File("missing"), &error).has_value());
  EXPECT_EQ(error, "No such file or directory");

  // A file that begins as ours but goes on past any replay's size.
  const std::string huge = dir.File("huge");
  // The right first line is needed here: without it the file would be refused as foreign before
  // its size mattered.
  ASSERT_TRUE(WriteWholeFile(huge, "quillenmarsh replay 1\n"));
  const int fd = ::open(huge.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Stretches the file with zeros to two bytes past the bound, without the test having to write 64
  // MiB.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxReplayBytes) + 2), 0);
  ::close(fd);
  EXPECT_FALSE(ReadReplayFile(huge, &error).has_value());
  EXPECT_EQ(error, "larger than 64 MiB, which no replay is");
}

TEST(ReplayFileTest, AReplayIsWrittenWholeOverTheOldOne) {
  TempDir dir;
  const std::string path = dir.File("game.rpl");
  ASSERT_TRUE(WriteWholeFile(path, "the old one"));
  std::string error;
  ASSERT_TRUE(WriteReplayFile(path, ShortReplay(), &error)) << error;
  EXPECT_EQ(ReadWholeFile(path), FormatReplay(ShortReplay()));
  EXPECT_FALSE(FileExists(path + ".new"));
  std::optional<Replay> back = ReadReplayFile(path, &error);
  ASSERT_TRUE(back.has_value()) << error;
  ExpectSame(ShortReplay(), *back);

  EXPECT_FALSE(WriteReplayFile(dir.File("no/such/dir/game.rpl"), ShortReplay(), &error));
  EXPECT_THAT(error, HasSubstr("cannot write"));
}

TEST(ReplayFileTest, ARecordIsPutInPlaceButNeverOverwritten) {
  TempDir dir;
  ReplayStart start = ShortReplay().start;
  std::string error;
  ASSERT_TRUE(PrepareReplayRecord(dir.Path(), start, &error)) << error;
  EXPECT_EQ(ReadWholeFile(dir.File("BrickDat.brk")), *start.record);
  // The same record again is fine; another one, or a replay that began with none, is not.
  EXPECT_TRUE(PrepareReplayRecord(dir.Path(), start, &error)) << error;
  ReplayStart other = start;
  other.record = std::string(25, 'x');
  EXPECT_FALSE(PrepareReplayRecord(dir.Path(), other, &error));
  EXPECT_THAT(error, HasSubstr("keeps another record than the replay began with"));
  // Now the replay began with no record while the directory holds one. That is refused as well,
  // since playing against the kept record would be a different start.
  other.record.reset();
  EXPECT_FALSE(PrepareReplayRecord(dir.Path(), other, &error));
  EXPECT_THAT(error, HasSubstr("the replay began with no BrickDat.brk"));
  EXPECT_EQ(ReadWholeFile(dir.File("BrickDat.brk")), *start.record);
}

// Someone else's link under the name the replacer's temporary once had ("NAME.new")
// aims at a file of the player's: the replay, the --record file and the record a
// playback puts in place go down beside it, and the file it aims at keeps its bytes.
TEST(ReplayFileTest, ALinkPlantedBesideTheFileIsNeverFollowed) {
  struct Case {
    const char* label;
    const char* name;
    std::function<bool(const TempDir&, std::string*)> write;
    std::string written;
  };
  const Case cases[] = {
      {"the best game's replay", "BrickDat.rpl",
       [](const TempDir& d, std::string* error) {
         return WriteReplayFile(d.File("BrickDat.rpl"), ShortReplay(), error);
       },
       FormatReplay(ShortReplay())},
      {"a playback's record", "BrickDat.brk",
       [](const TempDir& d, std::string* error) {
         return PrepareReplayRecord(d.Path(), ShortReplay().start, error);
       },
       *ShortReplay().start.record},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that neither a file nor a link from the case before can
    // affect the result.
    TempDir dir;
    const std::string thesis = dir.File("thesis.txt");
    ASSERT_TRUE(WriteWholeFile(thesis, "three years of work"));
    std::filesystem::create_symlink(thesis, dir.File(std::string(c.name) + ".new"));
    std::string error;
    // The write has to succeed in spite of the link; refusing would spare the other file but lose
    // the replay.
    EXPECT_TRUE(c.write(dir, &error)) << c.label << ": " << error;
    EXPECT_EQ(ReadWholeFile(dir.File(c.name)), c.written) << c.label;
    EXPECT_EQ(ReadWholeFile(thesis), "three years of work") << c.label;
    // The link itself must survive too: clearing it away to free the name would be removing
    // something that belongs to someone else.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(std::string(c.name) + ".new"))) << c.label;
  }
}

TEST(ReplayFileTest, AReplayPlaysOnlyWithTheProgramAndPictureItWasMadeWith) {
  ReplayStart here{"1.0", 5, std::nullopt};
  ReplayStart recorded = here;
  EXPECT_FALSE(StartMismatch(recorded, here).has_value());
  recorded.program = "0.9";
  EXPECT_EQ(StartMismatch(recorded, here), "recorded by Quillenmarsh 0.9, but this is 1.0");
  // The program is set back to match, so that the picture alone accounts for the next mismatch.
  recorded.program = "1.0";
  recorded.picture = 6;
  EXPECT_EQ(StartMismatch(recorded, here),
            "recorded with another title picture (0000000000000006, here 0000000000000005)");
  recorded.picture.reset();
  EXPECT_EQ(StartMismatch(recorded, here), "recorded with no title picture, but here there is one");
}

TEST(ReplayFileTest, TheRecordLineSaysWhoseRecordAndItsScore) {
  const struct {
    std::optional<std::string> record;
    const char* line;
  } kCases[] = {
      {std::nullopt, "Played with no record kept"},
      {"", "Played with no record kept"},
      {"Al              580      ", "Played against Al's record of 580"},
      {"Fifteen letters 123456789", "Played against Fifteen letters's record of 123456789"},
      {"                 70      ", "Played against a record of 70 and no name"},
      {"J\x81rg" "           9", "Played against J?rg's record of 9"},
      // A record cut short in its name (a damaged file the game would read all the same).
      {"Bo", "Played against Bo's record with no score"},
  };
  for (const auto& c : kCases) {
    // Only the record is set; the line has to come out right with the rest of the start at its
    // defaults.
    ReplayStart start;
    start.record = c.record;
    EXPECT_EQ(ReplayRecordLine(start), c.line) << c.record.value_or("(none)");
  }
}

TEST(ReplayFileTest, TheClosingLineTellsTheEndAndTheScore) {
  EXPECT_EQ(ReplayEndLine(true, 1200), "replay: reached the recorded end, final score 1200");
  EXPECT_EQ(ReplayEndLine(false, 0), "replay: did not reach the recorded end, final score 0");
}

}  // namespace
}  // namespace qm
