// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the hand-over socket lives, and who is at the other end of it. The
// socket sits in a folder that only this user can write, so that no one else
// can take its name first and receive the files a second start hands over.
#include <string>

namespace kladdo {

struct SocketPlaces {
  std::string runtimeDir;        // $XDG_RUNTIME_DIR; empty when unset
  std::string tempDir = "/tmp";  // holds the fallback kladdo-<uid>/
  static SocketPlaces FromSystem();
};

// A real folder (not a link), owned by this user, mode exactly 0700.
bool IsPrivateFolder(const std::string& path);

// <tempDir>/kladdo-<uid>, the folder used when the runtime folder is not.
std::string FallbackSocketFolder(const SocketPlaces& places);

// The socket's full path: <runtimeDir>/kladdo/<name>, else
// <tempDir>/kladdo-<uid>/<name>, the folder made (0700) when missing. Empty
// when neither folder is private or the path is too long for a socket.
std::string PrivateSocketPath(const SocketPlaces& places, const std::string& name);

// True when the process at the other end of a connected local socket runs
// as this user.
bool PeerIsThisUser(int socketFd);

}  // namespace kladdo
