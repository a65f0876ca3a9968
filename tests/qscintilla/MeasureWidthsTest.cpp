// SPDX-License-Identifier: GPL-3.0-or-later
// The quick way of measuring text for a fixed-pitch font gives the widths
// that Qt's text layout gives, and leaves to it every text it cannot add up.
#include <gtest/gtest.h>

#include <cctype>

#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"
#include "QtLineLayout.h"
#include "Scintilla.h"

namespace Scintilla {
// The quick way of Surface::MeasureWidths; false where it does not apply.
bool MeasureWidthsFixedPitch(Font& font, QPaintDevice* pd, bool unicodeMode, const char* s, int len,
                             XYPOSITION* positions);
}  // namespace Scintilla

namespace {

using Scintilla::XYPOSITION;

// What Scintilla wants from a measurement, taken from Qt's layout of the
// whole text as a paragraph from left to right, as it is drawn: for each
// byte the right edge of the character it belongs to. The characters are
// told apart the way QScintilla does.
std::vector<XYPOSITION> LayoutPositions(const QFont& font, QPaintDevice* device, const std::string& bytes) {
  const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const kladdo::testing::QtLineLayout qt(text, font, device);
  const QTextLine& line = qt.line;
  std::vector<XYPOSITION> positions(bytes.size());
  std::size_t byte = 0;
  for (int unit = 0; unit < text.size() && byte < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[byte]);
    const int length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
    const int units = lead >= 0xf0 ? 2 : 1;
    const XYPOSITION x = line.cursorToX(unit + units);
    for (int i = 0; i < length && byte < bytes.size(); ++i) positions[byte++] = x;
    unit += units;
  }
  return positions;
}

enum class Way { kQuick, kLayout };

struct Case {
  const char* name;
  const char* face;
  float size;
  int quality;
  std::string text;
  Way way;
};

const int kPlain = SC_EFF_QUALITY_NON_ANTIALIASED;
const int kSmooth = SC_EFF_QUALITY_ANTIALIASED;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"ascii", "Courier New", 13, kPlain, "Einkaufen: Brot, 2 Birnen (25,90 EUR) ~ #1 {x} [y] @z!", Way::kQuick},
      {"umlauts", "Courier New", 13, kPlain, "\xc3\x84pfel \xc3\xbc" "ber K\xc3\xa4se, Stra\xc3\x9f" "e \xc3\x96l \xc3\x9c", Way::kQuick},
      {"euro and quotes", "Courier New", 13, kPlain,
       "25,90 \xe2\x82\xac \xe2\x80\x9e" "Zitat\xe2\x80\x9c \xe2\x80\x93 \xc2\xa7 \xc2\xb0", Way::kQuick},
      {"greek and cyrillic", "Courier New", 13, kPlain, "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xd0\x96\xd1\x83\xd0\xba",
       Way::kQuick},
      {"smooth, larger", "Courier New", 19.5f, kSmooth, "Termin \xc3\xbc" "ber Wochenende", Way::kQuick},
      {"small", "Courier New", 5, kPlain, "kleine Schrift \xc3\xa4\xc3\xb6\xc3\xbc", Way::kQuick},
      {"tab", "Courier New", 13, kPlain, "a\tb", Way::kLayout},
      {"combining accent", "Courier New", 13, kPlain, "Cafe\xcc\x81 x", Way::kLayout},
      {"emoji", "Courier New", 13, kPlain, "gut \xf0\x9f\x98\x80 x", Way::kLayout},
      {"hebrew", "Courier New", 13, kPlain, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc", Way::kLayout},
      {"chinese", "Courier New", 13, kPlain, "\xe6\x97\xa5\xe6\x9c\xac", Way::kLayout},
      {"zero width space", "Courier New", 13, kPlain, "a\xe2\x80\x8b" "b", Way::kLayout},
      {"soft hyphen", "Courier New", 13, kPlain, "Kl\xc2\xad" "do", Way::kLayout},
      {"proportional font", "Liberation Sans", 13, kPlain, "AVAWAT Tohuwabohu", Way::kLayout},
  };
  return cases;
}

// Scintilla's fonts are released by their owner, not by their destructor.
struct TestFont : Scintilla::Font {
  ~TestFont() override { Release(); }
};

// A Scintilla surface on a widget with one font, as the editor measures.
class Measuring {
 protected:
  void Open(const char* face, float size, int quality) {
    widget_.resize(200, 100);
    surface_.reset(Scintilla::Surface::Allocate(SC_TECHNOLOGY_DEFAULT));
    surface_->Init(&widget_);
    surface_->SetUnicodeMode(true);
    font_.Create(Scintilla::FontParameters(face, size, SC_WEIGHT_NORMAL, false, quality));
  }
  const QFont& QtFont() { return *static_cast<QFont*>(font_.GetID()); }

  QWidget widget_;
  std::unique_ptr<Scintilla::Surface> surface_;
  TestFont font_;
};

class MeasureWidthsTest : public Measuring, public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    Open(c.face, c.size, c.quality);
  }
};

