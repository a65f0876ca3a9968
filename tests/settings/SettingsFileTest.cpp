// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "settings/SettingsFile.h"
#include "sheets/DataFolder.h"
#include "sheets/LineFile.h"

namespace kladdo {
namespace {

namespace fs = std::filesystem;

// The key line as raw bytes, spelled out independently of the code.
std::string K(const std::string& key) { return "|\xC2\xB0" + key + "\xC2\xB0|"; }

// Inherits the fixture unchanged, so a test gets a temporary folder of its own and any write fault
// is cleared when it ends. File() hands out a new SettingsFile over the same path at each call; a
// test that is about remembered state must therefore keep one object, while
// File().ReadSetting(...) starts without the history of an earlier object.
class SettingsFileTest : public SettingsFileFixture {};

// ---- the edge cases, one table ------------------------------------------

enum class Op { Read, ReadInt, Write, WriteInt };

// One operation between two states of the file. The rows fill this struct by position, so a new
// field belongs at the end or all rows must move with it. Just the fields that belong to op are
// looked at; the others hold fillers such as "" and 0.
struct Row {
  const char* name;
  // An empty string is a different case from nullopt: it creates a file of zero bytes.
  std::optional<std::string> before;  // nullopt: no file
  Op op;
  std::string key;
  std::string value;                 // Write
  int intValue = 0;                  // WriteInt
  std::string expectText;            // Read
  int expectInt = 0;                 // ReadInt
  // Read rows repeat the starting bytes here, so a read that tidied line ends or added a missing
  // pair would fail.
  std::optional<std::string> after;  // nullopt: still no file; for reads: unchanged
};

// GoogleTest finds this through the namespace of Row, so it has to stay beside the struct. Without
// it a failing row would be shown as a dump of the object's raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Literal text instead of kKeyTop: the expected bytes in the table do not follow a change to that
// constant. The SettingKeys test at the end ties the two together.
const std::string kTop = "form1.top";
const std::string kSaveAs = "datei_save_as";

// Builds the table for SettingsEdgeCase. A row runs in its own folder, so rows do not depend on
// their order. File contents used both as the state before and the state after are named once
// here, which keeps the two sides of a row identical.
std::vector<Row> EdgeRows() {
  const std::string top7 = K(kTop) + "\r\n7\r\n";
  // The write of 9 to this file must give 9 above and leave 2 below: the lookup stops at the first
  // match, and the second pair is neither updated nor removed.
  const std::string twoTops = K(kTop) + "\r\n1\r\n" + K(kTop) + "\r\n2\r\n";
  // The value of datei_save_as equals the key line of form1.top and stands
  // above form1.top's own key line.
  const std::string shadow = K(kSaveAs) + "\r\n" + K(kTop) + "\r\n" + K(kTop) + "\r\n100\r\n";
  // The blank sits between the closing bar and the CR, so the line is one byte longer than the key
  // line and an exact comparison fails. A write then appends a proper pair and leaves the damaged
  // one standing.
  const std::string trailingBlank = K(kTop) + " \r\n5\r\n";
  // Here the degree sign is the single byte B0, while K writes the two UTF-8 bytes C2 B0. The
  // lines look alike in a suitable editor but differ as bytes, so the key counts as absent.
  const std::string latin1Degree = "|\xB0" + kTop + "\xB0|\r\n5\r\n";
  // Mixes a lone LF, a lone CR and an unfinished last line. It splits into five lines: free text,
  // the key line, 5, more, end. The 5 is therefore the key's value, although just a CR separates
  // them.
  const std::string mixed = "free text\n" + K(kTop) + "\r5\nmore\rend";
  const std::string such = K("Suchtext") + "\r\nabc\r\n";
  // A file with one pair for kTop. The argument must not contain a line end, or the result would
  // have more than two lines.
  auto value = [](const std::string& v) { return K(kTop) + "\r\n" + v + "\r\n"; };

  std::vector<Row> rows = {
      // No file.
      {"NoFileRead", std::nullopt, Op::Read, kTop, "", 0, "", 0, std::nullopt},
      {"NoFileReadInt", std::nullopt, Op::ReadInt, kTop, "", 0, "", -1, std::nullopt},
      {"NoFileWriteCreatesOnePair", std::nullopt, Op::Write, kTop, "12", 0, "", 0, K(kTop) + "\r\n12\r\n"},
      {"NoFileWriteIntNegative", std::nullopt, Op::WriteInt, "form1.left", "", -5, "", 0,
       K("form1.left") + "\r\n-5\r\n"},
      {"EmptyFileRead", "", Op::Read, kTop, "", 0, "", 0, ""},
      {"EmptyFileWrite", "", Op::Write, kTop, "x", 0, "", 0, K(kTop) + "\r\nx\r\n"},
      // Last line is a key line.
      {"LastLineKeyRead", K(kTop) + "\r\n", Op::Read, kTop, "", 0, "", 0, K(kTop) + "\r\n"},
      {"LastLineKeyReadInt", K(kTop) + "\r\n", Op::ReadInt, kTop, "", 0, "", -1, K(kTop) + "\r\n"},
      {"LastLineKeyWriteAppendsValue", K(kTop) + "\r\n", Op::Write, kTop, "7", 0, "", 0, top7},
      {"LastLineKeyNoLineEndWrite", K("a") + "\r\nx\r\n" + K(kTop), Op::WriteInt, kTop, "", 7, "", 0,
       K("a") + "\r\nx\r\n" + top7},
      // Two key lines for one key: the upper one counts.
      {"DuplicateKeyRead", twoTops, Op::Read, kTop, "", 0, "1", 0, twoTops},
      {"DuplicateKeyWrite", twoTops, Op::WriteInt, kTop, "", 9, "", 0,
       K(kTop) + "\r\n9\r\n" + K(kTop) + "\r\n2\r\n"},
      // A value line that looks like another key's key line.
      {"ShadowedKeyRead", shadow, Op::Read, kTop, "", 0, K(kTop), 0, shadow},
      {"ShadowedKeyReadInt", shadow, Op::ReadInt, kTop, "", 0, "", -1, shadow},
      {"ShadowedKeyOwnerRead", shadow, Op::Read, kSaveAs, "", 0, K(kTop), 0, shadow},
      {"ShadowedKeyWrite", shadow, Op::WriteInt, kTop, "", 5, "", 0,
       K(kSaveAs) + "\r\n" + K(kTop) + "\r\n5\r\n100\r\n"},
      // Letter case counts.
      {"CaseExactRead", such, Op::Read, "Suchtext", "", 0, "abc", 0, such},
      {"CaseLowerRead", such, Op::Read, "suchtext", "", 0, "", 0, such},
      {"CaseLowerWriteAppends", such, Op::Write, "suchtext", "x", 0, "", 0,
       such + K("suchtext") + "\r\nx\r\n"},
      // Damaged key lines are not recognised.
      {"TrailingBlankRead", trailingBlank, Op::Read, kTop, "", 0, "", 0, trailingBlank},
      {"TrailingBlankWriteAppends", trailingBlank, Op::WriteInt, kTop, "", 6, "", 0,
       trailingBlank + K(kTop) + "\r\n6\r\n"},
      {"SingleByteDegreeReadInt", latin1Degree, Op::ReadInt, kTop, "", 0, "", -1, latin1Degree},
      {"SingleByteDegreeWriteAppends", latin1Degree, Op::WriteInt, kTop, "", 6, "", 0,
       latin1Degree + K(kTop) + "\r\n6\r\n"},
      // Number conversion.
      {"IntDigits", value("123"), Op::ReadInt, kTop, "", 0, "", 123, value("123")},
      {"IntZero", value("0"), Op::ReadInt, kTop, "", 0, "", 0, value("0")},
      {"IntNegative", value("-42"), Op::ReadInt, kTop, "", 0, "", -42, value("-42")},
      {"IntLeadingZeros", value("007"), Op::ReadInt, kTop, "", 0, "", 7, value("007")},
      {"IntMax", value("2147483647"), Op::ReadInt, kTop, "", 0, "", INT_MAX, value("2147483647")},
      {"IntMin", value("-2147483648"), Op::ReadInt, kTop, "", 0, "", INT_MIN, value("-2147483648")},
      {"IntTrailingBlank", value("123 "), Op::ReadInt, kTop, "", 0, "", -1, value("123 ")},
      {"IntLeadingBlank", value(" 123"), Op::ReadInt, kTop, "", 0, "", -1, value(" 123")},
      {"IntEmptyValue", value(""), Op::ReadInt, kTop, "", 0, "", -1, value("")},
      {"IntLetters", value("abc"), Op::ReadInt, kTop, "", 0, "", -1, value("abc")},
      {"IntDigitsThenLetter", value("12a"), Op::ReadInt, kTop, "", 0, "", -1, value("12a")},
      {"IntOverflow", value("2147483648"), Op::ReadInt, kTop, "", 0, "", -1, value("2147483648")},
      {"IntUnderflow", value("-2147483649"), Op::ReadInt, kTop, "", 0, "", -1, value("-2147483649")},
      {"IntHuge", value("99999999999999999999"), Op::ReadInt, kTop, "", 0, "", -1,
       value("99999999999999999999")},
      {"IntPlusSign", value("+5"), Op::ReadInt, kTop, "", 0, "", -1, value("+5")},
      {"IntMinusOnly", value("-"), Op::ReadInt, kTop, "", 0, "", -1, value("-")},
      {"IntHex", value("0x10"), Op::ReadInt, kTop, "", 0, "", -1, value("0x10")},
      {"IntStoredMinusOne", value("-1"), Op::ReadInt, kTop, "", 0, "", -1, value("-1")},
      // Lines of no key survive; line ends become CR LF, the last gains one.
      {"ForeignLinesWriteNewKey", mixed, Op::WriteInt, "form1.left", "", 3, "", 0,
       "free text\r\n" + K(kTop) + "\r\n5\r\nmore\r\nend\r\n" + K("form1.left") + "\r\n3\r\n"},
      {"ForeignLinesWriteExistingKey", mixed, Op::WriteInt, kTop, "", 8, "", 0,
       "free text\r\n" + K(kTop) + "\r\n8\r\nmore\r\nend\r\n"},
      {"ForeignLinesRead", mixed, Op::Read, kTop, "", 0, "5", 0, mixed},
      // A write changes a pair in place and never moves it.
      {"WriteInPlace", K("a") + "\r\n1\r\n" + K("b") + "\r\n2\r\n", Op::Write, "a", "x", 0, "", 0,
       K("a") + "\r\nx\r\n" + K("b") + "\r\n2\r\n"},
      // Values are stored unchanged: empty, blanks, any bytes.
      {"EmptyValueWrite", std::nullopt, Op::Write, kSaveAs, "", 0, "", 0, K(kSaveAs) + "\r\n\r\n"},
      {"EmptyValueRead", K(kSaveAs) + "\r\n\r\n", Op::Read, kSaveAs, "", 0, "", 0, K(kSaveAs) + "\r\n\r\n"},
      {"BlanksKept", std::nullopt, Op::Write, kSaveAs, "  /tmp/a b.txt  ", 0, "", 0,
       K(kSaveAs) + "\r\n  /tmp/a b.txt  \r\n"},
      {"BytesKept", std::nullopt, Op::Write, kSaveAs, "/tmp/\xE4\xC3\xA4.txt", 0, "", 0,
       K(kSaveAs) + "\r\n/tmp/\xE4\xC3\xA4.txt\r\n"},
      {"WriteIntMin", std::nullopt, Op::WriteInt, kTop, "", INT_MIN, "", 0, value("-2147483648")},
      {"WriteIntZero", std::nullopt, Op::WriteInt, kTop, "", 0, "", 0, value("0")},
      // A value with a line end would break the pairs below it: cut there.
      {"ValueCutAtCrLf", top7, Op::Write, kTop, "a\r\nb", 0, "", 0, value("a")},
      {"ValueCutAtLf", std::nullopt, Op::Write, kTop, "x\ny", 0, "", 0, value("x")},
      {"ValueCutAtCr", std::nullopt, Op::Write, kTop, "\rz", 0, "", 0, value("")},
  };
  return rows;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SettingsEdgeCase : public SettingsFileTest, public ::testing::WithParamInterface<Row> {};

// Sets up the file, runs exactly one operation and compares the whole file afterwards. Write rows
// check nothing but the bytes on disk, so a write that only changed the object's memory would
// fail.
TEST_P(SettingsEdgeCase, FileBeforeOperationFileAfter) {
  const Row& row = GetParam();
  // Skipping this for nullopt leaves the path without a file, which is what the NoFile rows need.
  if (row.before) WriteBytes(Path(), *row.before);
  SettingsFile settings = File();

  // There is no default branch, so a compiler that warns about unhandled enum values points here
  // when Op gains one.
  switch (row.op) {
    case Op::Read:
      EXPECT_EQ(settings.ReadSetting(row.key), row.expectText);
      break;
    case Op::ReadInt:
      EXPECT_EQ(settings.ReadIntSetting(row.key), row.expectInt);
      break;
    case Op::Write:
      settings.WriteSetting(row.key, row.value);
      break;
    case Op::WriteInt:
      settings.WriteIntSetting(row.key, row.intValue);
      break;
  }
  // ReadBytes yields nullopt when no regular file is there, so this also shows that reading a
  // missing file did not create it.
  EXPECT_EQ(ReadBytes(Path()), row.after);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsEdgeCase, ::testing::ValuesIn(EdgeRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique within the table.
                           return std::string(info.param.name);
                         });

// ---- whole-file behaviour -------------------------------------------------

TEST_F(SettingsFileTest, FirstWriteCreatesExactlyTwoLines) {
  // Makes sure that the two lines found below come from the write and not from a file already
  // there.
  ASSERT_FALSE(fs::exists(Path()));
  File().WriteSetting(kKeySearchText, "Oma");
  Lines lines;
  const Result loaded = LoadLines(Path(), lines);
  ASSERT_TRUE(loaded.ok()) << loaded.reason();
  EXPECT_EQ(lines, (Lines{K("Suchtext"), "Oma"}));
  // A new object has not seen the write, so Oma has to come from the file.
  EXPECT_EQ(File().ReadSetting(kKeySearchText), "Oma");
}

// Pairs are appended in the order of their first write, and seven pairs make fourteen lines. Later
// writes to a known key must not disturb that order, because the indices checked below depend on
// it.
TEST_F(SettingsFileTest, SevenWritesAtCloseGiveFourteenLinesInOrder) {
  SettingsFile settings = File();
  settings.WriteIntSetting(kKeyFontSize, 10);
  settings.WriteIntSetting(kKeyTop, 120);
  settings.WriteIntSetting(kKeyLeft, -8);
  settings.WriteIntSetting(kKeyHeight, 600);
  settings.WriteIntSetting(kKeyWidth, 800);
  settings.WriteIntSetting(kKeyEditorWidth, 780);
  // An empty value still takes up its line. Without it the key written next would land where this
  // key's value belongs.
  settings.WriteSetting(kKeySaveAs, "");

  const std::string expected = K("form1.synedit1.font.size") + "\r\n10\r\n" +  //
                               K("form1.top") + "\r\n120\r\n" +                //
                               K("form1.left") + "\r\n-8\r\n" +                //
                               K("form1.height") + "\r\n600\r\n" +             //
                               K("form1.width") + "\r\n800\r\n" +              //
                               K("form1.synedit1.width") + "\r\n780\r\n" +     //
                               K("datei_save_as") + "\r\n\r\n";
  EXPECT_EQ(ReadBytes(Path()), expected);

  // A second close rewrites the values in place; a first search appends.
  settings.WriteIntSetting(kKeyTop, 5);
  settings.WriteSetting(kKeySearchText, "Geburtstag");
  Lines lines;
  const Result loaded = LoadLines(Path(), lines);
  ASSERT_TRUE(loaded.ok()) << loaded.reason();
  // Fatal, because the checks below index up to 15. Fourteen lines plus the pair for the search
  // text make 16; the rewritten form1.top adds none.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[2], K("form1.top"));
  EXPECT_EQ(lines[3], "5");
  EXPECT_EQ(lines[14], K("Suchtext"));
  EXPECT_EQ(lines[15], "Geburtstag");
  EXPECT_EQ(settings.ReadIntSetting(kKeyLeft), -8);
  EXPECT_EQ(settings.ReadIntSetting(kKeyWidth), 800);
}

// Uses one object throughout, so what it remembers from its own write has to give way to the file.
// The foreign content has the same length as the old and is written into the same file, so neither
// size nor inode number reveals the change.
TEST_F(SettingsFileTest, AChangeOnDiskIsSeenAtTheNextCall) {
  SettingsFile settings = File();
  settings.WriteIntSetting(kKeyTop, 1);
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), 1);
  // Another copy of the program changes the file meanwhile.
  WriteBytes(Path(), K("form1.top") + "\r\n2\r\n");
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), 2);
  // The write has to start from the file as it is now. Starting from the remembered lines would
  // put the 1 back over the other program's 2.
  settings.WriteIntSetting(kKeyLeft, 3);
  EXPECT_EQ(ReadBytes(Path()), K("form1.top") + "\r\n2\r\n" + K("form1.left") + "\r\n3\r\n");
}

