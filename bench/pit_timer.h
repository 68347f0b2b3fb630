// pit_timer.h — elapsed time from the PC's interval timer, for the DOS
// benchmark: channel 0 counting at 1193182 Hz, read together with the BIOS
// tick count so that one reading covers hours at the resolution of one count.
// DOS only.
#pragma once
#include <stdint.h>

constexpr uint32_t kPitHz = 1193182;

// Channel 0 to mode 2 (rate generator) with divisor 65536: the same tick rate
// as the BIOS sets, but a count that falls by one per input clock.
void StartPitTimer();
// Channel 0 back to the BIOS's mode 3 with divisor 65536.
void StopPitTimer();
// Input clocks since an arbitrary origin; differences of two readings are
// exact (modulo 2^32).
uint32_t ReadPitClock();
