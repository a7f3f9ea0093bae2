#pragma once
// Measuring boards in software behind the FT_ calls: a second backend of them that tests
// select by loading the library kSoftwareBoardLibrary (RegisterSoftwareBoard first). The
// boards are opened by description ("KT9", "KT9_1" .. "KT9_7", as configured) and speak
// the boards' command protocol:
// - every command is one 62-byte write: code, 0xFF, count n, payload, XOR of bytes 0 to
//   n - 1 in byte n, zeros after it; a write that breaks this is logged as invalid and
//   not answered;
// - 0x05 (set-up) is answered by 62 bytes: byte 1 the echo, byte 4 the ICP current bits
//   (a mirror of the supply bits asked for), byte 6 the channel order (slot 0 in bits
//   7-6), bytes 13-36 six big-endian floats, byte 61 the XOR of bytes 0-60;
// - 0xDE answers 16 bytes and starts the stream; 0xDD and 0xB4 stop it;
// - 0xAE with the configured service word answers 62 bytes whose bytes 0 and 1 are
//   equal; 0xFD answers the 528 flash bytes; 0xFE takes the next 528 bytes written as
//   the flash; 0x09 with a mode byte (byte 4) switches the output on and answers a 62-byte
//   service answer, then one more service answer is due every kServicePeriodMs of the
//   clock while a read waits for data; 0x09 with mode 0 switches the output off. A service
//   answer carries the service words: big-endian bytes 18-19, 26-27, 28-29 and 30-33.
// The stream is the set-up's frames (1024 groups of 8 samples, 3 bytes little-endian per
// enabled channel in the channel order, a tacho byte per group, then the 16-byte head
// "KT9", packet number, overload bits, four big-endian DC words, XOR): sines, tacho
// pulses, DC words and overload bits as configured, at sample rate / 8192 frames per
// second of the replaceable clock, or as fast as they are read.
//
// Faults on demand, per board: see Fault. Every wait reads the replaceable clock.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pm {

inline constexpr const char* kSoftwareBoardLibrary = "pm-software-board";

class SoftwareBoard {
 public:
  static constexpr int kCommandBytes = 62;
  static constexpr int kFlashBytes = 528;
  static constexpr int kServiceWordBytes = 7;
  static constexpr int kServicePeriodMs = 10;

  enum class Fault {
    kNone,
    kWrongChecksum,  // the answer's XOR byte is wrong
    kWrongEcho,      // the answer's byte 1 is not the command code
    kResetRequest,   // the answer's byte 1 is 0xEF
    kNoAnswer,       // the command is taken, no answer comes
    kRefusedWrite,   // FT_Write fails, nothing written
    kBadHead,        // frame `at` has a wrong signature
    kBadNumber,      // frame `at` skips a packet number
    kShortThenSilence,  // `at` bytes of the stream, then nothing
    kStall,          // after `at` frames nothing comes until the fault is cleared
    kHangingRead,    // after `at` frames a read does not return until the fault is cleared or the board is closed
    kMissingIcp,     // the answer lacks the ICP current bit of channel `at`
    kAbsent,         // the board cannot be opened
    kRefusedTimeouts,            // FT_SetTimeouts fails
    kRefusedDataCharacteristics, // FT_SetDataCharacteristics fails
    kRefusedBaudRate,            // FT_SetBaudRate fails
    kCorruptFlash,               // a flash write stores byte `at` inverted
  };

  // What a board sends.
  struct Signal {
    std::array<double, 4> amplitude{{1000000.0, 500000.0, 250000.0, 125000.0}};  // 24-bit codes
    std::array<double, 4> frequency{{1000.0, 2000.0, 3000.0, 4000.0}};           // Hz
    std::uint32_t tachoPeriod = 0;  // samples between tacho pulses; 0 none
    std::array<std::int16_t, 4> dcWords{{1000, 2000, 3000, 4000}};
    std::uint8_t overloadBits = 0;  // head byte 6
  };

  // The words of a service answer (battery, two temperatures, period count).
  struct ServiceWords {
    std::uint16_t word18 = 0x0102;
    std::uint16_t word26 = 0x0304;
    std::uint16_t word28 = 0x0506;
    std::uint32_t word30 = 0x0708090A;
  };

  // What a board answers to the set-up.
  struct Answer {
    std::array<int, 4> channelOrder{{0, 1, 2, 3}};
    std::array<float, 6> floats{{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
  };

  // One write as the board got it.
  struct Command {
    std::vector<std::uint8_t> bytes;
    bool valid = false;       // a well-formed 62-byte command (or the flash data after 0xFE)
    std::uint64_t timeMs = 0;  // of the clock
  };

  // The process-wide boards, as the devices on a bus.
  static SoftwareBoard& Get();

  // No boards, no faults, nothing logged; unpaced off; service word and flash cleared.
  void Reset();
  // Boards 0 to 7 ("KT9", "KT9_<n>").
  void AddBoard(int board);
  void SetSignal(int board, const Signal& signal);
  void SetAnswer(int board, const Answer& answer);
  // Frames as fast as they are read instead of at the rate of the clock.
  void SetUnpaced(bool unpaced);
  void SetServiceWords(int board, const ServiceWords& words);
  // Whether the board's output (0x09) is on.
  bool IsOutputOn(int board);
  // The word 0xAE must carry for the board to unlock its flash.
  void SetServiceWord(const std::array<std::uint8_t, kServiceWordBytes>& word);
  void SetFlash(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> GetFlash();
  // times: how many answers (or frames) show the fault, -1 every one; at: see Fault.
  void SetFault(int board, Fault fault, int times = -1, std::int64_t at = 0);
  void ClearFault(int board);

  std::vector<Command> Received(int board);
  // Opens tried on the board (also failed ones), with the clock's time of each.
  std::vector<std::uint64_t> OpenTimes(int board);
  int OpenCount(int board);
  bool IsOpen(int board);
  bool IsStreaming(int board);
  // Frames streamed since the last start.
  std::int64_t FramesSent(int board);
  // CPU time of all reads so far, on whichever threads read: what the stand-in itself costs (making the
  // signal, waiting for it), which a measurement of the program's own CPU leaves out.
  double ReadCpuSeconds();
  // Whether a read is waiting in a hanging-read fault (so that the reader's last step before it has run).
  bool IsReadHanging(int board);

  // The FT_ entry of that name of this backend; null for an unknown one.
  static void* GetProc(const char* entryName);

 private:
  SoftwareBoard() = default;
};

// Makes kSoftwareBoardLibrary loadable through LoadFtdiLibrary.
void RegisterSoftwareBoard();

}  // namespace pm
