// SPDX-License-Identifier: GPL-3.0-or-later
// One program, built twice: against the QScintilla Kladdo builds and against
// Debian's stock library. For every text of a small corpus it prints where
// each character is (x and y), which character a point hits, and a digest
// of the drawn picture; compare.py holds the two outputs side by side.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QTextLayout>

#include "QtLineLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using S = QsciScintillaBase;

struct Case {
  std::string name;
  std::string face;
  std::string text;
};

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<Case> Corpus() {
  const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";
  const std::string arabic = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85";
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"ascii", "Einkaufen: Brot, 2 Birnen (25,90 EUR) ~ #1 {x} [y] @z!\nzweite Zeile"},
      {"umlauts", "\xc3\x84pfel \xc3\xbc" "ber K\xc3\xa4se, Stra\xc3\x9f" "e \xc3\x96l \xc3\x9c\n\xc3\x9f\xc3\x9f"},
      {"tabs", "a\tb\t\tc\n\tx\ty"},
      {"combining accents", "Cafe\xcc\x81 und a\xcc\x88 x"},
      {"emoji", "gut \xf0\x9f\x98\x80 x \xf0\x9f\x91\x8d y"},
      {"cjk", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e abc \xe4\xb8\xad"},
      {"control characters", std::string("a\x01" "b\x1f" "c\x7f" "d", 8)},
      {"bytes that are not utf-8", "a\xe4" "b\xff" "c\xc3" "d"},
      {"mixed right to left", "Name: " + hebrew + " und mehr\nTel. " + arabic + " 123"},
      {"long line 1k", Repeat("lorem ipsum ", 85)},
      {"long line 10k", Repeat("Termin \xc3\xbc" "ber ", 1100)},
      {"long line with right to left", Repeat("a ", 2125) + "\xd9\x85" "abc def " + Repeat("lorem ", 300)},
      {"right to left only", hebrew + "\n" + arabic},
      {"very long line", Repeat("abcdefghij", 3000)},
      {"long line with umlauts", Repeat("\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac ", 900)},
  };
  std::vector<Case> cases;
  for (const char* face : {"Courier New", "Liberation Sans", "DejaVu Sans Mono"})
    for (const auto& [name, text] : texts) cases.push_back({name, face, text});
  return cases;
}

long Sci(QsciScintilla& e, unsigned int message, unsigned long w = 0, long l = 0) {
  return e.SendScintilla(message, w, l);
}

void PrintPicture(QsciScintilla& e, const char* what) {
  e.viewport()->repaint();
  const QImage image = e.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  long dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++dark;
  const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  std::printf("%s %s %ld\n", what, QCryptographicHash::hash(bits, QCryptographicHash::Sha256).toHex().constData(), dark);
}

// What Qt's own text layout says of the first line, laid out as a paragraph
// from left to right as QScintilla draws it: where the caret stands before
// each character (by byte), and which position a point hits. The oracle
// for lines with right-to-left words, where the two libraries differ.
void PrintQtLayout(QsciScintilla& e, const QFont& font, const std::string& text) {
  const std::string first = text.substr(0, text.find('\n'));
  const QString line = QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size()));
  const kladdo::testing::QtLineLayout qt(line, font, e.viewport());
  const QTextLine& textLine = qt.line;
  std::vector<long> byteOf;
  long byte = 0;
  for (int unit = 0; unit < line.size(); ++unit) {
    byteOf.push_back(byte);
    const char32_t c = line[unit].unicode();
    if (line[unit].isHighSurrogate()) continue;
    byte += line[unit].isLowSurrogate() ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  byteOf.push_back(byte);
  // Where the text begins in the window: after the margins.
  long origin = Sci(e, S::SCI_GETMARGINLEFT);
  for (unsigned long margin = 0; margin < 5; ++margin) origin += Sci(e, S::SCI_GETMARGINWIDTHN, margin);
  for (int unit = 0; unit <= line.size(); ++unit)
    if (unit == line.size() || !line[unit].isLowSurrogate())
      std::printf("qtpos %ld %ld\n", byteOf[static_cast<std::size_t>(unit)], origin + std::lround(textLine.cursorToX(unit)));
  for (int x = 0; x < 400; x += 7)
    if (x >= origin && x - origin < textLine.naturalTextWidth())
      std::printf("qthit %d %ld\n", x, byteOf[static_cast<std::size_t>(textLine.xToCursor(x - origin))]);
}

void Print(QsciScintilla& e, const Case& c) {
  std::printf("case %s | %s\n", c.face.c_str(), c.name.c_str());
  const long length = Sci(e, S::SCI_GETLENGTH);
  // Every character of short texts; of long ones a sample and the end.
  const long step = length > 4000 ? 100 : 1;
  long count = 0;
  for (long pos = 0;; pos = Sci(e, S::SCI_POSITIONAFTER, static_cast<unsigned long>(pos))) {
    if (step == 1 || count++ % step == 0 || pos == length)
      std::printf("pos %ld %ld %ld\n", pos, Sci(e, S::SCI_POINTXFROMPOSITION, 0, pos),
                  Sci(e, S::SCI_POINTYFROMPOSITION, 0, pos));
    if (pos >= length) break;
  }
  const int lineHeight = static_cast<int>(Sci(e, S::SCI_TEXTHEIGHT, 0));
  for (int x = 0; x < 400; x += 7)
    std::printf("hit %d %ld\n", x, Sci(e, S::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(x), lineHeight / 2));
  PrintPicture(e, "picture");
  // A selection from the second character to inside a character of several
  // bytes (where there is one on the first screen), else to its 40th byte.
  long inside = std::min(length, 40L);
  for (long pos = 0; pos < std::min(length, 60L); ++pos)
    if ((static_cast<unsigned char>(Sci(e, S::SCI_GETCHARAT, static_cast<unsigned long>(pos))) & 0xc0) == 0x80) {
      inside = pos;
      break;
    }
  Sci(e, S::SCI_SETSEL, 1, inside);
  PrintPicture(e, "selected");
  Sci(e, S::SCI_SETSEL, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QsciScintilla editor;
  editor.resize(800, 200);
  editor.setUtf8(true);
  editor.setMarginWidth(1, 0);
  editor.SendScintilla(S::SCI_SETEOLMODE, S::SC_EOL_LF);
  editor.show();
  for (const Case& c : Corpus()) {
    QFont font(QString::fromStdString(c.face));
    font.setPointSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    editor.setFont(font);
    editor.SendScintilla(S::SCI_SETFONTQUALITY, S::SC_EFF_QUALITY_NON_ANTIALIASED);
    editor.SendScintilla(S::SCI_SETTEXT, 0UL, c.text.c_str());
    Print(editor, c);
    if (c.name.find("right to left") != std::string::npos && c.text.size() < 4000) PrintQtLayout(editor, font, c.text);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