// Counts disk reads through readsFromDisk. Remembered lines may serve any number of calls, but
// must be dropped as soon as another program has written the file.
TEST_F(SettingsFileTest, TheFileIsReadOnceUntilItChangesOnDisk) {
  // A big file (a sync tool's accident, a hostile folder) costs one read at
  // start, not one per key.
  std::string big;
  // Makes 40000 lines that stand before form1.top, so finding that key means passing all of them.
  for (int i = 0; i < 20000; ++i) big += K("fremd" + std::to_string(i)) + "\r\nwert\r\n";
  WriteBytes(Path(), big + K("form1.top") + "\r\n7\r\n");
  SettingsFile settings = File();
  // Just the first of these keys is in the file. The absent ones must not cause another read
  // either.
  for (const char* key : {kKeyTop, kKeyLeft, kKeyHeight, kKeyWidth, kKeyFontSize, kKeySaveAs})
    (void)settings.ReadSetting(key);
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), 7);
  EXPECT_EQ(settings.readsFromDisk(), 1u);
  settings.WriteIntSetting(kKeyLeft, 3);  // its own write is known without reading it back
  EXPECT_EQ(settings.ReadIntSetting(kKeyLeft), 3);
  EXPECT_EQ(settings.readsFromDisk(), 1u);
  WriteBytes(Path(), K("form1.top") + "\r\n8\r\n");  // another program
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), 8);
  // The other program replaced the whole file, so the 3 written above is gone and must not be
  // answered from memory.
  EXPECT_EQ(settings.ReadIntSetting(kKeyLeft), -1);
  // Two calls followed the foreign change, and the first of them did the reading for both.
  EXPECT_EQ(settings.readsFromDisk(), 2u);
}

