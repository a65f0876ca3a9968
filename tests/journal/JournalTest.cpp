// SPDX-License-Identifier: GPL-3.0-or-later
// The edit journal: records written as they come, read back, replayed; a
// record cut short ends the journal; a journal that no longer fits its text
// is never applied.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include "journal/EditJournal.h"
#include "journal/FileSyncer.h"
#include "journal/JournalFormat.h"
#include "sheets/LineFile.h"
#include "sheets/TextHash.h"

namespace kladdo {
namespace {

using journal::Edit;

// An editor stand-in: the text, changed the way the editor changes it, with
// the journal told before each change.
struct Editor {
  std::string text;
  // The journal fetches the text through this pointer to the Editor, so an Editor must stay where
  // it was made: a copied or moved one would still read the old object's text.
  EditJournal journal{[this] { return std::string_view(text); }, nullptr};

  // BeforeEdit has to run while the text is still unchanged, because the text at that moment is
  // the base onto which the recorded edits are replayed.
  void Insert(std::size_t at, const std::string& s) {
    journal.BeforeEdit();
    text.insert(at, s);
    journal.Inserting(at, s);
  }
  // A deletion is told by position and count alone. Replaying needs no deleted bytes, as they are
  // in the text it is applied to.
  void Erase(std::size_t at, std::size_t n) {
    journal.BeforeEdit();
    journal.Deleting(at, n);
    text.erase(at, n);
  }
};

std::string Read(const std::string& path) {
  std::string data;
  (void)ReadFileBytes(path, data);  // a missing file reads as nothing
  return data;
}

class JournalTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.path().toStdString() + "/wiederherstellung-01-run.journal"; }
  // Replays the journal onto `base` the way the next start does.
  std::optional<std::string> Replay(const std::string& base) {
    journal::Parsed p = journal::Parse(Read(Path()));
    // A journal either carries its starting text or names it by length and hash. In the second
    // case the given base must match both, or the edits would land at wrong places. The length is
    // compared first, which spares hashing a text that can't match.
    if (!p.valid) return std::nullopt;
    std::string text = p.snapshot ? p.snapshotText : base;
    if (!p.snapshot && (text.size() != p.baseLength || HashBytes(text) != p.baseHash)) return std::nullopt;
    if (!journal::Apply(text, p.edits)) return std::nullopt;
    return text;
  }
  QTemporaryDir dir_;
};

// Restart merely sets where and from what the journal will start. The file appears with the first
// flush after an edit, so a sheet that was just opened leaves nothing behind.
TEST_F(JournalTest, NothingIsWrittenBeforeTheFirstEdit) {
  Editor e;
  e.text = "alt";
  e.journal.Restart(Path(), 1, true);
  EXPECT_TRUE(e.journal.Flush().ok());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path())));
}

// The edits are spread over two flushes, so the records of the second must continue those of the
// first. A line end added and taken away again stands for an undo, and replay must reach the same
// bytes through both steps.
TEST_F(JournalTest, TypingDeletingAndUndoReplayByteForByte) {
  Editor e;
  e.text = "Zeile eins\nZeile zwei";
  e.journal.Restart(Path(), 3, true);
  e.Insert(10, " und mehr");
  e.Insert(0, "\xE4\xF6\xFC Latin-1 ");  // bytes that are not UTF-8 stay bytes
  ASSERT_TRUE(e.journal.Flush().ok());
  e.Erase(5, 3);
  e.Insert(e.text.size(), "\n");
  e.Erase(e.text.size() - 1, 1);
  e.Erase(0, 1);
  ASSERT_TRUE(e.journal.Flush().ok());
  EXPECT_EQ(Replay("unused: small texts are in the journal"), e.text);
  EXPECT_EQ(journal::Parse(Read(Path())).sheet, 3);
}

// The true in Restart says the text is saved, and from this size on the journal then holds its
// length and hash instead of a copy. That is why replay needs the same base: one more y changes
// the length and is refused.
TEST_F(JournalTest, ALargeSavedTextIsReferredToNotCopied) {
  Editor e;
  e.text = std::string(EditJournal::kSnapshotBelow + 10, 'x');
  const std::string base = e.text;
  e.journal.Restart(Path(), 1, true);
  e.Insert(e.text.size(), "Ende");
  ASSERT_TRUE(e.journal.Flush().ok());
  EXPECT_LT(Read(Path()).size(), 200u);
  EXPECT_EQ(Replay(base), e.text);
  EXPECT_EQ(Replay(base + "y"), std::nullopt) << "a changed base is never applied";
}

