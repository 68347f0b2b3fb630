// keyboard.cpp — the keyboard of the simulated PC: the BIOS key queue behind
// INT 16h, filled by the test, the idle hook that runs when the program
// waits for a key nobody has typed yet, and Ctrl-Break. Host side of the
// platform boundary.
#include <stdexcept>

#include "pc.h"

namespace sim {

namespace {

// The program waits: the idle hook may type more keys; without any the run
// cannot go on.
void Idle() {
  Keyboard& kb = pc.keyboard;
  kb.empty_polls = 0;
  if (kb.idle) {
    ++kb.idle_calls;
    kb.idle();
  }
  if (kb.queue.empty()) StopRun(Ending::kWaitingForKey);
}

// AH=00h: the next key word, waiting for one if none is queued.
void TakeKey(Regs& r) {
  Keyboard& kb = pc.keyboard;
  kb.empty_polls = 0;
  if (kb.queue.empty()) Idle();
  r.ax = kb.queue.front();
  kb.queue.pop_front();
}

// AH=01h: zero flag clear and the key word in AX when one waits (it stays
// queued). A program that keeps polling an empty queue is idle too.
void PeekKey(Regs& r) {
  Keyboard& kb = pc.keyboard;
  if (kb.queue.empty() && ++kb.empty_polls >= kb.idle_poll_limit) Idle();
  if (kb.queue.empty()) {
    r.zero = true;
    return;
  }
  kb.empty_polls = 0;
  r.zero = false;
  r.ax = kb.queue.front();
}

}  // namespace

void Int16(Regs& r) {
  switch (r.ax >> 8) {
    case 0x00:
    case 0x10: TakeKey(r); break;
    case 0x01:
    case 0x11: PeekKey(r); break;
    case 0x02: r.ax &= 0xFF00; break;  // no shift key held
    default: break;
  }
}

void PushKey(uint16_t key) { pc.keyboard.queue.push_back(key); }
void PushKeys(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) PushKey(k);
}
size_t KeysWaiting() { return pc.keyboard.queue.size(); }

void SetIdleHook(std::function<void()> hook) { pc.keyboard.idle = std::move(hook); }
void SetIdlePollLimit(int polls) { pc.keyboard.idle_poll_limit = polls < 1 ? 1 : polls; }
uint32_t IdleCalls() { return pc.keyboard.idle_calls; }

// The keyboard interrupt calls INT 1Bh. The BIOS's own handler flags the
// break for DOS, which calls INT 23h at once here: DOS's handler ends the
// program, a handler of the program returns and the program goes on.
void PressCtrlBreak() {
  if (!pc.run.running) throw std::logic_error("sim: Ctrl-Break outside a run");
  if (!SameFar(VectorAt(0x1B), InitialVector(0x1B))) {
    ++pc.keyboard.breaks.taken_at_1b;
    return;
  }
  if (SameFar(VectorAt(0x23), InitialVector(0x23))) StopRun(Ending::kCtrlBreak);
  ++pc.keyboard.breaks.taken_at_23h;
}

BreakCounts CtrlBreakCounts() { return pc.keyboard.breaks; }

}  // namespace sim
