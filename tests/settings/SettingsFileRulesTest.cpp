// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file of some megabytes, with every line end there is, read and
// written through SettingsFile and compared with the format's plain rules,
// written out here line by line: the first line equal to the key line (a
// value line too), the line below it as the value, a write in place or as a
// new pair at the end, and the whole file with CR LF after every line.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SettingsFixture.h"
#include "settings/SettingsFile.h"
#include "sheets/LineFile.h"

namespace kladdo {
namespace {

std::string K(const std::string& key) { return "|\xC2\xB0" + key + "\xC2\xB0|"; }

// ---- the plain rules ------------------------------------------------------

std::vector<std::string> PlainLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

int PlainFirst(const std::vector<std::string>& lines, const std::string& key) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == K(key)) return static_cast<int>(i);
  return -1;
}

std::string PlainValue(const std::vector<std::string>& lines, const std::string& key) {
  const int i = PlainFirst(lines, key);
  return i >= 0 && static_cast<std::size_t>(i) + 1 < lines.size() ? lines[static_cast<std::size_t>(i) + 1] : "";
}

std::string PlainRead(const std::string& text, const std::string& key) { return PlainValue(PlainLines(text), key); }

int PlainInt(const std::string& text) {
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// The file after one write: untouched when the value stands there already.
std::string PlainWrite(const std::string& text, const std::string& key, const std::string& value) {
  std::vector<std::string> lines = PlainLines(text);
  const std::string line = value.substr(0, value.find_first_of("\r\n"));
  const int found = PlainFirst(lines, key);
  const std::size_t i = found < 0 ? lines.size() : static_cast<std::size_t>(found);
  if (found >= 0 && i + 1 < lines.size() && lines[i + 1] == line) return text;
  if (lines.size() < i + 2) lines.resize(i + 2);
  lines[i] = K(key);
  lines[i + 1] = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// ---- files ----------------------------------------------------------------

// Empty when both are the same; else where they part, briefly: a diff of
// megabytes would take the test runner ages.
std::string Difference(const std::optional<std::string>& actual, const std::optional<std::string>& expected) {
  if (actual == expected) return "";
  if (!actual || !expected) return actual ? "a file where none should be" : "no file";
  const auto [a, e] = std::mismatch(actual->begin(), actual->end(), expected->begin(), expected->end());
  const auto at = static_cast<std::size_t>(a - actual->begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "sizes " + std::to_string(actual->size()) + " and " + std::to_string(expected->size()) +
         ", first difference at " + std::to_string(at) + ": \"" + actual->substr(from, 80) + "\" instead of \"" +
         expected->substr(from, 80) + "\"";
}

// About 3 MB: another program's pairs, and among them the cases that count.
std::vector<std::string> BigFileLines() {
  std::vector<std::string> lines = {K(kKeyLeft), "33"};  // a key on the very first line
  for (int i = 0; i < 90000; ++i) {
    lines.push_back(K("fremd." + std::to_string(i)));
    lines.push_back("wert " + std::to_string(i));
    switch (i) {
      case 1000:  // save-as holds form1.top's key line as its value, above form1.top's own pair
        lines.insert(lines.end(), {K(kKeySaveAs), K(kKeyTop), K(kKeyTop), "100"});
        break;
      case 20000:  // near misses: a blank after the key line, another letter case
        lines.insert(lines.end(), {K(kKeyHeight) + " ", "1", K("FORM1.WIDTH"), "2"});
        break;
      case 40000:  // twice: the first counts
        lines.insert(lines.end(), {K(kKeyWidth), "640", K("fremd.7"), "spaeter"});
        break;
      case 50000:
        lines.insert(lines.end(), {K(kKeyWidth), "999", K(kKeyEditorWidth), "-12"});
        break;
      case 60000:  // one line of 2 MB
        lines.insert(lines.end(), {K(kKeyFontSize), std::string(2 << 20, '7')});
        break;
      case 70000:
        lines.insert(lines.end(), {K(kKeyPlaceComputer), "laptop", K("a"), "", K("b"), K("a")});
        break;
    }
  }
  lines.push_back(K(kKeyHeight));  // a key on the last line, no value below it
  return lines;
}

enum class Ends { CrLf, Lf, Cr, Mixed, CrLfButLast };

std::string Joined(const std::vector<std::string>& lines, Ends ends) {
  const char* const mixed[] = {"\r\n", "\n", "\r"};
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    switch (ends) {
      case Ends::CrLf:
        text += "\r\n";
        break;
      case Ends::Lf:
        text += "\n";
        break;
      case Ends::Cr:
        text += "\r";
        break;
      case Ends::Mixed:
        text += mixed[i % 3];
        break;
      case Ends::CrLfButLast:
        if (i + 1 < lines.size()) text += "\r\n";
        break;
    }
  }
  return text;
}

const std::vector<std::pair<const char*, Ends>>& EndKinds() {
  static const std::vector<std::pair<const char*, Ends>> kinds = {{"CR LF", Ends::CrLf},
                                                                  {"LF", Ends::Lf},
                                                                  {"CR", Ends::Cr},
                                                                  {"mixed", Ends::Mixed},
                                                                  {"no last line end", Ends::CrLfButLast}};
  return kinds;
}

// Every key a run asks, the near misses, keys of the other program (asked
// before and after the scan passed them), ones no file has, and more keys
// than are followed at once.
std::vector<std::string> KeysToAsk() {
  std::vector<std::string> keys = {kKeyPlaceComputer, kKeyTop,      kKeyLeft,   kKeyHeight,    kKeyWidth,
                                   kKeyEditorWidth,   kKeyFontSize, kKeySaveAs, kKeySearchText};
  for (const char* key : {"FORM1.WIDTH", "form1.height ", "fremd.7", "fremd.89999", "fremd.0", "a", "b", "", "fehlt"})
    keys.push_back(key);
  keys.push_back("a\nb");
  for (int i = 0; i < 90; ++i) keys.push_back("fremd." + std::to_string(i * 997));
  return keys;
}

class SettingsFileRules : public SettingsFileFixture {};

TEST_F(SettingsFileRules, ABigFileReadsAsThePlainRulesSayInAnyOrder) {
  const std::vector<std::string> lines = BigFileLines();
  std::vector<std::string> keys = KeysToAsk();
  for (const auto& [name, ends] : EndKinds()) {
    SCOPED_TRACE(name);
    const std::string text = Joined(lines, ends);
    const std::vector<std::string> plain = PlainLines(text);
    std::map<std::string, std::string> expected;
    for (const std::string& key : keys) expected[key] = PlainValue(plain, key);
    WriteBytes(Path(), text);
    for (int order = 0; order < 2; ++order) {
      SettingsFile settings = File();
      for (const std::string& key : keys) {
        SCOPED_TRACE("key " + key);
        EXPECT_EQ(settings.ReadSetting(key), expected[key]);
        EXPECT_EQ(settings.ReadIntSetting(key), PlainInt(expected[key]));
      }
      EXPECT_EQ(settings.readsFromDisk(), 1u);
      std::reverse(keys.begin(), keys.end());
    }
  }
  // The cases are in the file: a test of nothing would pass as well.
  const std::vector<std::string> plain = PlainLines(Joined(lines, Ends::CrLf));
  EXPECT_EQ(PlainValue(plain, kKeyTop), K(kKeyTop));
  EXPECT_EQ(PlainValue(plain, kKeyWidth), "640");
  EXPECT_EQ(PlainValue(plain, "a"), "");
  EXPECT_EQ(PlainValue(plain, "b"), K("a"));
  EXPECT_EQ(PlainValue(plain, "fremd.7"), "wert 7");
  EXPECT_EQ(PlainValue(plain, kKeyFontSize).size(), 2u << 20);
  EXPECT_EQ(PlainFirst(plain, kKeyHeight), static_cast<int>(lines.size()) - 1);
}

TEST_F(SettingsFileRules, AChangeOnDiskIsSeenInABigFile) {
  std::string text = Joined(BigFileLines(), Ends::CrLf);
  WriteBytes(Path(), text);
  SettingsFile settings = File();
  ASSERT_EQ(settings.ReadIntSetting(kKeyWidth), 640);
  ASSERT_EQ(settings.ReadSetting("fremd.7"), "wert 7");

  // Another program changes a value in place: the same size, a later time.
  const auto written = std::filesystem::last_write_time(Path());
  text.replace(text.find(K(kKeyWidth) + "\r\n640"), K(kKeyWidth).size() + 5, K(kKeyWidth) + "\r\n641");
  WriteBytes(Path(), text);
  std::filesystem::last_write_time(Path(), written + std::chrono::seconds(1));
  EXPECT_EQ(settings.ReadIntSetting(kKeyWidth), 641);
  // And then puts lines at the top.
  text = K("fremd.7") + "\r\noben\r\n" + K(kKeyWidth) + "\n5\r" + text;
  WriteBytes(Path(), text);
  EXPECT_EQ(settings.ReadSetting("fremd.7"), "oben");
  EXPECT_EQ(settings.ReadIntSetting(kKeyWidth), 5);
  EXPECT_EQ(settings.readsFromDisk(), 3u);

  settings.WriteIntSetting(kKeyTop, 7);
  EXPECT_EQ(Difference(ReadBytes(Path()), PlainWrite(text, kKeyTop, "7")), "");
}

// ---- several values at once ----------------------------------------------

struct Sequence {
  const char* name;
  SettingValues values;
};

std::vector<Sequence> Sequences() {
  return {
      {"a close",
       {{kKeyFontSize, "11"},
        {kKeyTop, "120"},
        {kKeyLeft, "-8"},
        {kKeyHeight, "600"},
        {kKeyWidth, "800"},
        {kKeyEditorWidth, "800"},
        {kKeySaveAs, "/home/anna/brief.txt"},
        {kKeyPlaceComputer, "laptop"}}},
      {"a close that changes nothing in the big file",
       {{kKeyLeft, "33"}, {kKeyWidth, "640"}, {kKeyPlaceComputer, "laptop"}}},
      {"a value that becomes another key's key line",
       {{kKeySaveAs, K(kKeyFontSize)}, {kKeyFontSize, "12"}, {kKeySaveAs, "/x"}, {kKeyFontSize, "13"}}},
      {"a value that was another key's key line, then that key", {{kKeySaveAs, "/x"}, {kKeyTop, "9"}}},
      {"changed and changed back", {{kKeyTop, "1"}, {kKeyTop, "100"}}},
      {"a new key written twice", {{"neu", "1"}, {"neu", "2"}, {"neu", "2"}}},
      {"values cut at their line ends", {{kKeyTop, "5\r\n6"}, {kKeyLeft, "\n"}, {kKeyTop, "5"}}},
      {"the key on the last line gets its value, then a new pair",
       {{kKeyHeight, "480"}, {"neu", "x"}, {kKeyHeight, "481"}}},
      // A key with a line end is two lines once written, and both are key lines.
      {"a key of two key lines, then one of them", {{"x\xC2\xB0|\n|\xC2\xB0y", "1"}, {"y", "2"}}},
      {"a key of two key lines, then its value again", {{"x\xC2\xB0|\n|\xC2\xB0y", "1"}, {"y", "1"}}},
      {"a key of two key lines, then another change", {{"x\xC2\xB0|\r|\xC2\xB0y", "1"}, {kKeyTop, "9"}}},
      {"nothing", {}},
  };
}

TEST_F(SettingsFileRules, ValuesWrittenTogetherLeaveTheFileThatWritesOneByOneLeave) {
  const std::vector<std::pair<const char*, std::optional<std::string>>> starts = {
      {"no file", std::nullopt},
      {"a small file of every line end", "fremd\n" + K(kKeyTop) + "\r100\r\n\r" + K(kKeyHeight)},
      {"the big file", Joined(BigFileLines(), Ends::CrLf)},
      {"the big file, mixed line ends", Joined(BigFileLines(), Ends::Mixed)},
  };
  const std::string stepPath = dir_.filePath("step.ini").toStdString();
  for (const auto& [startName, start] : starts) {
    for (const Sequence& sequence : Sequences()) {
      SCOPED_TRACE(std::string(startName) + ", " + sequence.name);
      std::optional<std::string> expected = start;
      bool changes = false;
      for (const auto& [key, value] : sequence.values) {
        const std::string next = PlainWrite(expected.value_or(""), key, value);
        changes = changes || !expected || next != *expected;
        if (!expected || next != *expected) expected = next;
      }
      if (start) {
        WriteBytes(Path(), *start);
        WriteBytes(stepPath, *start);
      } else {
        std::remove(Path().c_str());
        std::remove(stepPath.c_str());
      }

      SettingsFile stepByStep([&stepPath] { return stepPath; });
      for (const auto& [key, value] : sequence.values) stepByStep.WriteSetting(key, value);
      SettingsFile together = File();
      together.WriteSettings(sequence.values);

      EXPECT_EQ(Difference(ReadBytes(stepPath), expected), "");
      EXPECT_EQ(Difference(ReadBytes(Path()), expected), "");
      EXPECT_EQ(together.writesToDisk(), changes ? 1u : 0u);
      const std::vector<std::string> plain = PlainLines(expected.value_or(""));
      for (const auto& [key, value] : sequence.values)
        EXPECT_EQ(together.ReadSetting(key), PlainValue(plain, key)) << key;
    }
  }
}

TEST_F(SettingsFileRules, ValuesWrittenTogetherThatCannotBeWrittenLeaveTheFile) {
  const std::string old = Joined(BigFileLines(), Ends::Mixed);
  WriteBytes(Path(), old);
  SetWriteFaultForTesting([path = Path()](const std::string& p) { return p == path; });
  SettingsFile settings = File();
  const SettingValues values = {{kKeyTop, "1"}, {"neu", "2"}};
  settings.WriteSettings(values);
  EXPECT_EQ(Difference(ReadBytes(Path()), old), "");
  EXPECT_EQ(settings.writesToDisk(), 0u);
  EXPECT_EQ(settings.ReadSetting(kKeyTop), PlainRead(old, kKeyTop));
  EXPECT_EQ(settings.ReadSetting("neu"), "");

  SetWriteFaultForTesting(nullptr);
  settings.WriteSettings(values);
  EXPECT_EQ(Difference(ReadBytes(Path()), PlainWrite(PlainWrite(old, kKeyTop, "1"), "neu", "2")), "");
  EXPECT_EQ(settings.ReadSetting("neu"), "2");
  EXPECT_EQ(settings.writesToDisk(), 1u);
}

}  // namespace
}  // namespace kladdo