// With false there is no saved copy to refer to, so the text goes into the journal whatever its
// size, and replay works from an empty base.
TEST_F(JournalTest, ALargeTextThatIsNotOnDiskIsCopiedIntoTheJournal) {
  Editor e;
  e.text = std::string(EditJournal::kSnapshotBelow + 10, 'x');
  e.journal.Restart(Path(), 1, false);
  e.Insert(0, "A");
  ASSERT_TRUE(e.journal.Flush().ok());
  EXPECT_EQ(Replay(""), e.text);
}

TEST_F(JournalTest, AFlushWritesOnlyTheNewRecords) {
  Editor e;
  e.text = std::string(EditJournal::kSnapshotBelow, 'x');
  e.journal.Restart(Path(), 1, true);
  e.Insert(0, "a");
  ASSERT_TRUE(e.journal.Flush().ok());
  const auto before = Read(Path()).size();
  // Continues right behind the "a", but that record is already in the file, so this becomes a
  // record of its own: 8 bytes of position, 3 of text and 9 of frame, 20 in all.
  e.Insert(1, "bcd");
  ASSERT_TRUE(e.journal.Flush().ok());
  EXPECT_EQ(Read(Path()).size() - before, 8 + 3 + 9u) << "position, bytes and the record's frame";
}

TEST_F(JournalTest, ATornLastRecordEndsTheJournalThere) {
  Editor e;
  e.text = "abc";
  e.journal.Restart(Path(), 1, true);
  e.Insert(3, "d");
  ASSERT_TRUE(e.journal.Flush().ok());
  const std::string whole = Read(Path());
  e.Insert(4, "efgh");
  ASSERT_TRUE(e.journal.Flush().ok());
  const std::string longer = Read(Path());
  // The first cut falls exactly between two records, which is a complete journal and not a torn
  // one. Every later cut lies inside the second record, so replay has to stop at "abcd".
  for (std::size_t cut = whole.size(); cut < longer.size(); ++cut) {
    journal::Parsed p = journal::Parse(std::string_view(longer).substr(0, cut));
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.torn, cut != whole.size()) << cut;
    std::string text = p.snapshotText;
    ASSERT_TRUE(journal::Apply(text, p.edits));
    EXPECT_EQ(text, "abcd") << cut;
  }
  std::string damaged = longer;
  // Changes one bit inside the second record while its length stays whole. The damage must be
  // noticed, and the first edit must remain usable.
  damaged[whole.size() + 10] ^= 0x20;
  EXPECT_TRUE(journal::Parse(damaged).torn);
  EXPECT_EQ(journal::Parse(damaged).edits.size(), 1u);
}

// An Edit gives insertion or deletion, position, length and bytes. In the three letters of "abc"
// an insertion at 3 and a deletion of 2 from 1 just fit. For the huge values position plus length
// wraps round to 0, so a plain sum compared with the size would let them through.
TEST_F(JournalTest, EditsThatDoNotFitTheTextAreRefused) {
  struct Row {
    const char* name;
    std::vector<Edit> edits;
    bool fits;
  };
  const std::vector<Row> rows = {
      {"insert at the end", {{true, 3, 0, "x"}}, true},
      {"insert past the end", {{true, 4, 0, "x"}}, false},
      {"delete to the end", {{false, 1, 2, {}}}, true},
      {"delete past the end", {{false, 2, 2, {}}}, false},
      {"huge position", {{false, ~0ull, 1, {}}}, false},
      {"huge length", {{false, 1, ~0ull, {}}}, false},
  };
  for (const Row& row : rows) {
    std::string text = "abc";
    EXPECT_EQ(journal::Apply(text, row.edits), row.fits) << row.name;
  }
}

// The start mark alone is not enough, nor is an edit directly behind it: without a base nobody
// could say which text the edit belongs to.
TEST_F(JournalTest, GarbageIsNoJournal) {
  for (const std::string& bytes : {std::string(), std::string("KLADDO"), std::string(journal::kMagic),
                                   std::string(journal::kMagic) + journal::EncodeEdit({true, 0, 0, "x"})}) {
    EXPECT_FALSE(journal::Parse(bytes).valid) << bytes;
  }
}

