// SPDX-License-Identifier: GPL-3.0-or-later
// The request a second start sends, judged as its bytes arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handover/HandOverRequest.h"

namespace kladdo {
namespace {

using Kind = HandOverRequest::Kind;
using namespace std::string_literals;

// Checks how ParseHandOverRequest judges a byte string that may still be growing, and how
// HandOverBytes builds such a string from a file name. Two tests are tables: a Row holds the bytes
// with the expected kind and path, and Check parses the bytes and compares both. The last test
// joins the two functions, so what one side writes must come back from the other. Kinds are turned
// into words before they are compared, so a failure prints "Open" rather than a bare enum value.
const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Incomplete:
      return "Incomplete";
    case Kind::Raise:
      return "Raise";
    case Kind::Open:
      return "Open";
    case Kind::Invalid:
      return "Invalid";
  }
  // Reached just for a value outside the enumerators. With no default case, a compiler that checks
  // switches can point out a newly added kind.
  return "?";
}

struct Row {
  std::string name;
  std::string bytes;
  Kind kind;
  // Rows that give no path expect an empty one, so Check also proves that a request without a
  // path, or a refused one, hands out no leftover bytes.
  std::string path = {};
};

void Check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HandOverRequest got = ParseHandOverRequest(row.bytes);
    EXPECT_STREQ(Name(got.kind), Name(row.kind));
    EXPECT_EQ(got.path, row.path);
  }
}

// Incomplete means more bytes could still make a request, so "rai" waits while "raise\nx" is
// already refused. The rows with a NUL use the s suffix because a plain literal would end at the
// NUL. Literals after \xdf are split because the next e would otherwise be read as a further hex
// digit.
TEST(HandOverRequest, OnlyTheTwoExactFormsAreRequests) {
  Check({
      {"nothing yet", "", Kind::Incomplete},
      {"half a raise", "rai", Kind::Incomplete},
      {"raise without its line end", "raise", Kind::Incomplete},
      {"raise", "raise\n", Kind::Raise},
      {"half an open", "op", Kind::Incomplete},
      {"open without a path yet", "open\n", Kind::Incomplete},
      {"a path on its way", "open\n/home/anna/brief", Kind::Incomplete},
      {"open", "open\n/home/anna/brief.txt\n", Kind::Open, "/home/anna/brief.txt"},
      {"the root folder", "open\n/\n", Kind::Open, "/"},
      {"a name that is not UTF-8, kept as bytes",
       "open\n/tmp/Gr\xfc\xdf"
       "e\n",
       Kind::Open,
       "/tmp/Gr\xfc\xdf"
       "e"},
      {"a CR belongs to the name", "open\n/tmp/a\r\n", Kind::Open, "/tmp/a\r"},
      {"spaces belong to the name", "open\n/tmp/ a b \n", Kind::Open, "/tmp/ a b "},
      {"an empty path", "open\n\n", Kind::Invalid},
      {"a relative path", "open\nbrief.txt\n", Kind::Invalid},
      {"a NUL in the path", "open\n/tmp/a\0b\n"s, Kind::Invalid},
      {"a NUL before the line end arrives", "open\n/tmp/a\0"s, Kind::Invalid},
      {"two paths", "open\n/a\n/b\n", Kind::Invalid},
      {"a second request", "raise\nraise\n", Kind::Invalid},
      {"open after raise", "raise\nopen\n/a\n", Kind::Invalid},
      {"anything after raise", "raise\nx", Kind::Invalid},
      {"anything after open", "open\n/a\nx", Kind::Invalid},
      {"upper case", "RAISE\n", Kind::Invalid},
      {"CR LF", "raise\r\n", Kind::Invalid},
      {"a space for the line end", "open /tmp/a\n", Kind::Invalid},
      {"an old answer sent back", "ok\n", Kind::Invalid},
      {"a NUL first", "\0"s, Kind::Invalid},
  });
}

TEST(HandOverRequest, NothingLongerThanTheLimitIsARequest) {
  const std::size_t limit = kMaxHandOverRequest;
  const std::string start = "open\n/";
  // Gives the path inside a request of that size: the size less the five bytes "open\n" and the
  // closing line end. The leading slash is in start, so it is subtracted there and put back in
  // front.
  const auto pathOf = [&](std::size_t requestSize) { return "/" + std::string(requestSize - start.size() - 1, 'x'); };
  // Start is 6 bytes, the filler limit - 7 and the line end 1, which makes exactly the limit. With
  // one more x the limit is used up before a line end can come, so that row is Invalid even though
  // its line is still open.
  const std::string fits = start + std::string(limit - start.size() - 1, 'x') + "\n";
  ASSERT_EQ(fits.size(), limit);
  Check({
      {"a path of PATH_MAX bytes", "open\n/" + std::string(PATH_MAX - 1, 'x') + "\n", Kind::Open,
       "/" + std::string(PATH_MAX - 1, 'x')},
      {"a request of exactly the limit", fits, Kind::Open, pathOf(limit)},
      {"one byte over", start + std::string(limit - start.size(), 'x') + "\n", Kind::Invalid},
      {"the limit reached without a line end", start + std::string(limit - start.size(), 'x'), Kind::Invalid},
      {"one byte short of the limit, still open", start + std::string(limit - start.size() - 1, 'x'), Kind::Incomplete},
      {"a megabyte of one line", "open\n/" + std::string(1 << 20, 'x'), Kind::Invalid},
      {"a megabyte of nothing", std::string(1 << 20, '\0'), Kind::Invalid},
  });
}

TEST(HandOverRequest, WhatASecondStartSendsIsReadBackAsItWasMeant) {
  // An empty name is how a start without a file is written, so it becomes a raise and not an open
  // with an empty path.
  EXPECT_EQ(HandOverBytes(""), "raise\n");
  EXPECT_EQ(HandOverBytes("/tmp/a b.txt"), "open\n/tmp/a b.txt\n");
  for (const std::string file : {"/tmp/brief.txt",
                                 "/tmp/Gr\xfc\xdf"
                                 "e",
                                 "/"}) {
    const HandOverRequest back = ParseHandOverRequest(HandOverBytes(file));
    EXPECT_EQ(back.kind, Kind::Open) << file;
    EXPECT_EQ(back.path, file);
  }
  EXPECT_EQ(ParseHandOverRequest(HandOverBytes("")).kind, Kind::Raise);
  // Names the other side must not take: a second start says so instead.
  for (const std::string& file :
       {"brief.txt"s, "/tmp/zwei\nZeilen"s, "/tmp/a\0b"s, "/" + std::string(PATH_MAX + 16, 'x')})
    EXPECT_EQ(ParseHandOverRequest(HandOverBytes(file)).kind, Kind::Invalid) << file.size();
}

}  // namespace
}  // namespace kladdo
