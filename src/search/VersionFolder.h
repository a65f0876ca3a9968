// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The history folder as the search reads it: opened once, each version
// opened by its name inside it. A version is data: a name that is a link
// is not followed out of the folder, and only a plain file is read.
#include <cstdint>
#include <functional>
#include <string>

namespace kladdo {

class VersionFolder {
 public:
  explicit VersionFolder(const std::string& path);
  ~VersionFolder();
  VersionFolder(const VersionFolder&) = delete;
  VersionFolder& operator=(const VersionFolder&) = delete;

  // Reads the version `name` into `bytes` (its earlier content goes, its
  // room is used again). False when it is no plain file of the folder, is
  // larger than `limit`, cannot be read, or `stopped` said so between pieces.
  bool Read(const std::string& name, std::uint64_t limit, std::string& bytes,
            const std::function<bool()>& stopped) const;

 private:
  int folder_ = -1;
};

}  // namespace kladdo