TEST_F(JournalTest, ItIsRewrittenCompactlyWhenItGrowsPastItsBound) {
  Editor e;
  e.text = "";
  e.journal.Restart(Path(), 2, true);
  std::uint64_t largest = 0;
  // A round adds 500 bytes and takes about 400 away, so the text ends near 300000 bytes while some
  // 1.5 million have been inserted. Without rewriting, the journal would keep growing with the
  // second number.
  for (int i = 0; i < 3000; ++i) {
    // Far apart, so that the edits cannot be merged into one record.
    e.Insert(i % 2 ? 0 : e.text.size(), std::string(500, static_cast<char>('a' + i % 26)));
    e.Erase(e.text.size() / 2, 400);
    ASSERT_TRUE(e.journal.Flush().ok());
    largest = std::max<std::uint64_t>(largest, Read(Path()).size());
  }
  // The text grows with each round, so its final size gives the widest bound, and the largest file
  // seen in any round is measured against it.
  EXPECT_LE(largest, std::max<std::uint64_t>(EditJournal::kCompactAbove, 2 * e.text.size()) + 2000);
  EXPECT_EQ(Replay(""), e.text);
}

TEST_F(JournalTest, DiscardRemovesTheFileAndStartsFromTheSavedText) {
  Editor e;
  e.text = "gespeichert";
  e.journal.Restart(Path(), 1, true);
  e.Insert(0, "x");
  ASSERT_TRUE(e.journal.Flush().ok());
  // The text is "xgespeichert" here, and true declares it saved. It becomes the new base, and the
  // path stays in use without another Restart, so the later y is replayed in front of the x.
  e.journal.Discard(true);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path())));
  e.Insert(0, "y");
  ASSERT_TRUE(e.journal.Flush().ok());
  EXPECT_EQ(Replay(""), "yxgespeichert");
}

TEST_F(JournalTest, AFailedWriteIsToldAndTheNextFlushWritesTheWholeText) {
  Editor e;
  e.text = "abc";
  // The folder fehlt does not exist yet, which makes the first flush fail.
  e.journal.Restart(dir_.path().toStdString() + "/fehlt/j.journal", 1, true);
  e.Insert(0, "x");
  EXPECT_NE(e.journal.Flush().reason().find("konnte nicht geschrieben werden"), std::string::npos);
  QDir().mkpath(dir_.path() + "/fehlt");
  e.Insert(0, "y");
  // Nothing of the failed flush is in the file, so writing just the y would lose the x. The
  // journal has to begin again with a base, and replay then yields both letters.
  ASSERT_TRUE(e.journal.Flush().ok());
  journal::Parsed p = journal::Parse(Read(dir_.path().toStdString() + "/fehlt/j.journal"));
  ASSERT_TRUE(p.valid);
  std::string text = p.snapshotText;
  ASSERT_TRUE(journal::Apply(text, p.edits));
  EXPECT_EQ(text, "yxabc");
}

TEST_F(JournalTest, ASavedSheetIsReferredToByItsFileWithoutReadingTheText) {
  std::string text(EditJournal::kSnapshotBelow + 10, 'x');
  int reads = 0;
  // Counts how often the journal asks for the whole text. The size source below answers the
  // question of length without it.
  EditJournal journal([&] {
    ++reads;
    return std::string_view(text);
  }, nullptr);
  journal.SetSizeSource([&] { return text.size(); });
  const std::string file = text + "\r\n";  // what the sheet file holds
  // The length and hash are those of the file's bytes, with the closing CR LF that the editor's
  // text lacks.
  journal.Restart(Path(), 1, true, EditJournal::SheetFile{file.size(), HashBytes(file)});
  journal.BeforeEdit();
  text += "Ende";
  // The text has already grown by four bytes, so its size less 4 is the old end, where "Ende" was
  // inserted.
  journal.Inserting(text.size() - 4, "Ende");
  ASSERT_TRUE(journal.Flush().ok());
  EXPECT_EQ(reads, 0) << "typing starts without gathering or hashing the text";
  const journal::Parsed p = journal::Parse(Read(Path()));
  ASSERT_TRUE(p.valid);
  EXPECT_TRUE(p.baseIsFileBytes);
  EXPECT_EQ(p.baseLength, file.size());
  EXPECT_EQ(p.baseHash, HashBytes(file));
  // Since baseIsFileBytes is set, length and hash are checked against the file, but the positions
  // count in the editor's text. The file has to be converted before the edits are applied.
  std::string replayed = FileTextToEditorText(file);
  ASSERT_TRUE(journal::Apply(replayed, p.edits));
  EXPECT_EQ(replayed, text);
}

