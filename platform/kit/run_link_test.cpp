// The run link: any replay's bytes come back exactly, the text is the one the page reads,
// and a hostile link is refused with one line, never inflated past its bound.
#include "platform/kit/run_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/kit/replay_file.h"

namespace qm {
namespace {

using ::testing::HasSubstr;

// A zlib stream of `bytes` as base64url: an encoder of the test's own, so that streams the
// game would never write (other levels, cut, followed by junk) can be made.
std::string Deflated(std::string_view bytes, int level = Z_BEST_COMPRESSION) {
  // `size` goes in as the room available, the worst case for this input, and comes back as the
  // length really written.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                      reinterpret_cast<const Bytef*>(bytes.data()),
                      static_cast<uLong>(bytes.size()), level),
            Z_OK);
  // Without this cut the unused zeros would follow the stream, and the decoder refuses bytes after
  // the end.
  out.resize(size);
  return out;
}

// Works on whole groups of three bytes, where the game's encoder shifts through a bit buffer, so
// the two are unlikely to share a mistake. "q" (0x71) becomes the group 0x710000, whose top two
// sixes of bits are 28 and 16: "cQ".
std::string Base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = 0;
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    for (size_t j = 0; j < 3; ++j) {
      // Missing bytes count as zero, which leaves the unused low bits of the last character zero,
      // as the decoder demands.
      group = (group << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    }
    // n bytes need n + 1 characters, and no padding is added for the rest of the group.
    for (size_t j = 0; j < n + 1; ++j) text.push_back(kAlphabet[(group >> (18 - 6 * j)) & 63]);
  }
  return text;
}

// A failed decode also returns an empty string; the expectation is what tells it from a run of no
// bytes.
std::string Decoded(std::string_view code) {
  std::string error;
  std::optional<std::string> bytes = DecodeRunCode(code, &error);
  EXPECT_TRUE(bytes.has_value()) << error;
  return bytes.value_or("");
}

std::string Refusal(std::string_view code) {
  std::string error;
  // Codes here can be over 65536 characters long, so a failure prints only the first 80.
  EXPECT_FALSE(DecodeRunCode(code, &error).has_value()) << code.substr(0, 80);
  EXPECT_EQ(error.find('\n'), std::string::npos);
  return error;
}

// A small replay that passes the parser as well as the link code, which the tests that go through
// ReplayFromRunLink need.
Replay ALittleGame() {
  Replay replay;
  replay.start.program = "1.0";
  replay.start.picture = 0x0123456789abcdefull;
  replay.start.record = std::string("Ann\0\0\0\0\0\0\0\0\0\0\0\0  580\0\0\0\0\0", 25);
  ReplayEvent key;
  key.kind = ReplayEvent::Kind::kKey;
  key.poll = 1;
  key.key_text = " ";
  key.time = 0.5;
  replay.events.push_back(key);
  replay.end.polls = 7;
  replay.end.steps = 9;
  replay.end.time = 1.25;
  replay.end.status = 0;
  replay.end.score = 180;
  return replay;
}

