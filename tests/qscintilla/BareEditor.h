// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bare QScintilla editor for the tests of the patched library, and the few
// things they ask it.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QImage>
#include <QTest>
#include <memory>
#include <string>

namespace kladdo::testing {

using S = QsciScintillaBase;

inline long Sci(QsciScintilla& editor, unsigned int message, unsigned long w = 0, long l = 0) {
  return editor.SendScintilla(message, w, l);
}

// A bare editor as a program sets it up: UTF-8, a fixed-pitch font, no
// margins, no scroll bars, no caret, so that only the text is drawn. At 15
// points (20 pixels) a character of Liberation Mono is 12 pixels wide, so a
// line scrolled by whole characters lies on the same pixels.
inline std::unique_ptr<QsciScintilla> MakeEditor(const char* face = "Courier New", int width = 600) {
  auto editor = std::make_unique<QsciScintilla>();
  editor->setUtf8(true);
  QFont font(QString::fromLatin1(face));
  font.setStyleStrategy(QFont::NoAntialias);
  font.setPointSize(15);
  editor->setFont(font);
  Sci(*editor, S::SCI_SETFONTQUALITY, S::SC_EFF_QUALITY_NON_ANTIALIASED);
  for (unsigned long margin = 0; margin < 5; ++margin) Sci(*editor, S::SCI_SETMARGINWIDTHN, margin, 0);
  Sci(*editor, S::SCI_SETMARGINLEFT, 0, 0);
  Sci(*editor, S::SCI_SETHSCROLLBAR, 0);
  Sci(*editor, S::SCI_SETVSCROLLBAR, 0);
  Sci(*editor, S::SCI_SETCARETSTYLE, S::CARETSTYLE_INVISIBLE);
  editor->resize(width, 80);
  editor->show();
  if (!QTest::qWaitForWindowExposed(editor.get())) ADD_FAILURE() << "editor not shown";
  return editor;
}

inline void SetText(QsciScintilla& editor, const std::string& text) {
  editor.SendScintilla(S::SCI_SETTEXT, static_cast<unsigned long>(0), text.c_str());
}

inline std::string Text(QsciScintilla& editor) {
  const long length = Sci(editor, S::SCI_GETLENGTH);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  editor.SendScintilla(S::SCI_GETTEXT, static_cast<unsigned long>(length + 1), text.data());
  text.resize(static_cast<std::size_t>(length));
  return text;
}

inline long X(QsciScintilla& editor, long pos) { return Sci(editor, S::SCI_POINTXFROMPOSITION, 0, pos); }

inline QImage Drawn(QsciScintilla& editor) {
  editor.viewport()->repaint();
  return editor.viewport()->grab().toImage();
}

}  // namespace kladdo::testing
