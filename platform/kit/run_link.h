// A run as a link: the page's address, "#run=", and the replay file's exact bytes deflated
// (the zlib stream, as the browser's CompressionStream('deflate') writes it) in base64url
// without padding. The page decodes the same text under the same bounds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/replay.h"

namespace qm {

// Where the page is served when nobody says otherwise: the address `make play-web` serves.
inline constexpr const char* kDefaultPageAddress = "http://127.0.0.1:8000/";
inline constexpr std::string_view kRunLinkMarker = "#run=";
// The text after "#run=" is at most this long, and the replay inflates to at most a MiB:
// a level-5 game takes a few hundred characters, so anything near these is not a run.
inline constexpr size_t kMaxRunLinkChars = 65536;
inline constexpr size_t kMaxRunLinkReplayBytes = 1u << 20;

// The text after "#run=" for a replay file's bytes; nothing, with the reason, for bytes the
// page would refuse (more than a MiB, or a text longer than the bound).
std::optional<std::string> EncodeRunCode(std::string_view replay_bytes, std::string* error);
// The whole link: `page_address` as given, then "#run=" and the code.
std::optional<std::string> MakeRunLink(std::string_view page_address,
                                       std::string_view replay_bytes, std::string* error);

// The replay file's bytes from the text after "#run=". Refused, with a one-line reason, when
// the text is too long or not base64url, when the stream is damaged, truncated or followed by
// anything, and as soon as the inflated bytes would pass the bound.
std::optional<std::string> DecodeRunCode(std::string_view code, std::string* error);
// The same from a whole link (anything up to "#run=" is the page's address and is ignored).
std::optional<std::string> DecodeRunLink(std::string_view link, std::string* error);
// A link's replay, decoded and then parsed with every check a replay file gets.
std::optional<Replay> ReplayFromRunLink(std::string_view link, std::string* error);

}  // namespace qm
