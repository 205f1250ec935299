// A plain GIF LZW decoder for the benchmark's floor: the file is in memory, the data
// sub-blocks are joined first, and each string is copied byte by byte from the output.
#include "bench/lzw_floor.h"

#include <cstddef>

namespace qm {
namespace {

// Reads the file front to back. at_ never passes the end, so the subtraction in Left cannot wrap;
// past the end Byte gives 0 and Skip stops at the end.
class Bytes {
 public:
  explicit Bytes(std::string_view file) : file_(file) {}
  bool Left(size_t n) const { return file_.size() - at_ >= n; }
  uint8_t Byte() { return Left(1) ? static_cast<uint8_t>(file_[at_++]) : 0; }
  int Word() {
    // Read in its own statement because C++ does not fix which operand of | is evaluated first.
    const int low = Byte();
    return low | Byte() << 8;
  }
  void Skip(size_t n) { at_ = Left(n) ? at_ + n : file_.size(); }
  const char* Here() const { return file_.data() + at_; }

 private:
  std::string_view file_;
  size_t at_ = 0;
};

}  // namespace

bool DecodeLzwFloor(std::string_view file, LzwFloor& floor) {
  Bytes in(file);
  in.Skip(10);
  const uint8_t packed = in.Byte();
  in.Skip(2);
  // The low three bits give the table's size: 7 makes 2 << 7 = 256 colours, 768 bytes.
  if (packed & 0x80) in.Skip(3 * (size_t{2} << (packed & 7)));
  for (;;) {
    if (!in.Left(1)) return false;
    const uint8_t introducer = in.Byte();
    if (introducer == 0x2C) break;
    if (introducer != 0x21) return false;
    in.Byte();
    // A size of 0 ends the extension, and so does the end of the file, where Byte gives 0.
    for (uint8_t size = in.Byte(); size != 0; size = in.Byte()) in.Skip(size);
  }
  in.Skip(4);
  const int width = in.Word();
  const int height = in.Word();
  if (in.Byte() & 0x80) return false;
  const int min_code_size = in.Byte();
  if (min_code_size < 1 || min_code_size > 11) return false;
  floor.data.clear();
  // A sub-block cut short by the end of the file is left out whole.
  for (uint8_t size = in.Byte(); size != 0 && in.Left(size); size = in.Byte()) {
    floor.data.insert(floor.data.end(), in.Here(), in.Here() + size);
    in.Skip(size);
  }

  const size_t capacity = static_cast<size_t>(width) * static_cast<size_t>(height);
  floor.pixels.resize(capacity);
  uint8_t* out = floor.pixels.data();
  const uint8_t* data = floor.data.data();
  const size_t data_size = floor.data.size();
  const int clear = 1 << min_code_size;
  const int end = clear + 1;
  int code_size = min_code_size + 1;
  int next = clear + 2;
  size_t at = 0;
  uint32_t bits = 0;
  int bit_count = 0;
  size_t written = 0;
  size_t last_start = 0, last_length = 0;
  bool have_last = false;
  for (;;) {
    while (bit_count < code_size) {
      // Data that stops without an end code still counts if every pixel was written.
      if (at == data_size) return written == capacity;
      bits |= uint32_t{data[at++]} << bit_count;
      bit_count += 8;
    }
    const int code = static_cast<int>(bits & ((1u << code_size) - 1));
    bits >>= code_size;
    bit_count -= code_size;
    if (code == clear) {
      code_size = min_code_size + 1;
      next = clear + 2;
      have_last = false;
      continue;
    }
    if (code == end) break;
    const size_t string_start = written;
    size_t length;
    if (code < clear) {
      length = 1;
      if (written + length > capacity) break;
      out[written] = static_cast<uint8_t>(code);
    } else if (have_last && code < next) {
      // Clear and end are handled above, so only entries made since the last clear are read, never
      // an earlier picture's.
      length = floor.length[static_cast<size_t>(code)];
      if (written + length > capacity) break;
      const size_t from = floor.start[static_cast<size_t>(code)];
      for (size_t i = 0; i < length; ++i) out[written + i] = out[from + i];
    } else if (have_last && code == next) {
      // The code being defined by this very step: with 8-bit pixels, 7 then 258 writes 7, then 7
      // 7.
      length = last_length + 1;
      if (written + length > capacity) break;
      for (size_t i = 0; i < last_length; ++i) out[written + i] = out[last_start + i];
      out[written + last_length] = out[last_start];
    } else {
      return false;
    }
    written += length;
    // The new string is the last one plus the first byte of this one. They lie side by side in the
    // output, so a start and a length describe it without a copy. The first code after a clear
    // adds none.
    if (have_last && next < 4096) {
      floor.start[static_cast<size_t>(next)] = static_cast<uint32_t>(last_start);
      floor.length[static_cast<size_t>(next)] = static_cast<uint16_t>(last_length + 1);
      ++next;
      // With 8-bit pixels codes start at 9 bits and go to 10 once next reaches 512; at 12 they
      // stay.
      if (next == 1 << code_size && code_size < 12) ++code_size;
    }
    last_start = string_start;
    last_length = length;
    have_last = true;
  }
  return written == capacity;
}

}  // namespace qm
