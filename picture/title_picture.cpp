// Shows the title picture: reads its header, loads its colours into the DAC, and decodes
// the first image's LZW codes into the frame buffer. Each code's string is copied from
// the output it was first put out in, and the output goes to the screen a row at a time.
#include "picture/title_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "picture/title_picture_header.h"
#include "platform/errors.h"

namespace qm {
namespace {

constexpr int kTableSlots = 4096;
constexpr int kMaxCodeSize = 12;
// 2^12 codes leave no room for a clear code, an end code and a table above 11.
constexpr int kLargestMinCodeSize = 11;

// The longest string one code puts out: a chain through every slot and its root.
constexpr uint32_t kLongestString = kTableSlots + 1;
// Strings are copied in pieces of this size; the last piece may run past the string's
// end, into bytes the next string overwrites.
constexpr uint32_t kCopyPiece = 16;
// The output since the last clear code, where strings are copied from. A stretch between
// clear codes that puts out more than this starts the history afresh, and the strings of
// the slots made before are built once more from their chains when they are used.
constexpr uint32_t kHistoryBytes = 1 << 16;
constexpr uint32_t kHistoryLimit = kHistoryBytes - kLongestString - kCopyPiece;

// A slot's string length in the history, or one of these two marks.
constexpr uint16_t kNotInHistory = 0;
// Slots whose chain runs through slots left over from before the last clear code, which
// damaged data makes: the slots they run through are made again later, so such a string
// is never kept and its chain is followed every time.
constexpr uint16_t kFollowChain = 0xFFFF;

// Made once per picture, before the header is read; nothing is allocated per code.
struct DecoderTables {
  // The chains, as the table holds them: each slot is the string of its prefix code and
  // one more pixel. They decide what is put out wherever no copy can be trusted, and a
  // slot never made reads as pixel 0 after code 0.
  std::array<int16_t, kTableSlots> PrefixTable;
  std::array<uint8_t, kTableSlots> SuffixTable;
  std::array<uint8_t, kTableSlots> PixelStack;
  // Where each slot's string stands in the history. The slot the next code may make is
  // filled in ahead, as the last string and one pixel more, so that a code naming it is
  // copied like any other; with a full table that is the spare slot at the end.
  std::array<uint16_t, kTableSlots + 1> string_start;
  std::array<uint16_t, kTableSlots + 1> string_length;
  // The roots' own pixels; the first pixel of the last string once the history has been
  // started afresh; then the output since the last clear code. Only what has been put
  // out is ever read as pixels.
  std::array<uint8_t, kHistoryBytes> history;
  std::array<uint8_t, 255> BlockBuffer;

  const uint8_t* BlockEnd() const { return BlockBuffer.data() + BlockBuffer.size(); }
  uint8_t* BlockEnd() { return BlockBuffer.data() + BlockBuffer.size(); }
};

// What changes from code to code.
struct CodeState {
  // The bits of the data not used by a code yet, the next one lowest, and how many bytes
  // of the current data sub-block are left to take.
  uint64_t bits = 0;
  int count = 0;
  int block_left = 0;
  int CodeSize = 0;
  int MaxCode = 0;
  int NextFree = 0;
  int LastCode = 0;
  uint32_t end = 0;      // where the history ends
  uint64_t row_end = 0;  // where in the output the current row ends
};

class TitlePictureDecoder {
 public:
  TitlePictureDecoder(Platform& pc, const TitlePictureHeader& header, DecoderTables& tables)
      : pc_(pc),
        tables_(tables),
        MinCodeSize(header.MinCodeSize),
        ImageLeft(header.ImageLeft),
        ImageTop(header.ImageTop),
        Interlaced(header.Interlaced),
        X(header.ImageLeft),
        Y(header.ImageTop),
        XEnd(int32_t{header.ImageLeft} + header.ImageWidth),
        YEnd(int32_t{header.ImageTop} + header.ImageHeight) {
    tables_.PrefixTable.fill(0);
    tables_.SuffixTable.fill(0);
    if (MinCodeSize <= kLargestMinCodeSize) {
      ClearCode = 1 << MinCodeSize;
      EndCode = ClearCode + 1;
      FirstFree = ClearCode + 2;
      StartCodeSize = MinCodeSize + 1;
      StartMaxCode = (1 << (MinCodeSize + 1)) - 1;
      // A root's string is the root itself, low 8 bits; it is copied like any other.
      for (int root = 0; root < FirstFree; ++root) {
        tables_.history[static_cast<size_t>(root)] = static_cast<uint8_t>(root);
        tables_.string_start[static_cast<size_t>(root)] = static_cast<uint16_t>(root);
        tables_.string_length[static_cast<size_t>(root)] = 1;
      }
      last_pixel_at_ = static_cast<uint32_t>(FirstFree);
      history_start_ = last_pixel_at_ + 1;
      placed_ = history_start_;
      // Before a first clear code, the string before the first code is pixel 0.
      tables_.history[last_pixel_at_] = 0;
      tables_.string_start[static_cast<size_t>(FirstFree)] = static_cast<uint16_t>(last_pixel_at_);
      tables_.string_length[static_cast<size_t>(FirstFree)] = kNotInHistory;
    }
    StartRow();
  }