TEST_F(SettingsFileTest, PathProviderIsAskedOnEveryCall) {
  // Bound to the data folder, which comes back when deleted.
  const std::string folder = dir_.filePath("exe/datenblatt").toStdString();
  const DataFolder data(folder, "kladdo.ini");
  // The lambda holds a reference, so data has to be declared before settings and outlive it.
  SettingsFile settings([&data] { return data.SettingsFilePath(); });
  // Nobody made the folder exe/datenblatt. The write succeeds because asking DataFolder for the
  // path creates it.
  settings.WriteIntSetting(kKeyTop, 11);
  EXPECT_EQ(ReadBytes(folder + "/kladdo.ini"), K("form1.top") + "\r\n11\r\n");

  fs::remove_all(folder);
  // The 11 was remembered from the write, but the file has gone with its folder, so the answer is
  // that of a missing file.
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), -1);
  settings.WriteIntSetting(kKeyHeight, 4);
  // Just the new pair is there: the lines known before the folder was deleted must not come back
  // with the next write.
  EXPECT_EQ(ReadBytes(folder + "/kladdo.ini"), K("form1.height") + "\r\n4\r\n");
}

TEST_F(SettingsFileTest, FolderInPlaceOfFileReadsEmptyAndIsLeftAlone) {
  // Puts a folder at the very path where the settings file is expected.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path())));
  WriteBytes(Path() + "/inside.txt", "keep");
  SettingsFile settings = File();
  EXPECT_EQ(settings.ReadSetting(kKeyTop), "");
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), -1);
  // Must end quietly: the test would fail on an exception, and the checks below show that the
  // folder was neither removed nor replaced.
  settings.WriteIntSetting(kKeyTop, 3);
  EXPECT_TRUE(fs::is_directory(Path()));
  EXPECT_EQ(ReadBytes(Path() + "/inside.txt"), "keep");
}

