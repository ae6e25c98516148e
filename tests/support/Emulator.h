#pragma once

#include <string>
#include <vector>

// `command` as this test binary starts it: a program of another processor
// runs under the emulator that SWARM_EMULATOR names (quoted strings: the
// emulator and its arguments), where the binary is built with it. Only the
// files of a binary that all see the same SWARM_EMULATOR include this.
inline std::vector<std::string> underEmulator(std::vector<std::string> command) {
#ifdef SWARM_EMULATOR
  command.insert(command.begin(), {SWARM_EMULATOR});
#endif
  return command;
}
