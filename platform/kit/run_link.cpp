// A run as a link: the replay's bytes through zlib and base64url, and back under the bounds
// that keep a hostile link from costing more than a replay file would.
#include "platform/kit/run_link.h"

#include <zlib.h>

#include <array>
#include <cstdint>

#include "platform/kit/replay_file.h"

namespace qm {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The value of one base64url character, or -1 for anything else (padding included: a link
// carries none).
constexpr std::array<int8_t, 256> DecodingTable() {
  std::array<int8_t, 256> table{};
  for (auto& value : table) value = -1;
  for (size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return table;
}
constexpr std::array<int8_t, 256> kDecoding = DecodingTable();

std::string Base64Url(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t bits = 0;
  int held = 0;
  for (const char byte : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(byte);
    held += 8;
    while (held >= 6) {
      held -= 6;
      text.push_back(kAlphabet[(bits >> held) & 63u]);
    }
  }
  if (held > 0) text.push_back(kAlphabet[(bits << (6 - held)) & 63u]);
  return text;
}

// Only the one text the encoder writes for some bytes is taken: a lone last character, or
// one whose unused low bits are not zero, is no such text.
std::optional<std::string> FromBase64Url(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int value = kDecoding[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<char>((bits >> held) & 0xffu));
    }
  }
  if ((bits & ((1u << held) - 1u)) != 0) return std::nullopt;
  return bytes;
}

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

// Inflates a whole zlib stream, never holding more than the bound and one byte past it: the
// output space offered is cut to what is left, so a bomb stops at its first MiB.
std::optional<std::string> Inflate(std::string_view deflated, std::string* error) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    Fail(error, "the link cannot be decoded here: zlib would not start");
    return std::nullopt;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  std::string out;
  std::array<char, 16384> block;
  int result = Z_OK;
  while (result == Z_OK) {
    const size_t room = kMaxRunLinkReplayBytes + 1 - out.size();
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = static_cast<uInt>(room < block.size() ? room : block.size());
    const uInt offered = stream.avail_out;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(block.data(), offered - stream.avail_out);
    if (out.size() > kMaxRunLinkReplayBytes) {
      inflateEnd(&stream);
      Fail(error, "the link's run inflates to more than " +
                      std::to_string(kMaxRunLinkReplayBytes >> 20) + " MiB, which no replay is");
      return std::nullopt;
    }
  }
  const bool ended = result == Z_STREAM_END;
  const bool trailing = ended && stream.avail_in != 0;
  inflateEnd(&stream);
  if (!ended) {
    // No progress with room to write means the input ran out before the stream's end.
    Fail(error, result == Z_BUF_ERROR ? "the link's run is cut short"
                                      : "the link's run is damaged");
    return std::nullopt;
  }
  if (trailing) {
    Fail(error, "the link's run has bytes after its end");
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> EncodeRunCode(std::string_view replay_bytes, std::string* error) {
  if (replay_bytes.size() > kMaxRunLinkReplayBytes) {
    Fail(error, "the replay is larger than a link may carry (" +
                    std::to_string(kMaxRunLinkReplayBytes >> 20) + " MiB)");
    return std::nullopt;
  }
  uLongf size = compressBound(static_cast<uLong>(replay_bytes.size()));
  std::string deflated(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                reinterpret_cast<const Bytef*>(replay_bytes.data()),
                static_cast<uLong>(replay_bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    Fail(error, "the replay could not be compressed");
    return std::nullopt;
  }
  deflated.resize(size);
  std::string code = Base64Url(deflated);
  if (code.size() > kMaxRunLinkChars) {
    Fail(error, "the replay's link would be " + std::to_string(code.size()) +
                    " characters, more than the " + std::to_string(kMaxRunLinkChars) +
                    " a link may have");
    return std::nullopt;
  }
  return code;
}

std::optional<std::string> MakeRunLink(std::string_view page_address,
                                       std::string_view replay_bytes, std::string* error) {
  std::optional<std::string> code = EncodeRunCode(replay_bytes, error);
  if (!code) return std::nullopt;
  std::string link(page_address);
  link += kRunLinkMarker;
  link += *code;
  return link;
}

std::optional<std::string> DecodeRunCode(std::string_view code, std::string* error) {
  if (code.empty()) {
    Fail(error, "the link carries no run");
    return std::nullopt;
  }
  if (code.size() > kMaxRunLinkChars) {
    Fail(error, "the link's run is longer than " + std::to_string(kMaxRunLinkChars) +
                    " characters, which no replay's is");
    return std::nullopt;
  }
  std::optional<std::string> deflated = FromBase64Url(code);
  if (!deflated) {
    Fail(error, "the link's run is not base64url");
    return std::nullopt;
  }
  return Inflate(*deflated, error);
}

std::optional<std::string> DecodeRunLink(std::string_view link, std::string* error) {
  const size_t marker = link.find(kRunLinkMarker);
  if (marker == std::string_view::npos) {
    Fail(error, "the link carries no run (no #run=)");
    return std::nullopt;
  }
  return DecodeRunCode(link.substr(marker + kRunLinkMarker.size()), error);
}

std::optional<Replay> ReplayFromRunLink(std::string_view link, std::string* error) {
  std::optional<std::string> bytes = DecodeRunLink(link, error);
  if (!bytes) return std::nullopt;
  return ParseReplay(*bytes, error);
}

}  // namespace qm