TEST_F(SettingsFileTest, UnreadableFileIsNotReplacedByOnePair) {
  // A socket in the file's place exists but cannot be opened, not even by
  // root, while a new file could still be renamed over it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path is an array of fixed size, and the copy below includes the terminating null, so the
  // path must be strictly shorter than it. With a long temporary path the test stops here instead
  // of writing past the array.
  ASSERT_LT(Path().size(), sizeof(addr.sun_path));
  std::memcpy(addr.sun_path, Path().c_str(), Path().size() + 1);
  // Binding creates the socket's entry in the folder. Closing the descriptor does not remove it,
  // so it stays in the way of the settings file.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ::close(fd);
  ASSERT_TRUE(fs::is_socket(Path()));

  SettingsFile settings = File();
  EXPECT_EQ(settings.ReadSetting(kKeyTop), "");
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), -1);
  // If the failed read were taken for an empty file, this write would put a file with one pair in
  // the socket's place.
  settings.WriteIntSetting(kKeyTop, 3);
  EXPECT_TRUE(fs::is_socket(Path()));
}

TEST_F(SettingsFileTest, LinkLoopIsLeftAlone) {
  // The target is relative and names the link itself, so following it never arrives at a file.
  fs::create_symlink("kladdo.ini", Path());
  SettingsFile settings = File();
  EXPECT_EQ(settings.ReadSetting(kKeyTop), "");
  settings.WriteIntSetting(kKeyTop, 3);
  // Fatal, because read_symlink throws when the path is no longer a link.
  ASSERT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(fs::read_symlink(Path()), fs::path("kladdo.ini"));
}

