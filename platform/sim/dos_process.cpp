// dos_process.cpp — the program as DOS loads and runs it on the simulated
// PC: the environment, the memory control blocks and the program segment
// prefix laid out in memory, resizing the program's block (4Ah), EXEC of a
// child program (4B00h) as a test plans it, and the end (4Ch). Host side of
// the platform boundary.
#include <algorithm>
#include <stdexcept>

#include "pc.h"

namespace sim {

namespace {

constexpr uint16_t kErrorNotEnoughMemory = 8;
constexpr uint16_t kErrorInvalidBlock = 9;
constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kParentPsp = 0x0300;     // the command interpreter that started the program
constexpr uint16_t kLowestMcbSeg = 0x0160;  // above the vectors, BIOS data and the DOS kernel
constexpr uint8_t kMcbMiddle = 'M';
constexpr uint8_t kMcbLast = 'Z';
constexpr int kMaxTailChars = 126;

uint32_t At(uint16_t seg, uint16_t off = 0) { return ((uint32_t)seg << 4) + off; }
uint16_t Psp() { return pc.process.setup.psp_seg; }

void WriteMcb(uint16_t mcb_seg, uint8_t kind, uint16_t owner, uint16_t paras) {
  FillRam(At(mcb_seg), 0, 16);
  SetRamByte(At(mcb_seg), kind);
  SetRamWord(At(mcb_seg, 1), owner);
  SetRamWord(At(mcb_seg, 3), paras);
}

// The strings, each with its NUL, a NUL more, then the count word 1 and the
// program's path; DOS 2 leaves the word 0 and no path.
std::vector<uint8_t> EnvironmentBytes(const ProgramSetup& s) {
  std::vector<uint8_t> env;
  for (const std::string& str : s.environment) {
    env.insert(env.end(), str.begin(), str.end());
    env.push_back(0);
  }
  if (s.environment.empty()) env.push_back(0);
  env.push_back(0);
  env.push_back(s.dos2_environment ? 0 : 1);
  env.push_back(0);
  if (!s.dos2_environment) {
    env.insert(env.end(), s.program_path.begin(), s.program_path.end());
    env.push_back(0);
  }
  return env;
}

void WritePsp(const ProgramSetup& s, uint16_t env_seg) {
  uint16_t psp = s.psp_seg;
  FillRam(At(psp), 0, 256);
  SetRamWord(At(psp, 0x00), 0x20CD);  // INT 20h
  SetRamWord(At(psp, 0x02), s.memory_top_seg);
  const uint8_t saved_vectors[] = {0x22, 0x23, 0x24};  // terminate, Ctrl-C, critical error
  for (int i = 0; i < 3; ++i) {
    FarPtr v = VectorAt(saved_vectors[i]);
    SetRamWord(At(psp, (uint16_t)(0x0A + 4 * i)), v.off);
    SetRamWord(At(psp, (uint16_t)(0x0C + 4 * i)), v.seg);
  }
  SetRamWord(At(psp, 0x16), kParentPsp);
  const uint8_t standard_handles[] = {1, 1, 1, 0, 2};  // CON CON CON AUX PRN
  FillRam(At(psp, 0x18), 0xFF, 20);
  for (int i = 0; i < 5; ++i) SetRamByte(At(psp, (uint16_t)(0x18 + i)), standard_handles[i]);
  SetRamWord(At(psp, 0x2C), env_seg);
  SetRamWord(At(psp, 0x32), 20);
  SetRamWord(At(psp, 0x34), 0x18);
  SetRamWord(At(psp, 0x36), psp);
  SetRamWord(At(psp, 0x50), 0x21CD);  // INT 21h, RETF
  SetRamByte(At(psp, 0x52), 0xCB);
  FillRam(At(psp, 0x5D), ' ', 11);  // two empty FCBs
  FillRam(At(psp, 0x6D), ' ', 11);
  size_t n = std::min<size_t>(s.command_tail.size(), kMaxTailChars);
  SetRamByte(At(psp, 0x80), (uint8_t)n);
  for (size_t i = 0; i < n; ++i)
    SetRamByte(At(psp, (uint16_t)(0x81 + i)), (uint8_t)s.command_tail[i]);
  SetRamByte(At(psp, (uint16_t)(0x81 + n)), '\r');
}

// Where the free memory above the program's block ends.
uint16_t FreeEnd() {
  uint16_t top = pc.process.setup.memory_top_seg;
  uint16_t resident = pc.process.resident_above;
  return (resident && resident < top) ? resident : top;
}

// The program's block now ends at `start`: DOS writes a free block from there
// to `end` (its control block lands in the first paragraph).
void MarkFreeAbove(uint16_t start, uint16_t end) {
  bool resident = end < pc.process.setup.memory_top_seg;
  bool gap = start < end;
  SetRamByte(At((uint16_t)(Psp() - 1)), (gap || resident) ? kMcbMiddle : kMcbLast);
  if (gap) WriteMcb(start, resident ? kMcbMiddle : kMcbLast, 0, (uint16_t)(end - start - 1));
}

std::string TailBytes(const char* tail) {
  if (!tail) return {};
  size_t count = (uint8_t)tail[0];
  return std::string(tail, std::min<size_t>(count, kMaxTailChars + 1) + 2);
}

// What DOS would say before loading the child.
uint16_t ExecFailure(const std::string& path) {
  if (path.empty()) return kErrorFileNotFound;
  bool on_c = path.size() < 2 || path[1] != ':' || path[0] == 'C' || path[0] == 'c';
  if (on_c) {
    ResolvedPath r = ResolveDosPath(path.c_str());
    if (r.error) return r.error;
    if (r.is_directory) return kErrorAccessDenied;
  }
  uint32_t block_end = (uint32_t)Psp() + ProgramBlockParas();
  if (block_end + pc.process.plan.child_paras > FreeEnd()) return kErrorNotEnoughMemory;
  return 0;
}

// The child takes all free memory above the block, uses it, and ends.
void RunChild() {
  uint16_t start = (uint16_t)(Psp() + ProgramBlockParas()), end = FreeEnd();
  if (start < end) {
    FillRam(At(start), kChildMemoryByte, (uint32_t)(end - start) * 16);
    WriteMcb(start, end < pc.process.setup.memory_top_seg ? kMcbMiddle : kMcbLast,
             (uint16_t)(start + 1), (uint16_t)(end - start - 1));
  }
  std::function<void()> as_child = pc.process.plan.as_child;
  if (as_child) as_child();
  MarkFreeAbove(start, FreeEnd());
}

}  // namespace

ProgramSetup& Program() { return pc.process.setup; }

void LoadProgram() {
  const ProgramSetup& s = pc.process.setup;
  std::vector<uint8_t> env = EnvironmentBytes(s);
  uint16_t env_paras = (uint16_t)((env.size() + 15) / 16);
  if (s.psp_seg < kLowestMcbSeg + env_paras + 2 || s.memory_top_seg > 0xA000 ||
      s.memory_top_seg < s.psp_seg + 0x10 + 1)
    throw std::invalid_argument("sim: the program's memory does not fit below the top");
  uint16_t env_seg = (uint16_t)(s.psp_seg - 1 - env_paras);
  WriteMcb((uint16_t)(env_seg - 1), kMcbMiddle, s.psp_seg, env_paras);
  FillRam(At(env_seg), 0, env_paras * 16u);
  for (size_t i = 0; i < env.size(); ++i) SetRamByte(At(env_seg) + (uint32_t)i, env[i]);
  FillRam(At((uint16_t)(s.psp_seg + 0x10)), kFreshMemoryByte,
          (uint32_t)(s.memory_top_seg - s.psp_seg - 0x10) * 16);
  WriteMcb((uint16_t)(s.psp_seg - 1), kMcbLast, s.psp_seg,
           (uint16_t)(s.memory_top_seg - s.psp_seg));
  WritePsp(s, env_seg);
  pc.process.env_seg = env_seg;
  AllowProgramAreas();
}

uint16_t ProgramBlockParas() { return RamWord(At((uint16_t)(Psp() - 1), 3)); }

void PlanExec(ExecPlan plan) { pc.process.plan = std::move(plan); }
const std::vector<ExecCall>& ExecLog() { return pc.process.exec_log; }
void SetResidentAbove(uint16_t seg) { pc.process.resident_above = seg; }

}  // namespace sim