  // Whatever way the decoding stops, the picture file does not stay open.
  ~TitlePictureDecoder() {
    if (!pc_.files.IsOpen(kPictureFileNumber)) return;
    try {
      pc_.files.CloseFile(kPictureFileNumber);
    } catch (const PlatformError&) {
      // A file that was only read has nothing to lose when its close fails.
    }
  }
  TitlePictureDecoder(const TitlePictureDecoder&) = delete;
  TitlePictureDecoder& operator=(const TitlePictureDecoder&) = delete;

  void Decode() {
    if (MinCodeSize > kLargestMinCodeSize) return;
    state_.CodeSize = StartCodeSize;
    state_.MaxCode = StartMaxCode;
    state_.NextFree = FirstFree;
    state_.end = history_start_;
    state_.row_end = RowEnd();
    // Data that runs out ends the program with the report over what was drawn, so the
    // part of a row not placed yet goes to the screen first.
    try {
      for (;;) {
        if (RunOfCodes()) {
          if (EndOfCycle()) break;
        } else if (NextCode()) {
          break;
        }
      }
    } catch (...) {
      Place(state_.end - placed_);
      throw;
    }
    Place(state_.end - placed_);
  }

 private:
  // The codes that make up most of a picture, one after another: a string to copy, with
  // bytes left in the sub-block and no row end or full history on the way. The state
  // lives in local variables here, which the compiler can keep in registers, since
  // nothing is called: every store to the history is a store of single bytes, which as
  // far as the compiler knows could be any field of the decoder. Stops before a code it
  // does not take, or after one that ends a row or fills the history (then true).
  bool RunOfCodes() {
    DecoderTables& t = tables_;
    uint64_t bits = state_.bits;
    int count = state_.count;
    int block_left = state_.block_left;
    int CodeSize = state_.CodeSize;
    int MaxCode = state_.MaxCode;
    int NextFree = state_.NextFree;
    int LastCode = state_.LastCode;
    uint32_t end = state_.end;
    const uint64_t stop_at = std::min<uint64_t>(state_.row_end, kHistoryLimit + 1);
    const int clear_code = ClearCode;
    bool cycle_ended = false;
    for (;;) {
      if (block_left >= 8) {
        // Eight bytes at once, as many of them taken as the bits have room for.
        uint64_t eight;
        std::memcpy(&eight, t.BlockEnd() - block_left, sizeof eight);
        if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
        bits |= eight << count;
        block_left -= (63 - count) >> 3;
        count |= 56;
      } else if (count < CodeSize) {
        break;
      }
      const int Code = static_cast<int>(bits & static_cast<uint64_t>(MaxCode));
      // The clear code, the end code and a code beyond the table.
      if (static_cast<unsigned>(Code - clear_code) <= 1 || Code > NextFree) break;
      const uint32_t length = t.string_length[static_cast<size_t>(Code)];
      if (length - 1 >= kLongestString) break;
      bits >>= CodeSize;
      count -= CodeSize;
      const uint32_t at = end;
      CopyString(t, Code, NextFree, at, length);
      end = at + length;
      MakeSlot(t, NextFree, CodeSize, MaxCode, LastCode, at, length, false);
      LastCode = Code;
      if (end >= stop_at) {
        cycle_ended = true;
        break;
      }
    }
    state_.bits = bits;
    state_.count = count;
    state_.block_left = block_left;
    state_.CodeSize = CodeSize;
    state_.MaxCode = MaxCode;
    state_.NextFree = NextFree;
    state_.LastCode = LastCode;
    state_.end = end;
    return cycle_ended;
  }

