// The font for a fixed box, measured with the font the system really gives.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "platform/FittingFont.h"

namespace kladdo::test {
namespace {

bool Fits(const QFont& font, const QString& text, QSize box) {
  const QFontMetrics m(font);
  return m.horizontalAdvance(text) <= box.width() && m.height() <= box.height();
}

int Width(const QString& family, int pixels, const QString& text) {
  QFont f(family);
  f.setPixelSize(pixels);
  return QFontMetrics(f).horizontalAdvance(text);
}

const QString kText = QStringLiteral("Addition");

TEST(FittingFont, TakesTheFirstFamilyThatFits) {
  const int narrow = Width(QStringLiteral("Liberation Sans Narrow"), 33, kText);
  const int wide = Width(QStringLiteral("Liberation Sans"), 33, kText);
  ASSERT_LT(narrow, wide) << "both come with fonts-liberation";
  const QSize box(narrow + 1, 60);
  const QFont font =
      FittingFont({QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Sans Narrow")}, 33, kText, box);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans Narrow"));
  EXPECT_EQ(font.pixelSize(), 33);
  EXPECT_TRUE(Fits(font, kText, box));
}

TEST(FittingFont, AMissingFamilyIsJudgedByTheFontThatStandsInForIt) {
  // The stand-in for a family that is not installed is wider than the box.
  const int standIn = Width(QStringLiteral("Kein-solcher-Font-XYZ"), 33, kText);
  const QSize box(standIn - 1, 60);
  const QFont font =
      FittingFont({QStringLiteral("Kein-solcher-Font-XYZ"), QStringLiteral("Liberation Sans Narrow")}, 33, kText, box);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans Narrow"));
  EXPECT_TRUE(Fits(font, kText, box));
}

TEST(FittingFont, ShrinksTheFirstFamilyWhenNoneFits) {
  const QSize box(60, 40);
  const QFont font =
      FittingFont({QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Mono")}, 33, kText, box);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
  EXPECT_LT(font.pixelSize(), 33);
  EXPECT_TRUE(Fits(font, kText, box));
  // The largest size that fits: one pixel more does not.
  QFont larger = font;
  larger.setPixelSize(font.pixelSize() + 1);
  EXPECT_FALSE(Fits(larger, kText, box));
}

}  // namespace
}  // namespace kladdo::test
