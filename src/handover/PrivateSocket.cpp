// SPDX-License-Identifier: GPL-3.0-or-later
#include "handover/PrivateSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

namespace kladdo {

namespace {

// A socket's address holds the path and its NUL.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// The runtime folder of this user's session: its own, and no one else may
// add to it.
bool IsOwnRuntimeFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && path[0] == '/' && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string SocketIn(const std::string& folder, const std::string& name) {
  if (folder.size() + 1 + name.size() > kMaxSocketPath) return {};
  // Only a folder made here gets its mode set: one found is taken as it is, or not at all.
  if (::mkdir(folder.c_str(), 0700) == 0) ::chmod(folder.c_str(), 0700);  // the umask may have taken more
  return IsPrivateFolder(folder) ? folder + "/" + name : std::string();
}

}  // namespace

SocketPlaces SocketPlaces::FromSystem() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return {runtime ? runtime : "", "/tmp"};
}

bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 07777) == 0700;
}

std::string FallbackSocketFolder(const SocketPlaces& places) {
  return places.tempDir + "/kladdo-" + std::to_string(::getuid());
}

std::string PrivateSocketPath(const SocketPlaces& places, const std::string& name) {
  std::string runtime = places.runtimeDir;
  while (runtime.size() > 1 && runtime.back() == '/') runtime.pop_back();
  if (IsOwnRuntimeFolder(runtime)) {
    if (std::string path = SocketIn(runtime + "/kladdo", name); !path.empty()) return path;
  }
  return SocketIn(FallbackSocketFolder(places), name);
}

bool PeerIsThisUser(int socketFd) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return socketFd >= 0 && ::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace kladdo
