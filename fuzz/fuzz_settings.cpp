// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file. The input is  key NUL value NUL file-bytes  (without
// two NULs: the whole input is the file and the key is "Suchtext"). The
// file is written into a temporary folder, then read, written and read
// again through SettingsFile, and compared with what the format says; then
// several values are written at once, as the window does at close.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzCheck.h"
#include "settings/SettingsFile.h"

namespace {

namespace fs = std::filesystem;

// Made once per process and removed at its end. Held on the heap, so the
// exit handler still finds it after the static destructors have run.
const std::string& Folder() {
  static const std::string* folder = [] {
    std::string pattern = (fs::temp_directory_path() / "kladdo-fuzz-settings-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Folder(), ec);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  FUZZ_CHECK(in.good());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string KeyLine(const std::string& key) { return "|\xC2\xB0" + key + "\xC2\xB0|"; }

int FirstIndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return static_cast<int>(i);
  }
  return -1;
}

// The strict conversion: optional '-', decimal digits only, in int range.
int ExpectedInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return -1;
  return value;
}

std::string ExpectedRead(const std::vector<std::string>& lines, const std::string& key) {
  const int i = FirstIndexOf(lines, KeyLine(key));
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= lines.size()) return {};
  return lines[static_cast<std::size_t>(i) + 1];
}

// The file as a write of key and value must leave it: untouched, byte for
// byte, when the value stands below the key already; otherwise rewritten.
std::string ExpectedFileAfterWrite(const std::string& file, const std::string& key,
                                   const std::string& value) {
  std::vector<std::string> lines = fuzz::SplitAtLineEnds(file);
  const int found = FirstIndexOf(lines, KeyLine(key));
  const std::size_t i = found < 0 ? lines.size() : static_cast<std::size_t>(found);
  const std::string line = value.substr(0, value.find_first_of("\r\n"));
  if (found >= 0 && i + 1 < lines.size() && lines[i + 1] == line) return file;
  if (lines.size() < i + 2) lines.resize(i + 2);
  lines[i] = KeyLine(key);
  lines[i + 1] = line;
  return fuzz::JoinWithCrLf(lines);
}

std::uint32_t Hash(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string key = kladdo::kKeySearchText;
  std::string value;
  std::string_view file = input;
  if (const auto a = input.find('\0'); a != std::string_view::npos) {
    if (const auto b = input.find('\0', a + 1); b != std::string_view::npos) {
      key = std::string(input.substr(0, a));
      value = std::string(input.substr(a + 1, b - a - 1));
      file = input.substr(b + 1);
    }
  }

  const std::string path = Folder() + "/kladdo.ini";
  WriteBytes(path, file);
  kladdo::SettingsFile settings([&path] { return path; });

  // Reading: the line below the first key line, every line compared.
  const std::vector<std::string> before = fuzz::SplitAtLineEnds(file);
  FUZZ_CHECK(kladdo::FindSettingLine(before, key) == FirstIndexOf(before, KeyLine(key)));
  const std::string stored = ExpectedRead(before, key);
  FUZZ_CHECK(settings.ReadSetting(key) == stored);
  FUZZ_CHECK(settings.ReadIntSetting(key) == ExpectedInt(stored));
  FUZZ_CHECK(settings.ReadSetting(kladdo::kKeyTop) == ExpectedRead(before, kladdo::kKeyTop));
  for (const std::string& text : {key, value, stored}) {
    FUZZ_CHECK(kladdo::ParseSettingInt(text) == ExpectedInt(text));
  }
  FUZZ_CHECK(ReadBytes(path) == file);  // reading leaves the file alone

  // Writing: in place or appended, foreign lines untouched, CR LF after
  // every line; the value is cut at its first line end.
  std::string expected = ExpectedFileAfterWrite(std::string(file), key, value);
  settings.WriteSetting(key, value);
  FUZZ_CHECK(ReadBytes(path) == expected);
  const bool keyIsOneLine = !fuzz::HasLineEnd(key);
  if (keyIsOneLine) {
    FUZZ_CHECK(settings.ReadSetting(key) == value.substr(0, value.find_first_of("\r\n")));
  }

  // A number stored under the key reads back as itself; the same write
  // again changes nothing.
  const int number = static_cast<int>(Hash(input));
  expected = ExpectedFileAfterWrite(expected, key, std::to_string(number));
  settings.WriteIntSetting(key, number);
  FUZZ_CHECK(ReadBytes(path) == expected);
  if (keyIsOneLine) {
    FUZZ_CHECK(settings.ReadIntSetting(key) == number);
    settings.WriteIntSetting(key, number);
    FUZZ_CHECK(ReadBytes(path) == expected);
  }

  // Several values at once: the file that writes one by one leave.
  const kladdo::SettingValues values = {
      {key, value}, {kladdo::kKeyTop, stored}, {value, key}, {key, std::to_string(number)}};
  expected = std::string(file);
  for (const auto& [k, v] : values) expected = ExpectedFileAfterWrite(expected, k, v);
  WriteBytes(path, file);
  kladdo::SettingsFile together([&path] { return path; });
  together.WriteSettings(values);
  FUZZ_CHECK(ReadBytes(path) == expected);
  return 0;
}