  // One code of any kind, the whole cycle. True when the decoding ends with it.
  bool NextCode() {
    CodeState& s = state_;
    int Code = ReadCode();
    if (Code == EndCode) return true;
    if (Code == ClearCode) {
      s.NextFree = FirstFree;
      s.CodeSize = StartCodeSize;
      s.MaxCode = StartMaxCode;
      // No slot made before a clear code is copied after it.
      s.end = StartHistoryAfresh(s.end, s.NextFree);
      s.row_end = RowEnd();
      // The code after a clear is a pixel, whatever it is, even another clear code.
      Code = ReadCode();
      const uint32_t at = s.end;
      tables_.history[s.end++] = static_cast<uint8_t>(Code);
      s.LastCode = Code;
      MakeNext(tables_, s.NextFree, at, 1, Code >= FirstFree);
      return EndOfCycle() || Code == EndCode;
    }
    if (Code > s.NextFree) return true;
    const uint32_t at = s.end;
    uint32_t length = tables_.string_length[static_cast<size_t>(Code)];
    bool follows_chain = false;
    if (length - 1 < kLongestString) {
      CopyString(tables_, Code, s.NextFree, at, length);
    } else {
      follows_chain = length == kFollowChain;
      length = Code == s.NextFree ? PutChain(s.LastCode, true, at, s.NextFree)
                                  : PutChain(Code, false, at, s.NextFree);
      if (length == 0) return true;
      if (!follows_chain) {
        tables_.string_start[static_cast<size_t>(Code)] = static_cast<uint16_t>(at);
        tables_.string_length[static_cast<size_t>(Code)] = static_cast<uint16_t>(length);
      }
    }
    s.end = at + length;
    MakeSlot(tables_, s.NextFree, s.CodeSize, s.MaxCode, s.LastCode, at, length,
             follows_chain);
    s.LastCode = Code;
    return EndOfCycle();
  }

  // Codes come least significant bit first and span at most three bytes.
  int ReadCode() {
    CodeState& s = state_;
    if (s.count < s.CodeSize) TakeBytes();
    const int code = static_cast<int>(s.bits & static_cast<uint64_t>(s.MaxCode));
    s.bits >>= s.CodeSize;
    s.count -= s.CodeSize;
    return code;
  }

  // The rows that ended go to the screen, and a full history starts afresh. True when a
  // row end has moved below the screen: the decoding ends with this cycle.
  bool EndOfCycle() {
    CodeState& s = state_;
    if (s.end >= s.row_end) {
      s.row_end = PlaceRows(s.end);
      if (PastBottom) return true;
    }
    if (s.end > kHistoryLimit) {
      s.end = StartHistoryAfresh(s.end, s.NextFree);
      s.row_end = RowEnd();
    }
    return false;
  }

  // Puts out the string of a code whose copy can be trusted at `at`. A string that ends
  // just where it is copied to (the slot being made) takes its last pixel from its own
  // first one, which is written first.
  static void CopyString(DecoderTables& t, int code, int next_free, uint32_t at,
                         uint32_t length) {
    uint8_t* const history = t.history.data();
    history[at] = history[t.string_start[static_cast<size_t>(next_free)]];
    const uint8_t* from = history + t.string_start[static_cast<size_t>(code)];
    for (uint32_t i = 0; i < length; i += kCopyPiece) {
      std::memmove(history + at + i, from + i, kCopyPiece);
    }
  }

