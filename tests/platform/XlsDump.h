#pragma once
// Reads an .xls file back through xls_dump.py (xlrd, independent of our writer) and
// returns the lines it prints, one fact each ("sheet ...", "merged ...", "cell ...",
// "extsst ..."; see the script). The including target defines KVELT_XLS_DUMP as the
// script's path. Fails the running test when the reader fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

inline std::set<std::string> DumpXls(const std::string& file) {
  const std::string command =
      std::string("/usr/bin/python3 '") + KVELT_XLS_DUMP + "' '" + file + "'";
  std::set<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return lines;
  }
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
    } else {
      lines.insert(line);
      line.clear();
    }
  }
  EXPECT_EQ(::pclose(pipe), 0) << "the reader failed on " << file;
  return lines;
}