using namespace sim;

// Only the program's own block can grow, up to the top of memory or to a
// block another program holds above it; a failed resize changes nothing.
uint16_t DosResizeBlock(uint16_t seg, uint16_t paras) {
  CountCall();
  uint8_t kind = seg ? RamByte(At((uint16_t)(seg - 1))) : 0;
  if (kind != kMcbMiddle && kind != kMcbLast) return kErrorInvalidBlock;
  uint16_t size = RamWord(At((uint16_t)(seg - 1), 3));
  uint32_t limit = seg == Psp() ? FreeEnd() : (uint32_t)seg + size;
  if ((uint32_t)seg + paras > limit) return kErrorNotEnoughMemory;
  SetRamWord(At((uint16_t)(seg - 1), 3), paras);
  if (seg == Psp()) MarkFreeAbove((uint16_t)(seg + paras), FreeEnd());
  return 0;
}

// The free block above the program's is the only one; its control block
// takes its first paragraph.
uint16_t DosLargestFreeBlock() {
  CountCall();
  uint32_t start = (uint32_t)Psp() + ProgramBlockParas(), end = FreeEnd();
  return start < end ? (uint16_t)(end - start - 1) : 0;
}

uint16_t DosExec(const char* path, const char* tail) {
  CountCall();
  ExecCall call{path ? path : "", TailBytes(tail), ProgramBlockParas(), 0};
  uint16_t error = pc.process.plan.error ? pc.process.plan.error : ExecFailure(call.path);
  size_t index = pc.process.exec_log.size();
  pc.process.exec_log.push_back(call);
  if (!error) RunChild();
  pc.process.exec_log[index].error = error;
  return error;
}

void DosExit(uint8_t code) { StopRun(Ending::kExited, code); }

uint16_t DosProgramSegment() {
  CountCall();
  return Psp();
}

uint16_t ProgramSegment() { return Psp(); }
uint16_t HeapStartSegment() {
  return (uint16_t)(Psp() + 0x10 + pc.process.setup.image.image_paras);
}

uint32_t PayloadFileOffset() { return pc.process.setup.image.payload_offset; }
uint32_t SyncSettingFileOffset() { return pc.process.setup.image.sync_setting_offset; }
uint32_t ColourSettingFileOffset() { return pc.process.setup.image.colour_setting_offset; }