// Above kWriteAsideAbove the base is written apart from the edits. Those made meanwhile must wait
// and follow in their order, since the position of the deletion counts on the B already being
// there.
TEST_F(JournalTest, ALargeUnsavedTextIsWrittenAsideWhileTheEditsWaitInOrder) {
  Editor e;
  e.text = std::string(EditJournal::kWriteAsideAbove + 10, 'x');
  e.journal.Restart(Path(), 1, false);
  e.Insert(0, "A");  // the base is the text before this edit
  const std::string firstFlush = e.journal.Flush().reason();
  ASSERT_EQ(firstFlush, "");
  e.Insert(1, "B");
  e.Erase(5, 3);
  EXPECT_TRUE(e.journal.pending());
  // SettleAside finishes the writing aside and reports how it went. The flush after it brings the
  // waiting edits into the file, and from then on nothing is pending.
  ASSERT_TRUE(e.journal.SettleAside().ok());
  ASSERT_TRUE(e.journal.Flush().ok());
  EXPECT_FALSE(e.journal.pending());
  EXPECT_EQ(Replay(""), e.text);
  // Later edits are appended to the file written aside.
  const auto before = Read(Path()).size();
  e.Insert(e.text.size(), "Ende");
  ASSERT_TRUE(e.journal.Flush().ok());
  EXPECT_EQ(Read(Path()).size() - before, 8 + 4 + 9u);
  EXPECT_EQ(Replay(""), e.text);
}

// Building the journal in one buffer and sealing it afterwards must give the same bytes as
// encoding the parts one by one. The explicit length of 10 takes in the NUL in the middle and the
// one that ends the literal, so neither may cut the text short.
TEST(JournalFormat, ASnapshotBuiltInOneBufferAndSealedLaterIsTheSameJournal) {
  const std::string big(3 * 1024 * 1024 + 7, '\xE4');
  const struct {
    int sheet;
    std::string text;
  } cases[] = {{1, ""}, {10, "a\nb"}, {4, std::string("nul\0in it", 10)}, {2, big}};
  for (const auto& c : cases) {
    std::string journal = journal::UnsealedSnapshotJournal(c.sheet, c.text);
    journal::SealSnapshotJournal(journal);
    EXPECT_EQ(journal, journal::EncodeMagic() + journal::EncodeSnapshotBase(c.sheet, c.text)) << c.text.size();
    const journal::Parsed p = journal::Parse(journal);
    ASSERT_TRUE(p.valid && p.snapshot);
    EXPECT_EQ(p.snapshotText, c.text);
  }
}

TEST_F(JournalTest, AWriteAsideThatFailsIsToldAndTheNextFlushStartsAnew) {
  Editor e;
  e.text = std::string(EditJournal::kWriteAsideAbove + 10, 'x');
  const std::string folder = dir_.path().toStdString() + "/fehlt";
  e.journal.Restart(folder + "/j.journal", 1, false);
  e.Insert(0, "A");
  // No flush has run before this, so the failure of the writing aside has to come out here.
  EXPECT_NE(e.journal.SettleAside().reason().find("konnte nicht geschrieben werden"), std::string::npos);
  QDir().mkpath(QString::fromStdString(folder));
  e.Insert(0, "B");
  // With the folder in place the writing starts over from the current text, is settled, and the
  // second flush adds what was still waiting. Both the A from before the failure and the B must be
  // in the result.
  ASSERT_TRUE(e.journal.Flush().ok());
  ASSERT_TRUE(e.journal.SettleAside().ok());
  ASSERT_TRUE(e.journal.Flush().ok());
  const journal::Parsed p = journal::Parse(Read(folder + "/j.journal"));
  ASSERT_TRUE(p.valid && p.snapshot);
  std::string text = p.snapshotText;
  ASSERT_TRUE(journal::Apply(text, p.edits));
  EXPECT_EQ(text, e.text);
}

TEST(FileSyncer, SyncsOnItsOwnThreadAndWaits) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/f";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "abc", 3), 3);
  // Declared after dir and so destroyed before it, which means the syncer is gone by the time the
  // temporary folder is removed.
  FileSyncer syncer;
  // Takes the path of the folder beside the descriptor, because a new file's name is stored in its
  // folder and not in the file.
  syncer.Sync(fd, dir.path().toStdString());
  ::close(fd);  // the syncer holds its own copy of the descriptor
  syncer.Wait();
  EXPECT_EQ(Read(path), "abc");
}

}  // namespace
}  // namespace kladdo
