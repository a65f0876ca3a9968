// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Environment.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

#include "sheets/DataFolder.h"

namespace kladdo {

namespace {

// Takes the first character of the short time format that is no letter, space or quote: "HH:mm"
// gives a colon, "HH.mm" a full stop. A format without such a character falls back to the colon.
QString TimeSeparator(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::ShortFormat);
  for (const QChar c : format) {
    if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) return QString(c);
  }
  return QStringLiteral(":");
}

// Pads with a zero, so 7 becomes "07".
QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

std::string UserCacheHome() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // The XDG rules ask for absolute paths, so a relative value counts as unset.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache";
}

std::string StartCaption(const QDateTime& when, const QLocale& locale) {
  const QDate d = when.date();
  const QTime t = when.time();
  const QString sep = TimeSeparator(locale);
  // The interface is German under any locale; the time keeps the locale's separator.
  const QString weekday = QLocale(QLocale::German, QLocale::Germany).dayName(d.dayOfWeek(), QLocale::LongFormat);
  // Day 5 of month 3 appears as "05.03."; nine blanks separate the date from the time.
  const QString caption = weekday + QLatin1Char(' ') + TwoDigits(d.day()) +
                          QLatin1Char('.') + TwoDigits(d.month()) + QLatin1Char('.') +
                          QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QString(9, QLatin1Char(' ')) +
                          TwoDigits(t.hour()) + sep + TwoDigits(t.minute()) + sep + TwoDigits(t.second());
  return caption.toUtf8().toStdString();
}

std::vector<QRect> Environment::FreeScreenAreas() const {
  // A set function decides alone, even if it returns an empty list.
  if (screenAreas) return screenAreas();
  if (screenArea) return {screenArea()};
  return {};
}

// Needs the Qt application object to exist, since the program's path is asked for at once and the
// screens later.
Environment Environment::FromSystem(int argc, char** argv) {
  Environment env;
  env.executablePath = QCoreApplication::applicationFilePath().toStdString();
  for (int i = 1; i < argc; ++i) env.arguments.emplace_back(argv[i]);
  env.dataHome = UserDataHome();
  env.cacheHome = UserCacheHome();
  env.stateHome = UserStateHome();
  env.locale = QLocale::system();
  // The clock and the screens are functions, so each call sees the present state, such as a screen
  // plugged in after the start.
  env.now = [] { return QDateTime::currentDateTime(); };
  env.screenSize = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Qt has no primary screen when none is connected; a fixed size then stands in.
    return s ? s->size() : QSize(1024, 768);
  };
  env.screenArea = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  };
  env.screenAreas = [] {
    std::vector<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) areas.push_back(s->availableGeometry());
    return areas;
  };
  return env;
}

}  // namespace kladdo