TEST_P(MeasureWidthsTest, EqualQtsLayout) {
  const Case& c = GetParam();
  const int length = static_cast<int>(c.text.size());
  const std::vector<XYPOSITION> expected = LayoutPositions(QtFont(), &widget_, c.text);

  std::vector<XYPOSITION> measured(c.text.size(), -1);
  surface_->MeasureWidths(font_, c.text.data(), length, measured.data());
  EXPECT_EQ(measured, expected);

  std::vector<XYPOSITION> quick(c.text.size(), -1);
  const bool added = Scintilla::MeasureWidthsFixedPitch(font_, &widget_, true, c.text.data(), length, quick.data());
  EXPECT_EQ(added, c.way == Way::kQuick);
  if (added) {
    EXPECT_EQ(quick, expected);
  }
}

TEST_P(MeasureWidthsTest, EqualQtsLayoutAgainOnAPixmap) {
  // The widths are kept per font; a paint device of another resolution has
  // other widths.
  const Case& c = GetParam();
  std::vector<XYPOSITION> first(c.text.size());
  surface_->MeasureWidths(font_, c.text.data(), static_cast<int>(c.text.size()), first.data());

  QImage image(100, 100, QImage::Format_RGB32);
  image.setDotsPerMeterX(image.dotsPerMeterX() * 2);
  image.setDotsPerMeterY(image.dotsPerMeterY() * 2);
  std::vector<XYPOSITION> quick(c.text.size(), -1);
  const bool added = Scintilla::MeasureWidthsFixedPitch(font_, &image, true, c.text.data(),
                                                        static_cast<int>(c.text.size()), quick.data());
  EXPECT_EQ(added, c.way == Way::kQuick);
  if (added) {
    EXPECT_EQ(quick, LayoutPositions(QtFont(), &image, c.text));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, MeasureWidthsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// Bytes that are not UTF-8 never reach the measurement in Scintilla (they are
// drawn as blobs like "xE4"); the quick way leaves them alone.
TEST(MeasureWidthsQuick, LeavesBytesThatAreNotUtf8ToTheLayout) {
  QWidget widget;
  TestFont font;
  font.Create(Scintilla::FontParameters("Courier New", 13, SC_WEIGHT_NORMAL, false, kPlain));
  for (const std::string text : {"K\xe4se", "a\x80" "b", "ab\xc3", "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf",
                                 "x\xf8\x88\x80\x80\x80"}) {
    std::vector<XYPOSITION> positions(text.size());
    EXPECT_FALSE(Scintilla::MeasureWidthsFixedPitch(font, &widget, true, text.data(), static_cast<int>(text.size()),
                                                    positions.data()))
        << text;
  }
}

// In 8-bit mode each byte is a character of Latin-1.
TEST(MeasureWidthsQuick, AddsUpLatin1InEightBitMode) {
  QWidget widget;
  TestFont font;
  font.Create(Scintilla::FontParameters("Courier New", 13, SC_WEIGHT_NORMAL, false, kPlain));
  const std::string text = "K\xe4se \xfc" "ber";
  std::vector<XYPOSITION> quick(text.size());
  ASSERT_TRUE(Scintilla::MeasureWidthsFixedPitch(font, &widget, false, text.data(), static_cast<int>(text.size()),
                                                 quick.data()));
  const QFont& qfont = *static_cast<QFont*>(font.GetID());
  QTextLayout layout(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())), qfont, &widget);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(quick[i], line.cursorToX(static_cast<int>(i) + 1)) << i;
}

}  // namespace

namespace {

// Lines of right-to-left words: measured as they are drawn, a paragraph from
// left to right. Their positions grow to the width Qt gives the text, and a
// piece of a line measured alone (as after an edit in a long line) has the
// widths it has inside the line.
class RightToLeftTest : public Measuring, public ::testing::Test {
 protected:
  void SetUp() override { Open("Courier New", 13, kPlain); }
  std::vector<XYPOSITION> Measure(const std::string& text) {
    std::vector<XYPOSITION> positions(text.size(), -1);
    surface_->MeasureWidths(font_, text.data(), static_cast<int>(text.size()), positions.data());
    return positions;
  }
  double Width(const std::string& text) {
    QTextLayout layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QtFont(), &widget_);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.naturalTextWidth();
  }
};

const char kHebrew[] = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";  // "Hallo Welt"
const char kArabic[] = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85";

TEST_F(RightToLeftTest, ALineOfRightToLeftWordsHasItsWidth) {
  for (const std::string& text : {std::string(kHebrew), std::string(kArabic), std::string(kHebrew) + " 12 " + kHebrew}) {
    SCOPED_TRACE(text);
    const std::vector<XYPOSITION> positions = Measure(text);
    EXPECT_NEAR(positions.back(), Width(text), 1.0) << "to a pixel";
    EXPECT_GT(positions.front(), 0);
    // Each character ends right of where the first one ends: none is left
    // of the line's start.
    for (const XYPOSITION x : positions) EXPECT_GE(x, positions.front() - 0.01);
  }
}

TEST_F(RightToLeftTest, APieceOfALineHasTheWidthsItHasInTheLine) {
  // An edit in a long line measures again from a little before it: here
  // from a word that begins with an Arabic letter.
  const std::string before = "a a a ";
  const std::string piece = "\xd9\x85" "abc def lorem";
  const std::vector<XYPOSITION> whole = Measure(before + piece);
  const std::vector<XYPOSITION> alone = Measure(piece);
  const XYPOSITION offset = whole[before.size() - 1];
  for (std::size_t i = 0; i < piece.size(); ++i)
    EXPECT_NEAR(alone[i] + offset, whole[before.size() + i], 0.01) << "byte " << i;
}

}  // namespace
