// ports.cpp — the simulated PC's I/O ports: a table of handlers named after
// their port, and the trace of every OUT the program made. Ports without a
// handler read FFh and ignore writes, as an empty bus does. Host side of the
// platform boundary.
#include "pc.h"

namespace sim {

namespace {

struct PortHandler {
  uint16_t port;
  uint8_t (*read)();
  void (*write)(uint8_t);
};

const PortHandler kPortTable[] = {
    {0x3B4, ReadPort3B4, WritePort3B4},  // 6845 index (Hercules, MDA)
    {0x3B5, ReadPort3B5, WritePort3B5},  // 6845 data
    {0x3B8, ReadPort3B8, WritePort3B8},  // mode control
    {0x3BA, ReadPort3BA, nullptr},       // status
    {0x3BF, nullptr, WritePort3BF},      // configuration switch (Hercules)
    {0x3C4, ReadPort3C4, WritePort3C4},  // sequencer index (EGA, VGA)
    {0x3C5, ReadPort3C5, WritePort3C5},  // sequencer data
};

const PortHandler* FindPort(uint16_t port) {
  for (const PortHandler& h : kPortTable)
    if (h.port == port) return &h;
  return nullptr;
}

void Deliver(uint16_t port, uint8_t v) {
  const PortHandler* h = FindPort(port);
  if (h && h->write) h->write(v);
}

}  // namespace

const std::vector<PortWrite>& PortTrace() { return pc.ports.trace; }
void ClearPortTrace() { pc.ports.trace.clear(); }

uint32_t PortReads(uint16_t port) {
  auto it = pc.ports.reads.find(port);
  return it == pc.ports.reads.end() ? 0 : it->second;
}

}  // namespace sim

using namespace sim;

uint8_t InByte(uint16_t port) {
  CountCall();
  ++pc.ports.reads[port];
  const PortHandler* h = FindPort(port);
  return (h && h->read) ? h->read() : 0xFF;
}

void OutByte(uint16_t port, uint8_t v) {
  pc.ports.trace.push_back(PortWrite{port, v, false});
  Deliver(port, v);
}

// One 16-bit OUT: the low byte reaches the port, the high byte port + 1, the
// way an index/data register pair is loaded in one instruction.
void OutWord(uint16_t port, uint16_t v) {
  pc.ports.trace.push_back(PortWrite{port, v, true});
  Deliver(port, (uint8_t)v);
  Deliver((uint16_t)(port + 1), (uint8_t)(v >> 8));
}