  // Enters the slot being made, the last string and the first pixel of the one just put
  // out at `at`, and grows the code width when the table needs it.
  static void MakeSlot(DecoderTables& t, int& NextFree, int& CodeSize, int& MaxCode,
                       int LastCode, uint32_t at, uint32_t length, bool follows_chain) {
    if (NextFree >= kTableSlots) return;
    const auto slot = static_cast<size_t>(NextFree);
    t.PrefixTable[slot] = static_cast<int16_t>(LastCode);
    t.SuffixTable[slot] = t.history[at];
    ++NextFree;
    if (NextFree > MaxCode && CodeSize < kMaxCodeSize) {
      ++CodeSize;
      MaxCode = MaxCode * 2 + 1;
    }
    MakeNext(t, NextFree, at, length, follows_chain);
  }

  // The slot the next code may make: the string just put out at `at` and the next
  // one's first pixel.
  static void MakeNext(DecoderTables& t, int next_free, uint32_t at, uint32_t length,
                       bool follows_chain) {
    const auto slot = static_cast<size_t>(next_free);
    t.string_start[slot] = static_cast<uint16_t>(at);
    t.string_length[slot] =
        follows_chain ? kFollowChain : static_cast<uint16_t>(length + 1);
  }

  // Byte by byte near the end of a sub-block, and on into the next one when a code
  // needs a byte of it: the data is read no further than its last code.
  void TakeBytes() {
    CodeState& s = state_;
    while (s.count < s.CodeSize) {
      if (s.block_left == 0) s.block_left = ReadBlock();
      s.bits |= uint64_t{*(tables_.BlockEnd() - s.block_left)} << s.count;
      --s.block_left;
      s.count += 8;
    }
  }

  // A sub-block is kept at the end of its buffer, so that one count tells both how much
  // of it is left and where that begins.
  int ReadBlock() {
    const uint8_t length = ReadPictureByte(pc_);
    // The data ran out (a size byte of 0, or the end of the file) in mid-image.
    if (length == 0) IllegalFunctionCall("LoadTitlePicture");
    const std::string block = pc_.files.ReadBytes(kPictureFileNumber, length);
    std::memcpy(tables_.BlockEnd() - length, block.data(), length);
    return length;
  }

  // The string of a slot whose copy cannot be trusted, followed down its chain, put out
  // at `at`; with `slot_being_made`, the string of `code` and then the first pixel of the
  // last string. Gives its length, or 0 when the chain runs further than the table is
  // long: only damaged data loops.
  uint32_t PutChain(int code, bool slot_being_made, uint32_t at,
                                      int next_free) {
    auto& stack = tables_.PixelStack;
    int count = 0;
    if (slot_being_made) {
      const uint16_t last_start = tables_.string_start[static_cast<size_t>(next_free)];
      stack[static_cast<size_t>(count++)] = tables_.history[last_start];
    }
    int Cur = code;
    while (Cur >= FirstFree) {
      if (count == kTableSlots) return 0;
      stack[static_cast<size_t>(count++)] = tables_.SuffixTable[static_cast<size_t>(Cur)];
      Cur = tables_.PrefixTable[static_cast<size_t>(Cur)];
    }
    auto& history = tables_.history;
    uint32_t end = at;
    history[end++] = static_cast<uint8_t>(Cur);
    while (count > 0) history[end++] = stack[static_cast<size_t>(--count)];
    return end - at;
  }

  // Puts what is not on the screen yet there, keeps the slots' chains and forgets where
  // their strings stood, and starts the history again behind the roots. Gives the new
  // end of the history.
  uint32_t StartHistoryAfresh(uint32_t end, int next_free) {
    Place(end - placed_);
    for (int slot = FirstFree; slot < next_free; ++slot) {
      uint16_t& length = tables_.string_length[static_cast<size_t>(slot)];
      if (length != kFollowChain) length = kNotInHistory;
    }
    // The slot being made keeps the first pixel of the last string, for a code that
    // names it before it is made.
    const auto next = static_cast<size_t>(next_free);
    auto& history = tables_.history;
    history[last_pixel_at_] = history[tables_.string_start[next]];
    tables_.string_start[next] = static_cast<uint16_t>(last_pixel_at_);
    if (tables_.string_length[next] != kFollowChain) tables_.string_length[next] = kNotInHistory;
    placed_ = history_start_;
    return history_start_;
  }

