// SPDX-License-Identifier: GPL-3.0-or-later
// The names sync tools give a conflict copy, and names that only look alike.
#include <gtest/gtest.h>

#include "sheets/Computer.h"
#include "sheets/ConflictNames.h"

namespace kladdo {
namespace {

// Checks which file names count as conflict copies and how a computer's name is turned into part
// of a file name. The first test runs real patterns and near misses through ConflictCopyOriginal
// and SheetOfConflictCopy, which both take the copy's own name. The second checks properties of
// ComputerName rather than full results, since just the readable start of a name is fixed.
TEST(ConflictNames, TheCopiesOfEachToolAndTheirLookalikes) {
  struct Row {
    const char* name;
    const char* original;  // nullptr: no conflict copy
    // 0 when the name is no conflict copy, and also when its original is no sheet: 00 and 11 are
    // recognised as copies but give 0.
    int sheet;
  };
  // A copy of a copy leads back to the first original: both markers of the 04 row are removed in
  // one call.
  const std::vector<Row> rows = {
      {"01.sync-conflict-20261216-164510-QZ5K3BC.txt", "01.txt", 1},
      {"10.sync-conflict-20261216-164510-ABCDEFG.txt", "10.txt", 10},
      {"04.sync-conflict-20261216-164510-QZ5K3BC.sync-conflict-20261217-080000-XYZ1234.txt", "04.txt", 4},
      {"01 (conflicted copy 2026-12-16 164510).txt", "01.txt", 1},
      {"07 (Anna's conflicted copy 2026-12-16).txt", "07.txt", 7},
      {"07 (Anna Müller\xE2\x80\x99s conflicted copy 2026-12-16).txt", "07.txt", 7},
      {"07 (Anna's conflicted copy 2026-12-16) (1).txt", "07.txt", 7},
      {"kladdo.sync-conflict-20261216-164510-QZ5K3BC.ini", "kladdo.ini", 0},
      {"a_2026-12-16_06-34-09.sync-conflict-20261216-164510-QZ5K3BC.txt", "a_2026-12-16_06-34-09.txt", 0},
      {"11.sync-conflict-20261216-164510-QZ5K3BC.txt", "11.txt", 0},  // no sheet 11
      {"00 (conflicted copy 2026-12-16 164510).txt", "00.txt", 0},
      // Only similar:
      {"01.txt", nullptr, 0},
      {"01.sync-conflict.txt", nullptr, 0},
      {"01.sync-conflict-2026121-164510-QZ5K3BC.txt", nullptr, 0},   // a digit short
      {"01.sync-conflict-20261216-164510-qz5k3bc.txt", nullptr, 0},  // Syncthing's device part is upper case
      {"01 (conflicted copy).txt", nullptr, 0},
      {"01 (conflicted copy 2026-12-16).txt", nullptr, 0},  // Nextcloud gives the time too
      {"01 (Annas Kopie 2026-12-16).txt", nullptr, 0},
      {"notes about a sync-conflict.txt", nullptr, 0},
      {"wiederherstellung-01-20261216-1@laptop.journal", nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto original = ConflictCopyOriginal(row.name);
    if (row.original) {
      // Fatal, because the next line dereferences the result.
      ASSERT_TRUE(original.has_value());
      EXPECT_EQ(*original, row.original);
    } else {
      EXPECT_FALSE(original.has_value());
    }
    EXPECT_EQ(SheetOfConflictCopy(row.name), row.sheet);
  }
}

TEST(Computer, NamesAreSafeInAFileNameAndTellSameNamedComputersApart) {
  const std::string laptop = ComputerName("laptop", "aaaa");
  // The seven characters are the given name and a hyphen; what follows has to tell equally named
  // computers apart.
  EXPECT_EQ(laptop.substr(0, 7), "laptop-");
  EXPECT_EQ(laptop, ComputerName("laptop", "aaaa")) << "the same computer, the same name";
  EXPECT_NE(ComputerName("debian", "aaaa"), ComputerName("debian", "bbbb"));
  EXPECT_NE(ComputerName("laptop", "aaaa"), ComputerName("desktop", "aaaa"));
  // Covers path separators, an empty name, a leading dot, a blank and a line break. The checks
  // state what must be absent, not what replaces it.
  for (const char* odd : {"../../etc", "a/b", "", ".hidden", "büro pc", "x\ny"}) {
    const std::string name = ComputerName(odd, "aaaa");
    SCOPED_TRACE(odd);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find('\n'), std::string::npos);
    EXPECT_EQ(name.find(' '), std::string::npos);
    EXPECT_NE(name[0], '.');
  }
}

}  // namespace
}  // namespace kladdo
