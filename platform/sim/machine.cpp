// machine.cpp — the simulated PC as a whole: the one global state, power-on
// for a machine type, and a run of a program from its load to its end.
// Host side of the platform boundary.
#include <stddef.h>

#include <stdexcept>

#include "pc.h"

namespace sim {

Pc pc;

namespace {

// The PC is powered on before any test touches it.
[[maybe_unused]] const bool kPoweredOn = (Reset(Machine::kVga), true);

}  // namespace

Machine CurrentMachine() { return pc.machine; }

void StopRun(Ending ending, uint8_t exit_code) { throw RunStop{ending, exit_code}; }

void CountCall() {
  if (pc.run.running && ++pc.run.calls > pc.run.call_limit) StopRun(Ending::kRunaway);
}

void SetRunawayLimit(uint64_t calls) { pc.run.call_limit = calls; }
void RestartRunawayCount() { pc.run.calls = 0; }

void Reset(Machine machine) {
  if (pc.run.running) throw std::logic_error("sim: Reset during a run");
  CloseAllFiles();
  ForgetAccessChecks();
  // Memory and planes keep their buffers and are zeroed where they were
  // written: tests and the fuzz targets power the PC on thousands of times.
  Memory memory = std::move(pc.memory);
  Vga vga = std::move(pc.vga);
  pc = Pc{};
  pc.memory.ram = std::move(memory.ram);
  pc.memory.dirty = std::move(memory.dirty);
  for (int p = 0; p < 4; ++p) pc.vga.planes[p] = std::move(vga.planes[p]);
  pc.vga.planes_dirty = vga.planes_dirty;
  ZeroMemory();
  pc.machine = machine;
  PowerOnVectors();
  PowerOnMemory();
  PowerOnVga();
  PowerOnHercules();
  PowerOnVideoBios();
  PowerOnClock();
}

// DOS closes the files of a program that ended; a program frozen waiting for
// a key is never resumed, so its files are closed the same way.
Outcome Run(const std::function<void()>& program) {
  if (pc.run.running) throw std::logic_error("sim: a run inside a run");
  LoadProgram();
  pc.run.running = true;
  pc.run.calls = 0;
  pc.files.console.clear();
  pc.keyboard.empty_polls = 0;
  Outcome out{Ending::kReturned, 0, {}, 0};
  try {
    program();
  } catch (const RunStop& stop) {
    out.ending = stop.ending;
    out.exit_code = stop.exit_code;
  } catch (...) {
    pc.run.running = false;
    throw;
  }
  pc.run.running = false;
  out.open_files = CloseAllFiles();
  out.stdout_text = pc.files.console;
  return out;
}

}  // namespace sim
