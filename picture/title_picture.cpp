// Shows the title picture: reads its header, loads its colours into the DAC, and decodes
// the first image's LZW codes straight into the frame buffer, one row base per row.
#include "picture/title_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "picture/title_picture_header.h"
#include "platform/errors.h"

namespace qm {
namespace {

constexpr int kTableSlots = 4096;
constexpr int kMaxCodeSize = 12;
// 2^12 codes leave no room for a clear code, an end code and a table above 11.
constexpr int kLargestMinCodeSize = 11;

// Made once per picture, before the header is read; nothing is allocated per code.
struct DecoderTables {
  std::array<int16_t, kTableSlots> PrefixTable{};
  std::array<int16_t, kTableSlots> SuffixTable{};
  std::array<int16_t, kTableSlots> PixelStack{};
  std::array<int16_t, 9> ShiftDivisors{};
  std::array<int32_t, 12> BitWeights{};

  DecoderTables() {
    for (int k = 1; k <= 8; ++k) ShiftDivisors[k] = static_cast<int16_t>(1 << (8 - k));
    for (int i = 0; i < 12; ++i) BitWeights[i] = int32_t{1} << i;
  }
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
    if (MinCodeSize <= kLargestMinCodeSize) {
      ClearCode = static_cast<int16_t>(1 << MinCodeSize);
      EndCode = static_cast<int16_t>(ClearCode + 1);
      FirstFree = static_cast<int16_t>(ClearCode + 2);
      NextFree = FirstFree;
      StartCodeSize = static_cast<int16_t>(MinCodeSize + 1);
      CodeSize = StartCodeSize;
      StartMaxCode = static_cast<int16_t>((1 << (MinCodeSize + 1)) - 1);
      MaxCode = StartMaxCode;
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
    auto& prefix = tables_.PrefixTable;
    auto& suffix = tables_.SuffixTable;
    auto& stack = tables_.PixelStack;
    for (;;) {
      int16_t Code = ReadCode();
      if (Code == EndCode) return;
      if (Code == ClearCode) {
        NextFree = FirstFree;
        CodeSize = StartCodeSize;
        MaxCode = StartMaxCode;
        // The code after a clear is a pixel, whatever it is, even another clear code.
        Code = ReadCode();
        LastCode = Code;
        LastPixel = Code;
        PlotPixel(Code);
      } else {
        if (Code > NextFree) return;
        int16_t Cur = Code;
        StackCount = 0;
        if (Code == NextFree) {
          Cur = LastCode;
          stack[StackCount++] = LastPixel;
        }
        while (Cur >= FirstFree) {
          // Only damaged data chains further than the table is long: it loops.
          if (StackCount == kTableSlots) return;
          stack[StackCount++] = suffix[Cur];
          Cur = prefix[Cur];
        }
        LastPixel = Cur;
        PlotString(Cur);
        if (NextFree < kTableSlots) {
          prefix[NextFree] = LastCode;
          suffix[NextFree] = LastPixel;
          ++NextFree;
          if (NextFree > MaxCode && CodeSize < kMaxCodeSize) {
            ++CodeSize;
            MaxCode = static_cast<int16_t>(MaxCode * 2 + 1);
          }
        }
        LastCode = Code;
      }
      if (Code == EndCode || PastBottom) return;
    }
  }

 private:
  // Codes come least significant bit first and span at most three bytes.
  int16_t ReadCode() {
    int32_t accumulator;
    if (BitsLeft == 0) {
      CurrentByte = NextImageByte();
      BitsLeft = 8;
      accumulator = CurrentByte / tables_.ShiftDivisors[BitsLeft];
    } else {
      accumulator = UnusedBits;
    }
    while (BitsLeft < CodeSize) {
      CurrentByte = NextImageByte();
      accumulator |= CurrentByte * tables_.BitWeights[BitsLeft];
      BitsLeft = static_cast<int16_t>(BitsLeft + 8);
    }
    BitsLeft = static_cast<int16_t>(BitsLeft - CodeSize);
    // The bits left over for the next code are divided out now: the division then runs
    // while this code's string is put out, not in the way of the next code.
    if (BitsLeft > 0) UnusedBits = CurrentByte / tables_.ShiftDivisors[BitsLeft];
    return static_cast<int16_t>(accumulator & MaxCode);
  }