TEST(RunLinkTest, EveryByteStringComesBackExactly) {
  std::string every_byte;
  // The counter is an int because a byte could never reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  // Lengths 0 to 5 end the base64 text at every place within its groups of four.
  const std::string cases[] = {"",    "q",   "qu",  "qui", "quil", "quill",
                               every_byte, std::string(kMaxRunLinkReplayBytes, '\0'),
                               FormatReplay(ALittleGame())};
  // The MiB of zeros lies exactly on the bound and must pass. Inflate offers room for one byte
  // more than the bound, so zlib can still report the stream's end once the MiB is full.
  for (const std::string& bytes : cases) {
    std::string error;
    std::optional<std::string> code = EncodeRunCode(bytes, &error);
    ASSERT_TRUE(code.has_value()) << error;
    EXPECT_EQ(code->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(Decoded(*code), bytes) << bytes.size();
  }
}

TEST(RunLinkTest, StreamsOfAnyEncoderAreRead) {
  // Written by another zlib (the browser's CompressionStream writes a default-level stream),
  // with both of base64url's own characters in it.
  EXPECT_EQ(Decoded("eNorLM3MyUnNy00sKs5QKEotyEmsVDDk-v3_n509AJvmC5M"),
            "quillenmarsh replay 1\n\xfb\xff\xfe>?");
  const std::string text = FormatReplay(ALittleGame());
  // Level 0 stores the bytes uncompressed and 9 is what the game writes. The decoder must not
  // depend on the level, only on a whole zlib stream.
  for (int level : {0, 1, 6, 9}) EXPECT_EQ(Decoded(Base64Url(Deflated(text, level))), text);
}

TEST(RunLinkTest, TheLinkIsTheAddressTheMarkerAndTheCode) {
  const std::string bytes = FormatReplay(ALittleGame());
  std::string error;
  const std::optional<std::string> link =
      MakeRunLink("https://example.org/quillenmarsh/", bytes, &error);
  ASSERT_TRUE(link.has_value()) << error;
  EXPECT_EQ(*link, "https://example.org/quillenmarsh/#run=" + *EncodeRunCode(bytes, nullptr));
  EXPECT_EQ(DecodeRunLink(*link, &error), bytes);
  const std::optional<Replay> replay = ReplayFromRunLink(*link, &error);
  ASSERT_TRUE(replay.has_value()) << error;
  EXPECT_EQ(FormatReplay(*replay), bytes);
  EXPECT_FALSE(DecodeRunLink("https://example.org/quillenmarsh/", &error).has_value());
  EXPECT_THAT(error, HasSubstr("no #run="));
}

TEST(RunLinkTest, HostileCodesAreRefusedWithTheirReason) {
  const std::string good = Deflated("quillenmarsh replay 1\n");
  const std::string code = Base64Url(good);
  std::string flipped = good;
  // One bit changes and the length stays, so this is damage and not a cut; zlib finds it while
  // decoding or by the checksum at the end.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
  struct Case {
    const char* what;
    std::string code;
    const char* says;
  } cases[] = {
      {"empty", "", "carries no run"},
      {"one past the bound", std::string(kMaxRunLinkChars + 1, 'A'), "longer than 65536"},
      {"standard base64", code + "+/", "not base64url"},
      {"padding", code + "==", "not base64url"},
      {"a space", code.substr(0, 4) + " " + code.substr(4), "not base64url"},
      {"percent-escaped", code + "%3D", "not base64url"},
      {"a lone last character", "AAAAA", "not base64url"},
      {"unused bits set", "eB", "not base64url"},
      {"not deflate", Base64Url("quillenmarsh replay 1\n"), "damaged"},
      {"raw deflate without zlib's header", Base64Url(good.substr(2)), "damaged"},
      {"a bit flipped", Base64Url(flipped), "damaged"},
      {"the checksum cut", Base64Url(good.substr(0, good.size() - 1)), "cut short"},
      {"cut in half", Base64Url(good.substr(0, good.size() / 2)), "cut short"},
      {"zlib's header alone", Base64Url(good.substr(0, 2)), "cut short"},
      {"bytes after the end", Base64Url(good + "x"), "bytes after its end"},
      {"a stream after the end", Base64Url(good + good), "bytes after its end"},
      {"one byte past a MiB", Base64Url(Deflated(std::string(kMaxRunLinkReplayBytes + 1, 'a'))),
       "more than 1 MiB"},
  };
  // "AAAAA" leaves one character over, 6 bits, too few for a byte. In "eB" the values 30 and 1
  // give the byte 0x78 and four spare bits 0001; the encoder would have written "eA", so the text
  // is refused and each byte string keeps a single code.
  for (const Case& c : cases) EXPECT_THAT(Refusal(c.code), HasSubstr(c.says)) << c.what;
}

TEST(RunLinkTest, TheLargestBombALinkCanHoldStopsAtItsBound) {
  // The most a link of the longest allowed text can inflate to: some 50 MB of one byte.
  std::string bomb = Base64Url(Deflated(std::string(48u << 20, 'a')));
  // Must hold for the test to mean anything: a longer code would be turned away by its length and
  // never reach zlib.
  ASSERT_LE(bomb.size(), kMaxRunLinkChars);
  // Output comes in blocks of 16384 bytes, so 64 of them fill the MiB and the single byte offered
  // next trips the bound; the other 47 MiB are never produced.
  EXPECT_THAT(Refusal(bomb), HasSubstr("more than 1 MiB"));
}

TEST(RunLinkTest, ALinksReplayGetsEveryCheckAReplayFileGets) {
  const std::string text = FormatReplay(ALittleGame());
  std::string one_digit = text;
  // The 1 of 180 becomes 9, a score of 980 that reads perfectly well, so the check line alone
  // gives the change away.
  one_digit[one_digit.find("score 180") + 6] = '9';
  std::string other_version = text;
  other_version.replace(other_version.find("replay 1"), 8, "replay 2");
  const std::string cases[] = {one_digit, other_version, text.substr(0, text.size() - 1),
                               "not a replay at all\n"};
  for (const std::string& bytes : cases) {
    std::string error;
    EXPECT_FALSE(ReplayFromRunLink("#run=" + *EncodeRunCode(bytes, nullptr), &error));
    std::string file_error;
    EXPECT_FALSE(ParseReplay(bytes, &file_error));
    // The reason must be the parser's own, word for word, so that a bad replay is explained alike
    // from a link and from a file.
    EXPECT_EQ(error, file_error);
  }
}

TEST(RunLinkTest, AReplayTooLargeForALinkIsRefusedWhenMade) {
  std::string error;
  // So many equal bytes would deflate to a short code, so it is the size of the replay that is
  // refused here, before any compressing.
  EXPECT_FALSE(EncodeRunCode(std::string(kMaxRunLinkReplayBytes + 1, '\0'), &error));
  EXPECT_THAT(error, HasSubstr("larger than a link may carry"));
  // Bytes that do not compress: a MiB of them is far more than 65536 characters.
  std::string noise(100000, '\0');
  uint32_t state = 1;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after short cycles,
    // which zlib could compress.
    c = static_cast<char>(state >> 24);
  }
  // 100000 bytes are well under a MiB and pass the first bound, but as base64url they need about
  // 133000 characters, so the second one refuses them.
  EXPECT_FALSE(EncodeRunCode(noise, &error));
  EXPECT_THAT(error, HasSubstr("more than the 65536"));
}

}  // namespace
}  // namespace qm
