// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for bench/peers.sh: a file shown in a plain QsciScintilla
// with a fixed-pitch font and nothing else set, to tell what QScintilla
// itself costs from what an editor adds.
//   bare_qscintilla FILE
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_qscintilla FILE\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "bare_qscintilla: cannot read %s: %s\n", argv[1], qPrintable(file.errorString()));
    return 1;
  }
  QsciScintilla editor;
  editor.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor.setText(QString::fromUtf8(file.readAll()));
  // The size FeatherPad opens with, so the peers show about as much text.
  editor.resize(700, 500);
  editor.setWindowTitle(QString::fromLocal8Bit(argv[1]));
  editor.show();
  return app.exec();
}
