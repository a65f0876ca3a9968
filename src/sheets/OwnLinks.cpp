// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets/OwnLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "sheets/DataFolder.h"

namespace kladdo {
namespace {

// Resolves a path by hand to find out whether writing to it passes a symbolic link, and refuses
// when a link or the place it leads to has the wrong owner. Walk takes the path apart with
// Components, replaces each link by its target and reports the final path; CheckTarget then judges
// that path, but only if a link was crossed. Refusals come back as a Result that names the path
// asked for.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// Gives "/a" for "/a/b" and "" for "/a": the empty string stands for the root, as in Walk, so ".."
// at the root stays there.
std::string ParentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool Trusted(uid_t owner) { return owner == ::geteuid() || owner == 0; }

Result Refused(const std::string& path, const std::string& why) {
  return Result::Failed("Der Weg zu \"" + path + "\" führt über einen Verweis (symbolischen Link), " + why +
                        " Kladdo schreibt nicht hindurch.");
}

// Follows `path` component by component as the kernel would, checking the
// owner of every link met. `resolved` ends as the path the write would
// reach (its missing tail taken as it stands).
Result Walk(const std::string& path, std::string& resolved, bool& crossedLink) {
  std::vector<std::string> todo = Components(AbsolutePath(path));
  // Reversed so that the next component is at the back, where it can be popped and a link's target
  // pushed in its place.
  std::reverse(todo.begin(), todo.end());
  std::string done;  // "" is the root folder
  int links = 0;
  bool missing = false;
  while (!todo.empty()) {
    std::string part = std::move(todo.back());
    todo.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      done = ParentOf(done);
      continue;
    }
    const std::string next = done + "/" + part;
    struct stat st {};
    if (missing || ::lstat(next.c_str(), &st) != 0) {
      missing = true;  // what does not exist yet holds no link
      done = next;
      continue;
    }
    if (!S_ISLNK(st.st_mode)) {
      done = next;
      continue;
    }
    crossedLink = true;
    // The 40th link still passes, the 41st is refused; without a limit a link to itself would
    // refill the list forever.
    if (++links > 40) return Refused(path, "der im Kreis führt.");
    if (!Trusted(st.st_uid)) return Refused(path, "den ein anderer Benutzer angelegt hat: \"" + next + "\".");
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
    // A result that fills the whole buffer may have been cut short, so it counts as unreadable.
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return Refused(path, "der nicht gelesen werden kann.");
    target.resize(static_cast<std::size_t>(n));
    // A relative target goes on from the folder holding the link, which is what `done` still
    // names.
    if (target[0] == '/') done.clear();
    std::vector<std::string> more = Components(target);
    // With "d" left to do, a target "b/c" makes the list d, c, b: b comes next and d last.
    todo.insert(todo.end(), more.rbegin(), more.rend());
  }
  resolved = done.empty() ? "/" : done;
  return Result();
}

Result CheckTarget(const std::string& path, const std::string& resolved) {
  struct stat st {};
  if (::lstat(resolved.c_str(), &st) == 0) {
    // Stricter than for links: a file of root's is refused unless Kladdo runs as root.
    if (st.st_uid != ::geteuid())
      return Refused(path, "der zu \"" + resolved + "\" führt, und das gehört einem anderen Benutzer.");
    return Result();
  }
  const std::string folder = ParentOf(resolved);
  if (::stat(folder.empty() ? "/" : folder.c_str(), &st) == 0 && st.st_uid != ::geteuid())
    return Refused(path, "der in den Ordner \"" + folder + "\" eines anderen Benutzers führt.");
  return Result();
}

}  // namespace

Result MayWriteThroughLinks(const std::string& path) {
  std::string resolved;
  bool crossedLink = false;
  if (Result walked = Walk(path, resolved, crossedLink); !walked.ok()) return walked;
  return crossedLink ? CheckTarget(path, resolved) : Result();
}

Result MayWriteIntoFolder(const std::string& folder) { return MayWriteThroughLinks(folder); }

}  // namespace kladdo