  // Every row that ended in the output before `end` goes to the screen, each as one
  // span. Gives where the row now begun ends.
  uint64_t PlaceRows(uint32_t end) {
    uint64_t row_end = RowEnd();
    while (end >= row_end) {
      Place(row_end - placed_);
      AdvanceRow();
      row_end = RowEnd();
    }
    return row_end;
  }

  // The next `count` pixels of the output, on the current row from `X` on; the row does
  // not end inside them. What lies left or right of the screen, above it or below it is
  // dropped.
  void Place(uint64_t count) {
    if (VisibleColumns != 0) {
      const int64_t from = std::max<int64_t>(X, 0);
      const int64_t to = std::min<int64_t>(X + static_cast<int64_t>(count), kScreenWidth);
      if (from < to) {
        pc_.screen.StoreFrameBytes(
            static_cast<int32_t>(RowBase + from),
            tables_.history.data() + placed_ + static_cast<uint64_t>(from - X),
            static_cast<int32_t>(to - from));
      }
    }
    X += static_cast<int64_t>(count);
    placed_ += count;
  }

  void AdvanceRow() {
    if (Interlaced) {
      Y += RowStep;
      if (Y >= YEnd) {
        ++Pass;
        if (Pass == 1) {
          Y = ImageTop + 4;
          RowStep = 8;
        } else if (Pass == 2) {
          Y = ImageTop + 2;
          RowStep = 4;
        } else if (Pass == 3) {
          Y = ImageTop + 1;
          RowStep = 2;
        }
      }
    } else {
      ++Y;
    }
    X = ImageLeft;
    StartRow();
    PastBottom = Y > kScreenHeight - 1;
  }

  void StartRow() {
    RowBase = int32_t{kScreenWidth} * Y;
    VisibleColumns = Y >= 0 && Y < kScreenHeight ? kScreenWidth : 0;
  }

  // Where in the output the current row ends; a row without a width, or with a
  // negative one, never ends.
  uint64_t RowEnd() const {
    return XEnd > X ? placed_ + static_cast<uint64_t>(XEnd - X)
                    : std::numeric_limits<uint64_t>::max();
  }

  Platform& pc_;
  DecoderTables& tables_;

  const uint8_t MinCodeSize;
  int ClearCode = 0;
  int EndCode = 0;
  int FirstFree = 0;
  int StartCodeSize = 0;
  int StartMaxCode = 0;
  CodeState state_;
  uint32_t last_pixel_at_ = 0;
  uint32_t history_start_ = 0;
  uint64_t placed_ = 0;  // the output before this is on the screen

  // Placement is worked out wider than the header's 16-bit fields, so a damaged size
  // can neither wrap a row end around nor push the count of a row that never ends past
  // its range; such a row simply runs on off the screen.
  const int32_t ImageLeft;
  const int32_t ImageTop;
  const bool Interlaced;
  int64_t X;
  int32_t Y;
  int32_t RowBase = 0;
  int VisibleColumns = 0;  // 320 on a row of the screen, 0 above or below it
  const int64_t XEnd;
  const int32_t YEnd;
  int Pass = 0;
  int32_t RowStep = 8;
  bool PastBottom = false;
};

}  // namespace

void LoadTitlePicture(Platform& pc, std::string_view name) {
  // Not zeroed: the constructor below sets what is read before it is written.
  const std::unique_ptr<DecoderTables> tables(new DecoderTables);
  const TitlePictureHeader header = ReadTitlePictureHeader(pc, name);
  TitlePictureDecoder decoder(pc, header, *tables);

  pc.screen.SetScreenMode(ScreenMode::Graphics);
  if (header.HasGlobalColourTable) {
    pc.screen.WritePort(0x3C8, 0);
    std::array<uint8_t, 3 * 256> components;
    const size_t count = std::min(header.GlobalColourTable.size(), components.size());
    for (size_t i = 0; i < count; ++i) {
      components[i] = static_cast<uint8_t>(static_cast<uint8_t>(header.GlobalColourTable[i]) / 4);
    }
    pc.screen.WritePortBytes(0x3C9, std::span<const uint8_t>(components.data(), count));
  }
  pc.screen.FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, header.BackgroundIndex);
  decoder.Decode();
}

}  // namespace qm
