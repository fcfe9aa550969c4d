// The few string tests that both halves of the page maker make of a
// comment's lines (read_header.cpp and write_pages.cpp).
// SPDX-License-Identifier: Zlib
#pragma once

#include <cctype>
#include <string>

namespace mangen {

inline std::string Trim(const std::string& s) {
  const auto begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  const auto end = s.find_last_not_of(" \t");
  return s.substr(begin, end - begin + 1);
}

inline bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

inline int Indent(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? 0 : static_cast<int>(first);
}

inline bool IsBlank(const std::string& s) {
  return Trim(s).empty();
}

inline bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace mangen
