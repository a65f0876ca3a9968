// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/SheetHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>

#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

#include "sheets/Concat.h"
#include "sheets/DataFolder.h"
#include "sheets/ConflictNames.h"
#include "sheets/FileStamp.h"
#include "sheets/LineFile.h"
#include "sheets/OwnLinks.h"
#include "sheets/SheetStore.h"

namespace kladdo {

namespace {

// Keeps dated copies of the sheets in a folder of their own and thins them out with age and total
// size. A version's sheet, time and counter are stored in its file name alone, so VersionName and
// ParseVersionName must stay exact counterparts. Keep and KeepFile add a version, Added enters it
// into the cached listing, and PruneListed deletes what the age rules and then the size bound give
// up. The listing is ordered newest first, which the pruning and the search for a twin rely on,
// and it is reused while the folder's modification time stays the same.
constexpr int kAlwaysKept = 10;
constexpr qint64 kKeepAllSeconds = 2 * 24 * 3600;
constexpr qint64 kDailyDays = 60;

// Returns 0 for a letter that belongs to no sheet, as the sheets count from 1.
int SheetOfLetter(char c) {
  for (int n = 1; n <= SheetStore::kSheetCount; ++n)
    if (SheetStore::Letter(n)[0] == c) return n;
  return 0;
}

// Reads exactly `count` digits, with no sign or blank allowed. After false, `value` may hold part
// of a number and must not be used. The callers ask for at most six digits, which fit an int.
bool Digits(std::string_view s, std::size_t at, std::size_t count, int& value) {
  if (at + count > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// Versions of one second are told apart by their counter. The sheet does not count, so versions of
// two sheets may compare as equal.
bool NewerFirst(const HistoryVersion& a, const HistoryVersion& b) {
  if (a.time != b.time) return a.time > b.time;
  return a.counter > b.counter;
}

}  // namespace

// The counter appears from 2 on: a version ends in "_09-07-00.txt", the next one of the same
// second in "_09-07-00_2.txt".
std::string VersionName(int sheet, const QDateTime& time, int counter) {
  const std::string number = counter > 1 ? std::to_string(counter) : std::string();
  return Concat({SheetStore::Letter(sheet), "_", time.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")).toStdString(),
                 number.empty() ? "" : "_", number, ".txt"});
}

// Gives nothing for a name that VersionName could not have meant, which is how ReadFolder picks
// the versions out of the other files.
std::optional<HistoryVersion> ParseVersionName(std::string_view name) {
  // l_YYYY-MM-DD_hh-mm-ss[_N].txt
  if (name.size() < 25 || name.substr(name.size() - 4) != ".txt") return std::nullopt;
  HistoryVersion v;
  v.sheet = SheetOfLetter(name[0]);
  if (!v.sheet || name[1] != '_') return std::nullopt;
  int y, mo, d, h, mi, s;
  if (!Digits(name, 2, 4, y) || name[6] != '-' || !Digits(name, 7, 2, mo) || name[9] != '-' ||
      !Digits(name, 10, 2, d) || name[12] != '_' || !Digits(name, 13, 2, h) || name[15] != '-' ||
      !Digits(name, 16, 2, mi) || name[18] != '-' || !Digits(name, 19, 2, s))
    return std::nullopt;
  // The fixed part takes 21 characters and ".txt" four. A name of 27 characters thus leaves two
  // here, such as "_2".
  const std::string_view rest = name.substr(21, name.size() - 25);
  if (!rest.empty()) {
    int counter = 0;
    // A counter of 1 is refused because it is never written out; one version would otherwise have
    // two names.
    if (rest[0] != '_' || rest.size() < 2 || rest.size() > 7 || !Digits(rest, 1, rest.size() - 1, counter) ||
        counter < 2)
      return std::nullopt;
    v.counter = counter;
  }
  v.time = QDateTime(QDate(y, mo, d), QTime(h, mi, s));
  // The digits alone would let 30 February through; the date check stops it.
  if (!v.time.isValid()) return std::nullopt;
  return v;
}

// Expects the versions of one sheet, newest first, and answers for each at the same index. The
// first ten and those under two days old stay; up to 60 days back one per day stays, and beyond
// that one per month.
std::vector<bool> VersionsToKeep(const std::vector<HistoryVersion>& versions, const QDateTime& now) {
  std::vector<bool> keep(versions.size(), false);
  std::map<QDate, bool> dayTaken;
  std::map<int, bool> monthTaken;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    const QDateTime& t = versions[i].time;
    const QDate day = t.date();
    // Numbers the months without a gap: December 2023 gives 24288 and January 2024 gives 24289, so
    // the same month of two years stays apart.
    const int month = day.year() * 12 + day.month();
    // Negative for a version dated in the future, for instance after the clock was set back; it
    // counts as new and stays.
    const qint64 age = t.secsTo(now);
    bool stays = static_cast<int>(i) < kAlwaysKept || age < kKeepAllSeconds;
    if (!stays && day.daysTo(now.date()) <= kDailyDays)
      stays = !dayTaken[day];
    else if (!stays)
      stays = !monthTaken[month];
    // The newest version of a day or month is the one that represents it,
    // whichever rule kept it.
    dayTaken[day] = true;
    // Versions from the daily range take their month too. On 10 May, one of 11 March is 60 days
    // old and can stay for its day; one of 5 March then finds March taken and goes, unless it is
    // among the first ten.
    monthTaken[month] = true;
    keep[i] = stays;
  }
  return keep;
}

// Names the versions to delete so that the total fits the bound. Each inner list must be newest
// first, since the first ten of every sheet are spared. They do count in the total, so it can stay
// above the bound when they alone exceed it.
std::vector<HistoryVersion> VersionsOverBound(const std::vector<std::vector<HistoryVersion>>& bySheet,
                                              std::uint64_t bound) {
  std::uint64_t total = 0;
  std::vector<HistoryVersion> candidates;
  for (const auto& versions : bySheet) {
    for (std::size_t i = 0; i < versions.size(); ++i) {
      total += versions[i].size;
      if (static_cast<int>(i) >= kAlwaysKept) candidates.push_back(versions[i]);
    }
  }
  // Arguments swapped: the oldest come first, whichever sheet they belong to.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return NewerFirst(b, a); });
  std::vector<HistoryVersion> remove;
  for (const auto& v : candidates) {
    // With a total of 120, a bound of 100 and oldest sizes of 15 and 10, the total falls to 105
    // and then 95: two versions go.
    if (total <= bound) break;
    total -= v.size;
    remove.push_back(v);
  }
  return remove;
}

std::string VersionFirstLine(const std::string& path, std::size_t maxBytes) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The start of the file is enough for a preview. If it holds no line with text, the result is
  // empty, as it is for a file that cannot be opened.
  const QByteArray head = file.read(16 * 1024);
  for (const std::string& line : SplitLines(std::string_view(head.constData(), static_cast<std::size_t>(head.size())))) {
    std::string_view t = TrimControl(line);
    if (t.empty()) continue;
    if (t.size() > maxBytes) {
      // In UTF-8 the bytes after a character's first have the form 10xxxxxx. For "abcdä" and five
      // bytes, the cut at 5 falls on the second byte of "ä" and moves back to 4, giving "abcd…".
      std::size_t cut = maxBytes;
      while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
      std::string shown(t.substr(0, cut));
      shown.append("…");
      return shown;
    }
    return std::string(t);
  }
  return {};
}

std::string SizeText(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " Byte" : " Bytes");
  if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
  // Tenths of a megabyte, rounded by adding half a megabyte before dividing: 1572864 bytes give
  // 15, shown as "1,5 MB".
  const std::uint64_t tenths = (bytes * 10 + 512 * 1024) / (1024 * 1024);
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

SheetHistory::SheetHistory(std::string dataFolder, std::function<QDateTime()> now, std::uint64_t sizeBound)
    : dataFolder_(std::move(dataFolder)), now_(std::move(now)), sizeBound_(sizeBound) {}

std::string SheetHistory::folder() const { return dataFolder_ + "/" + kFolderName; }

namespace {
// A folder's modification time changes when an entry is added, removed or renamed, not when a
// file's content changes. A missing folder gives -1.
std::int64_t FolderStamp(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return -1;
  return Nanoseconds(st.st_mtim);
}
}  // namespace

std::vector<HistoryVersion> SheetHistory::ListAll() const { return Listing(); }

// The reference points at the cache, which Added and Remember change; use ListAll for a copy that
// lasts.
const std::vector<HistoryVersion>& SheetHistory::Listing() const {
  // The folder is Kladdo's own: as long as nothing else added or removed a
  // file, the listing of the last change still holds.
  const std::int64_t stamp = FolderStamp(folder());
  // The check for a negative stamp keeps a missing folder from matching a remembered -1.
  if (stamp >= 0 && stamp == cachedStamp_) return cached_;
  cached_ = ReadFolder();
  cachedStamp_ = FolderStamp(folder());  // reading may have tidied it
  return cached_;
}

// Called once the file is in place. The path must end in a name made by VersionName, because the
// parse result is used without a check.
void SheetHistory::Added(const std::string& path, std::uint64_t size, bool prune) {
  HistoryVersion v = *ParseVersionName(path.substr(path.rfind('/') + 1));
  v.path = path;
  v.size = size;
  // Not listed yet: the first look reads the folder with this one in it.
  if (cachedStamp_ == kNotListed) {
    if (prune) Prune();
    return;
  }
  // The listing grows by one in place: many versions kept in a row do not
  // copy the listing each time.
  std::vector<HistoryVersion>& all = cached_;
  // The search for the place runs before `v` is moved from, as std::move itself changes nothing
  // until insert takes the value. The order newest first is kept without sorting again.
  all.insert(std::upper_bound(all.begin(), all.end(), v, NewerFirst), std::move(v));
  // The new file has changed the folder's time; without the new stamp the next look would read the
  // whole folder again.
  cachedStamp_ = FolderStamp(folder());
  if (prune) PruneListed(all);
}

// The stamp is taken here, so call this after the last deletion.
void SheetHistory::Remember(std::vector<HistoryVersion> listing) const {
  cached_ = std::move(listing);
  cachedStamp_ = FolderStamp(folder());
}

namespace {
// A conflict copy of a version gets a name of its own beside the version:
// the same time with the next free counter. A copy of the same text goes.
std::optional<HistoryVersion> TakeConflictVersion(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Both results are used unchecked: ReadFolder passes on only names whose original parses as a
  // version.
  std::optional<HistoryVersion> v = ParseVersionName(*ConflictCopyOriginal(name));
  std::string copy, original;
  if (!ReadFileBytes(path, copy).ok()) return std::nullopt;
  // An original that is missing or unreadable proves nothing about the copy, which is then kept as
  // a version.
  if (ReadFileBytes(dir + "/" + *ConflictCopyOriginal(name), original).ok() && original == copy) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  // Counting starts after the original's own counter: a conflict copy of a version with counter 1
  // tries "_2" first. If no name below 1000 is free, the copy stays under its conflict name.
  for (int counter = v->counter + 1; counter < 1000; ++counter) {
    const std::string target = dir + "/" + VersionName(v->sheet, v->time, counter);
    if (::lstat(target.c_str(), &st) == 0) continue;
    // link fails where a file appeared meanwhile: nothing is replaced.
    if (::link(path.c_str(), target.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    ::unlink(path.c_str());
    v->path = target;
    v->counter = counter;
    v->size = copy.size();
    return v;
  }
  return std::nullopt;
}
}  // namespace

// Lists the regular files whose names parse as versions, newest first, and tidies up on the way:
// conflict copies become versions and leftovers of finished writes go. A folder that cannot be
// opened gives an empty list.
std::vector<HistoryVersion> SheetHistory::ReadFolder() const {
  std::vector<HistoryVersion> found;
  const std::string dir = folder();
  // Plain readdir: the folder may hold thousands of versions.
  DIR* d = ::opendir(dir.c_str());
  if (!d) return found;
  // Only noted during the loop and dealt with after closedir: renaming and deleting while readdir
  // runs would leave open which entries it still reports.
  std::vector<std::string> leftOvers, conflicts;
  while (const dirent* e = ::readdir(d)) {
    auto v = ParseVersionName(e->d_name);
    if (!v) {
      // Two computers kept a version under the same name: the sync tool
      // made a conflict copy of one of them.
      if (const auto original = ConflictCopyOriginal(e->d_name); original && ParseVersionName(*original)) {
        conflicts.emplace_back(e->d_name);
        continue;
      }
      // A write cut short by a crash: ".<version>.neu-XXXXXX".
      const std::string_view name = e->d_name;
      const auto at = name.rfind(".neu-");
      // ".neu-" and its six random characters make 11.
      if (name.size() > 1 && name[0] == '.' && at != std::string_view::npos && name.size() - at == 11)
        leftOvers.emplace_back(name);
      continue;
    }
    v->path = dir + "/" + e->d_name;
    struct stat st {};
    if (::lstat(v->path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    v->size = static_cast<std::uint64_t>(st.st_size);
    found.push_back(std::move(*v));
  }
  ::closedir(d);
  for (const std::string& name : conflicts)
    if (auto v = TakeConflictVersion(dir, name)) found.push_back(std::move(*v));
  for (const std::string& temp : leftOvers) {
    // Drops the leading dot and the 11 characters at the end: a temporary name of 37 characters
    // leaves the 25 of the version.
    const std::string final = dir + "/" + temp.substr(1, temp.size() - 12);
    struct stat st {};
    // Without its final file the temporary one may hold the only copy.
    if (::stat(final.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink((dir + "/" + temp).c_str());
  }
  std::sort(found.begin(), found.end(), NewerFirst);
  return found;
}

std::vector<HistoryVersion> SheetHistory::List(int sheet) const {
  std::vector<HistoryVersion> all = ListAll();
  std::erase_if(all, [sheet](const HistoryVersion& v) { return v.sheet != sheet; });
  return all;
}

// Writes the text as a new version. A blank text gives an empty path without an error, and a text
// equal to the sheet's newest version gives that version's path without writing.
SheetHistory::Kept SheetHistory::Keep(int sheet, std::string_view fileBytes, bool prune) {
  if (IsBlank(fileBytes)) return Kept{};
  // One listing serves the check for a twin and the pruning.
  if (std::string twin = NewestIfEqual(sheet, fileBytes); !twin.empty()) return Kept{std::move(twin), {}};
  if (Result links = MayWriteIntoFolder(folder()); !links.ok()) return Kept{{}, std::move(links)};
  if (!MakePrivateFolders(folder()))
    return Kept{{}, Result::Failed("Der Ordner \"" + folder() + "\" kann nicht angelegt werden.")};
  const QDateTime now = now_();
  int counter = 1;
  std::string path;
  // The counter rises after each use: the first try has no number, the second ends in "_2".
  do {
    path = folder() + "/" + VersionName(sheet, now, counter++);
  } while (QFileInfo::exists(QString::fromStdString(path)));
  if (Result written = WritePrivateCopy(path, fileBytes); !written.ok()) {
    if (prune) Prune();
    return Kept{{}, std::move(written)};
  }
  Added(path, fileBytes.size(), prune);
  return Kept{path, {}};
}

// Turns an existing file into a version by giving it a second name and then removing the first, so
// its content is not written again. `fileBytes` must be what the file holds, since its size goes
// into the listing. On failure the file stays where it was.
SheetHistory::Kept SheetHistory::KeepFile(int sheet, const std::string& path, std::string_view fileBytes, bool prune) {
  // No look for a twin: that would list a history of thousands of versions
  // at a start that brings conflict copies.
  if (IsBlank(fileBytes)) return Kept{};
  const QDateTime now = now_();
  // Many copies kept in one second: each starts where the last one ended.
  const std::string second = VersionName(sheet, now, 1);
  // After counters 1 to 3 in one second the next call starts at 4; a new second starts again at 1.
  if (nextCounter_.first != second) nextCounter_ = {second, 1};
  if (Result links = MayWriteIntoFolder(folder()); !links.ok()) return Kept{{}, std::move(links)};
  for (int counter = nextCounter_.second; counter < 1000; ++counter) {
    const std::string target = folder() + "/" + VersionName(sheet, now, counter);
    // link fails where a version of that name exists: nothing is replaced.
    if (::link(path.c_str(), target.c_str()) != 0) {
      if (errno == EEXIST) continue;
      // The folder does not exist yet: it is made and the link tried once more under the same
      // name.
      if (errno == ENOENT && MakePrivateFolders(folder()) &&
          ::link(path.c_str(), target.c_str()) == 0) {
        nextCounter_.second = counter + 1;
        ::unlink(path.c_str());
        Added(target, fileBytes.size(), prune);
        return Kept{target, {}};
      }
      if (errno == ENOENT) return Kept{{}, Result::Failed("Der Ordner \"" + folder() + "\" kann nicht angelegt werden.")};
      if (errno != EXDEV && errno != EPERM)
        return Kept{{}, Result::Failed("Die Fassung \"" + target + "\" konnte nicht angelegt werden: " + SystemError(errno))};
      // Another file system (or one without links): a copy it is.
      Kept kept = Keep(sheet, fileBytes, prune);
      // The source goes only once a version holds its text, be it a new one or a twin that Keep
      // found.
      if (kept.ok() && !kept.path.empty()) ::unlink(path.c_str());
      return kept;
    }
    nextCounter_.second = counter + 1;
    ::unlink(path.c_str());
    Added(target, fileBytes.size(), prune);
    return Kept{target, {}};
  }
  return Kept{{}, Result::Failed("Im Ordner \"" + folder() + "\" ist kein Name mehr frei.")};
}

// The listing is newest first, so the first entry of the sheet is its newest. Sizes are compared
// first, which spares reading the file in most cases of a changed text.
std::string SheetHistory::NewestIfEqual(int sheet, std::string_view fileBytes) const {
  const std::vector<HistoryVersion>& all = Listing();
  const auto newest = std::find_if(all.begin(), all.end(), [sheet](const auto& v) { return v.sheet == sheet; });
  if (newest == all.end() || newest->size != fileBytes.size()) return {};
  return FileHolds(newest->path, fileBytes) ? newest->path : std::string();
}

void SheetHistory::Prune() { PruneListed(ListAll()); }

// Takes the listing by value, because Added passes the cache itself and Remember replaces that at
// the end.
void SheetHistory::PruneListed(std::vector<HistoryVersion> all) {
  const QDateTime now = now_();
  std::vector<std::vector<HistoryVersion>> bySheet(SheetStore::kSheetCount);
  // Splitting keeps the order, so each sheet's list is still newest first, as VersionsToKeep
  // requires.
  for (auto& v : all) bySheet[static_cast<std::size_t>(v.sheet - 1)].push_back(std::move(v));
  for (auto& versions : bySheet) {
    const std::vector<bool> keep = VersionsToKeep(versions, now);
    std::vector<HistoryVersion> stay;
    for (std::size_t i = 0; i < versions.size(); ++i) {
      if (keep[i])
        stay.push_back(std::move(versions[i]));
      else
        ::unlink(versions[i].path.c_str());
    }
    // The size bound must see the survivors alone; counting files already deleted would remove too
    // many.
    versions = std::move(stay);
  }
  std::vector<HistoryVersion> over = VersionsOverBound(bySheet, sizeBound_);
  for (const auto& v : over) ::unlink(v.path.c_str());
  std::vector<HistoryVersion> remaining;
  for (auto& versions : bySheet)
    for (auto& v : versions)
      if (std::none_of(over.begin(), over.end(), [&v](const auto& o) { return o.path == v.path; }))
        remaining.push_back(std::move(v));
  // Collected sheet by sheet, the rest is no longer in order of time across the sheets, which the
  // cached listing must be.
  std::sort(remaining.begin(), remaining.end(), NewerFirst);
  Remember(std::move(remaining));
}

}  // namespace kladdo
