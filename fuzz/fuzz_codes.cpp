// The codes file's parser fed with arbitrary text. Besides finding crashes it
// checks two promises: an error message never carries a byte of the file
// (only the name, a line number and fixed words), and a table that loads
// says exactly what was written: written back out and read again, it is equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/codes.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Quoted(const std::string& code) {
  std::string q = "\"";
  for (char c : code) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  game::Codes codes;
  try {
    codes = game::ParseCodes(text, "codes");
  } catch (const game::CodesError& e) {
    std::string_view what = e.what();
    Check(what.starts_with("codes:"));
    // Printable ASCII only: no escape byte, no byte of a code.
    for (char c : what) Check(c >= 32 && c < 127);
    // No run of the file's own text longer than a fixed word could match by
    // chance: a code of 12 or more bytes must never show up in the message.
    if (size >= 12)
      for (size_t at = 0; at + 12 <= size; at += 12) {
        std::string_view piece = text.substr(at, 12);
        bool printable = true;
        for (char c : piece) printable = printable && c >= 32 && c < 127 && c != ' ';
        if (printable) Check(what.find(piece) == std::string_view::npos);
      }
    return 0;
  }
  const std::pair<const char*, const std::vector<std::string>*> modes[] = {
      {"practice", &codes.practice}, {"immortal", &codes.immortal}, {"custom", &codes.custom},
      {"fragile", &codes.fragile},   {"normal", &codes.normal},
  };
  std::string again;
  for (const auto& [name, list] : modes)
    for (const std::string& code : *list) {
      Check(!code.empty());
      for (char c : code) Check(static_cast<unsigned char>(c) >= 32 && c != 127);
      again += std::string(name) + " = " + Quoted(code) + "\n";
    }
  game::Codes back = game::ParseCodes(again, "again");
  Check(back.practice == codes.practice && back.immortal == codes.immortal &&
        back.custom == codes.custom && back.fragile == codes.fragile &&
        back.normal == codes.normal);
  return 0;
}
