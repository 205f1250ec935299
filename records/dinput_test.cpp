// The name entry field on the text screen: what it keeps, what it shows while typing and
// after Enter, and the line-length check.
#include "records/dinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_pc.h"

namespace qm {
namespace {

// Runs DInput() on a test PC with scripted keys and checks the text it returns, the row on the
// screen, the cursor and the colours. Key n arrives at second n, so a picture at n + 0.5 shows the
// row after that key and before the next one. Pictures have to be asked for before Type(), because
// the script plays while that call waits for keys. Row() drops trailing blanks, so an expected row
// ends at its last visible character.
constexpr float kTextColour = 14;
constexpr float kCursorColour = 11;

std::string Enter() { return std::string(1, key::kEnter); }
std::string Backspace() { return std::string(1, key::kBackspace); }

// Key n of the script has been taken by then.
double AfterKey(int n) { return n + 0.5; }

struct Field : TestPc {
  explicit Field(const std::vector<std::string>& keys) : TestPc(OneKeyASecond(keys)) {}

  // The row as it stands at a moment of the run.
  void RowAt(double time, int row, std::string* out) {
    // The callback runs later, inside Type(), and writes through the pointer, so the string must
    // outlive that call.
    host.ShotAt(time, [this, row, out](const FrameImage&) { *out = Row(row); });
  }
  std::string Type(float max_length = 15) {
    return DInput(pc, max_length, kTextColour, kCursorColour);
  }
};

TEST(DInputTest, EnterAtOnceGivesNothingAndTakesTheMarkAway) {
  Field field({Enter()});
  field.pc.screen.MoveCursor(5, 3);
  std::string waiting;
  field.RowAt(0.5, 5, &waiting);

  EXPECT_EQ(field.Type(), "");
  EXPECT_EQ(waiting, "  _");
  EXPECT_EQ(field.Row(5), "");
  // Enter leaves the cursor at the start of the next row, and the text colour stays set for
  // whatever the caller prints next.
  EXPECT_EQ(field.pc.screen.CursorRow(), 6);
  EXPECT_EQ(field.pc.screen.CursorColumn(), 1);
  EXPECT_EQ(field.pc.screen.TextColour(), kTextColour);
}

TEST(DInputTest, SixteenthLetterChangesNothing) {
  std::vector<std::string> keys;
  for (char c = 'A'; c <= 'P'; ++c) keys.push_back(std::string(1, c));
  keys.push_back(Enter());
  Field field(keys);
  field.pc.screen.MoveCursor(10, 1);
  std::string after_fifteen, after_sixteen;
  field.RowAt(AfterKey(15), 10, &after_fifteen);
  field.RowAt(AfterKey(16), 10, &after_sixteen);
  bool mark_in_cursor_colour = false;
  field.host.ShotAt(AfterKey(16), [&](const FrameImage&) {
    // Fifteen letters from column 1 end in column 15, so the mark stands in column 16 and keeps
    // its own colour there.
    mark_in_cursor_colour = field.Cell(10, 16).colour == kCursorColour &&
                            field.Cell(10, 15).colour == kTextColour;
  });

  EXPECT_EQ(field.Type(), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(after_fifteen, "ABCDEFGHIJKLMNO_");
  EXPECT_EQ(after_sixteen, after_fifteen);
  EXPECT_TRUE(mark_in_cursor_colour);
  EXPECT_EQ(field.Row(10), "ABCDEFGHIJKLMNO");
}

TEST(DInputTest, BackspaceRemovesTheLastCharacterOnly) {
  Field field({"a", "b", Backspace(), "c", Enter()});
  field.pc.screen.MoveCursor(7, 3);
  std::string after_backspace;
  field.RowAt(AfterKey(3), 7, &after_backspace);

  EXPECT_EQ(field.Type(), "ac");
  EXPECT_EQ(after_backspace, "  a_");
  EXPECT_EQ(field.Row(7), "  ac");
}

TEST(DInputTest, BackspaceOnAnEmptyFieldLeavesTheRowAlone) {
  Field field({Backspace(), Enter()});
  field.pc.screen.MoveCursor(4, 1);
  field.pc.screen.PrintText("ZZZZZZ");
  // Printing moved the cursor on to the next row; the field has to start on top of the first Z.
  field.pc.screen.MoveCursor(4, 1);

  EXPECT_EQ(field.Type(), "");
  // Only the mark's own cell was touched: it covered the first Z and left a blank when it was
  // taken away. A backspace that stepped left or erased more would show here.
  EXPECT_EQ(field.Row(4), " ZZZZZ");
}

struct KeysCase {
  const char* name;
  std::vector<std::string> keys;
  std::string expected;
};

class DInputKeysTest : public testing::TestWithParam<KeysCase> {};

TEST_P(DInputKeysTest, KeepsPrintableKeysAsTyped) {
  Field field(GetParam().keys);
  field.pc.screen.MoveCursor(3, 2);
  const std::string name = field.Type();
  EXPECT_EQ(name, GetParam().expected);
  EXPECT_EQ(field.Row(3), " " + GetParam().expected);
}

// Codes 32 to 126 are kept and the rest is dropped, a line feed included, since only kEnter ends
// the input. The zero byte is built with a count because the literal "\0" would give an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Keys, DInputKeysTest,
    testing::Values(
        KeysCase{"CaseSpaceAndTilde", {"A", "b", " ", "~", Enter()}, "Ab ~"},
        KeysCase{"CodesFrom127Up", {"\x7f", "\x80", "\xff", "q", Enter()}, "q"},
        KeysCase{"ControlAndExtendedKeys",
                 {std::string(1, key::kTab), std::string(1, key::kEscape),
                  key::Extended(key::kLeft), key::Extended(key::kDelete), std::string(1, '\0'),
                  std::string(1, '\n'), "x", Enter()},
                 "x"}),
    [](const testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

TEST(DInputTest, IgnoredKeysDrawTheMarkAgainInPlace) {
  Field field({"o", "k", std::string(1, key::kEscape), key::Extended(key::kUp),
               std::string(1, key::kTab), Enter()});
  field.pc.screen.MoveCursor(12, 5);
  // Spoil the mark between keys; each ignored key must put it back where it was.
  std::vector<std::string> rows(3);
  // Keys 3, 4 and 5 are the ignored ones. For n = 2 the mark is spoiled at 2.75 s, Escape comes at
  // 3 s and the row is read at 3.5 s.
  for (int n = 2; n <= 4; ++n) {
    field.host.ShotAt(AfterKey(n) + 0.25, [&field](const FrameImage&) {
      // "ok" fills columns 5 and 6, so the mark is in column 7. Moving the cursor here also shows
      // that the field does not rely on where others left it.
      field.pc.screen.MoveCursor(12, 7);
      field.pc.screen.WriteText("#");
    });
    field.RowAt(AfterKey(n + 1), 12, &rows[n - 2]);
  }

  EXPECT_EQ(field.Type(), "ok");
  for (const std::string& row : rows) EXPECT_EQ(row, "    ok_");
  EXPECT_EQ(field.Row(12), "    ok");
}

TEST(DInputTest, MaxLengthZeroTakesNoCharacter) {
  Field field({"a", "b", Enter()});
  field.pc.screen.MoveCursor(2, 1);
  std::string waiting;
  field.RowAt(AfterKey(2), 2, &waiting);

  // With no room at all the mark still shows while the field waits, and Enter still ends it.
  EXPECT_EQ(field.Type(0), "");
  EXPECT_EQ(waiting, "_");
  EXPECT_EQ(field.Row(2), "");
}

struct LengthCase {
  int start_column;
  float max_length;
  bool gives_up;    // returns at once, leaving the keys for someone else
  const char* row;  // row 6 when it is done
};

class DInputLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(DInputLengthTest, ChecksTheLineAgainstEightyColumns) {
  const LengthCase& c = GetParam();
  Field field({});
  field.pc.screen.MoveCursor(6, static_cast<float>(c.start_column));
  // A colour other than the field's, so that the check below proves the colour is set even when
  // the field gives up.
  field.pc.screen.SetTextColour(3);
  // The keys are queued beforehand, not scripted, so that the count left afterwards tells whether
  // the field read any.
  field.pc.keyboard.Type("x");
  field.pc.keyboard.Type(Enter());

  const std::string name = field.Type(c.max_length);

  EXPECT_EQ(field.Row(6), c.row);
  EXPECT_EQ(field.pc.screen.TextColour(), kTextColour);
  if (c.gives_up) {
    EXPECT_EQ(name, "");
    EXPECT_EQ(field.pc.keyboard.Queued(), 2u);
    EXPECT_EQ(field.pc.screen.CursorRow(), 7);
  } else {
    EXPECT_EQ(name, "x");
  }
}

// Start column plus length may reach 80: 1 + 79 passes, while 1 + 80 and 2 + 79 make 81 and give
// up. With 79.5 the sum is 80.5: "x" replaces the D of the message and the erased mark blanks the
// I.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DInputLengthTest,
    testing::Values(LengthCase{1, 79, false, "x"},
                    LengthCase{1, 80, true, "DInput failed - String line too long"},
                    LengthCase{2, 79, true, " DInput failed - String line too long"},
                    LengthCase{5, 200, true, "    DInput failed - String line too long"},
                    // Past 80 but short of 81: the message, and then the field on top of it.
                    LengthCase{1, 79.5f, false, "x nput failed - String line too long"}));

}  // namespace
}  // namespace qm