  int16_t NextImageByte() {
    if (BlockPos > BlockLength) {
      BlockLength = ReadPictureByte(pc_);
      // The data ran out (a size byte of 0, or the end of the file) in mid-image.
      if (BlockLength == 0) IllegalFunctionCall("LoadTitlePicture");
      const std::string block =
          pc_.files.ReadBytes(kPictureFileNumber, static_cast<size_t>(BlockLength));
      std::copy(block.begin(), block.end(), BlockBuffer.begin());
      BlockPos = 1;
    }
    return BlockBuffer[static_cast<size_t>(BlockPos++ - 1)];
  }

  // The first pixel of a string, then the ones on PixelStack, the last pushed first. A
  // string wholly on the screen whose row does not end inside it goes out in one sweep;
  // any other pixel by pixel.
  void PlotString(int16_t first) {
    auto& stack = tables_.PixelStack;
    const int64_t count = int64_t{StackCount} + 1;
    const bool row_ends_inside = XEnd > X && XEnd < X + count;
    if (row_ends_inside || static_cast<uint64_t>(X) >= VisibleColumns ||
        X + count > kScreenWidth) {
      PlotPixel(first);
      while (StackCount > 0) PlotPixel(stack[--StackCount]);
      return;
    }
    int32_t at = static_cast<int32_t>(RowBase + X);
    pc_.screen.StoreFrameByte(at++, static_cast<uint8_t>(first));
    for (int i = StackCount; i > 0;) {
      pc_.screen.StoreFrameByte(at++, static_cast<uint8_t>(stack[--i]));
    }
    StackCount = 0;
    X += count;
    if (X == XEnd) AdvanceRow();
  }

  void PlotPixel(int16_t v) {
    // One unsigned compare: a column left of the screen wraps round to a huge one.
    if (static_cast<uint64_t>(X) < VisibleColumns) {
      pc_.screen.StoreFrameByte(static_cast<int32_t>(RowBase + X), static_cast<uint8_t>(v));
    }
    ++X;
    if (X == XEnd) AdvanceRow();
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

  Platform& pc_;
  DecoderTables& tables_;

  const uint8_t MinCodeSize;
  int16_t ClearCode = 0;
  int16_t EndCode = 0;
  int16_t FirstFree = 0;
  int16_t NextFree = 0;
  int16_t StartCodeSize = 0;
  int16_t CodeSize = 0;
  int16_t StartMaxCode = 0;
  int16_t MaxCode = 0;
  int16_t BitsLeft = 0;
  int16_t CurrentByte = 0;
  int32_t UnusedBits = 0;  // CurrentByte / ShiftDivisors[BitsLeft], while BitsLeft > 0
  int16_t BlockLength = 0;
  int16_t BlockPos = 1;
  // Kept inside the decoder rather than as a string of its own, so that nothing else can
  // reach the decoder's state and the compiler may keep it in registers between pixels.
  std::array<uint8_t, 255> BlockBuffer{};
  int16_t LastCode = 0;
  int16_t LastPixel = 0;
  int16_t StackCount = 0;

  // Placement is worked out wider than the header's 16-bit fields, so a damaged size
  // can neither wrap a row end around nor push the count of a row that never ends past
  // its range; such a row simply runs on off the screen.
  const int32_t ImageLeft;
  const int32_t ImageTop;
  const bool Interlaced;
  int64_t X;
  int32_t Y;
  int32_t RowBase = 0;
  uint64_t VisibleColumns = 0;  // 320 on a row of the screen, 0 above or below it
  const int64_t XEnd;
  const int32_t YEnd;
  int Pass = 0;
  int32_t RowStep = 8;
  bool PastBottom = false;
};

}  // namespace

void LoadTitlePicture(Platform& pc, std::string_view name) {
  auto tables = std::make_unique<DecoderTables>();
  const TitlePictureHeader header = ReadTitlePictureHeader(pc, name);
  TitlePictureDecoder decoder(pc, header, *tables);

  pc.screen.SetScreenMode(ScreenMode::Graphics);
  if (header.HasGlobalColourTable) {
    pc.screen.WritePort(0x3C8, 0);
    for (const char component : header.GlobalColourTable) {
      pc.screen.WritePort(0x3C9, static_cast<uint8_t>(static_cast<uint8_t>(component) / 4));
    }
  }
  pc.screen.FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, header.BackgroundIndex);
  decoder.Decode();
}

}  // namespace qm