TEST_F(SettingsFileTest, DanglingLinkCountsAsMissingFile) {
  // The link stays; its target is created.
  fs::create_symlink("real.ini", Path());
  File().WriteIntSetting(kKeyTop, 3);
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(ReadBytes(dir_.filePath("real.ini").toStdString()), K("form1.top") + "\r\n3\r\n");
}

TEST_F(SettingsFileTest, FailedWriteLeavesOldFileByteForByte) {
  // Has a lone LF and no final line end. Any rewrite would turn both into CR LF, so even one that
  // kept all the values would show as a difference.
  const std::string old = "loose line\n" + K("form1.top") + "\r\n1\r\n" + K("datei_save_as") + "\r\n/x";
  WriteBytes(Path(), old);
  const std::string path = Path();
  // The fault is limited to this path and applies to the whole process until it is cleared. The
  // fixture's TearDown clears it as well, should the test end early.
  SetWriteFaultForTesting([path](const std::string& p) { return p == path; });
  SettingsFile settings = File();
  settings.WriteIntSetting(kKeyTop, 999);
  settings.WriteSetting(kKeySearchText, "neu");
  EXPECT_EQ(ReadBytes(Path()), old);
  // The object must not remember 999 from the write that failed.
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), 1);

  SetWriteFaultForTesting(nullptr);
  // Repeats the failed write on the same object. Had the failure been noted as stored, this one
  // could be skipped as unchanged.
  settings.WriteIntSetting(kKeyTop, 999);
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), 999);
}

