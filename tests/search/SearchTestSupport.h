// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Jobs for the search tests, matched by the editor's own pattern, and hits
// written as one short line each: "b 2:5 mehr [Kaffee]" is sheet b, line
// 2, byte 5 of the line, the excerpt with the hit in brackets; a version
// adds its date: "a@13.12.2024 10:00:00 1:6 alter [Kaffee]".
#include <memory>
#include <string>
#include <vector>

#include "platform/CaselessPattern.h"
#include "search/SearchHit.h"
#include "search/SearchJob.h"

namespace kladdo::test {

inline SearchJob::Finder FinderFor(const std::string& text) {
  return [pattern = std::make_shared<const CaselessPattern>(text)](std::string_view t) { return pattern->FindAll(t); };
}

inline std::string Describe(const SearchHit& hit) {
  std::string s = SheetStore::Letter(hit.sheet);
  if (hit.inVersion()) s += "@" + hit.versionTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString();
  s += " " + std::to_string(hit.line) + ":" + std::to_string(hit.byteInLine) + " ";
  if (hit.cutBefore) s += "…";
  s += hit.excerpt.substr(0, hit.excerptHit) + "[" + hit.excerpt.substr(hit.excerptHit, hit.excerptHitLength) + "]" +
       hit.excerpt.substr(hit.excerptHit + hit.excerptHitLength);
  if (hit.cutAfter) s += "…";
  return s;
}

inline std::vector<std::string> Describe(const std::vector<SearchHit>& hits) {
  std::vector<std::string> lines;
  for (const SearchHit& hit : hits) lines.push_back(Describe(hit));
  return lines;
}

}  // namespace kladdo::test
