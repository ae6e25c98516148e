#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// docs/troubleshooting.md promises to list every line a start can print.
// The lines it shows in its code blocks, and a line a run printed, compare
// with what differs from machine to machine made alike: GLFW's error number
// (3.4 numbers some errors apart from 3.3) and the name of a display or a
// compositor, which may be empty. Spaces at the end (Windows' own messages
// end in one) do not show on the page.
inline std::string troubleshootingForm(std::string line) {
  static const std::regex number(R"(ofAppGLFWWindow: \d+: )");
  static const std::regex name(R"(\b(display|compositor) [^ ]*)");
  line.erase(line.find_last_not_of(" \r") + 1);
  return std::regex_replace(std::regex_replace(line, number, "ofAppGLFWWindow: N: "), name,
                            "$1 NAME");
}

// Every line of `output` is one that the troubleshooting page lists.
inline testing::AssertionResult listedInTroubleshooting(const std::string& output) {
  static const std::set<std::string> listed = [] {
    std::set<std::string> lines;
    std::ifstream page(SWARM_TROUBLESHOOTING);
    bool inBlock = false;
    for (std::string line; std::getline(page, line);) {
      const std::size_t text = line.find_first_not_of(' ');
      if (text != std::string::npos && line.compare(text, 3, "```") == 0) {
        inBlock = !inBlock;
      } else if (inBlock && text != std::string::npos) {
        lines.insert(troubleshootingForm(line.substr(text)));
      }
    }
    return lines;
  }();
  if (listed.empty()) return testing::AssertionFailure() << "no lines in " << SWARM_TROUBLESHOOTING;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!listed.count(troubleshootingForm(line))) {
      return testing::AssertionFailure() << "not in docs/troubleshooting.md: " << line;
    }
  }
  return testing::AssertionSuccess();
}