TEST_F(SettingsFileTest, MissingFolderWriteIsIgnored) {
  // No file and no folder to create it in: nothing happens, nothing throws.
  SettingsFile settings([p = dir_.filePath("missing/sub/kladdo.ini").toStdString()] { return p; });
  settings.WriteIntSetting(kKeyTop, 1);
  EXPECT_EQ(settings.ReadIntSetting(kKeyTop), -1);
  // Not even the upper folder was made. Creating folders is left to the path provider, which here
  // just returns a string.
  EXPECT_FALSE(fs::exists(dir_.filePath("missing").toStdString()));
}

// The result is the zero-based index of the first line equal to the whole key line, or -1. The
// search looks at every line and does not step over values.
TEST(FindSettingLine, ComparesEveryLineExactly) {
  struct Case {
    Lines list;
    std::string key;
    int expected;
  };
  const std::vector<Case> cases = {
      {{}, "form1.top", -1},
      {{K("form1.top"), "1"}, "form1.top", 0},
      {{"x", K("a"), K("form1.top"), K("form1.top")}, "form1.top", 2},
      {{K("a"), K("form1.top"), K("form1.top"), "1"}, "form1.top", 1},  // a value line counts too
      {{K("Suchtext")}, "suchtext", -1},
      {{K("form1.top") + " "}, "form1.top", -1},
      {{" " + K("form1.top")}, "form1.top", -1},
      {{"|\xB0"
        "form1.top\xB0|"},
       "form1.top",
       -1},
      {{"|°form1.top°|"}, "form1.top", 0},  // the source is UTF-8: the same bytes
      {{K("")}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(FindSettingLine(c.list, c.key), c.expected);
  }
}

// These texts are the key lines in existing settings files, so a changed constant would leave the
// stored values unfound. EXPECT_STREQ compares the characters and not the addresses.
TEST(SettingKeys, NamesOfTheRememberedValues) {
  EXPECT_STREQ(kKeyFontSize, "form1.synedit1.font.size");
  EXPECT_STREQ(kKeyTop, "form1.top");
  EXPECT_STREQ(kKeyLeft, "form1.left");
  EXPECT_STREQ(kKeyHeight, "form1.height");
  EXPECT_STREQ(kKeyWidth, "form1.width");
  EXPECT_STREQ(kKeyEditorWidth, "form1.synedit1.width");
  EXPECT_STREQ(kKeySaveAs, "datei_save_as");
  EXPECT_STREQ(kKeySearchText, "Suchtext");
}

}  // namespace
}  // namespace kladdo
