# SPDX-License-Identifier: GPL-3.0-or-later
# QScintilla, as QScintilla::QScintilla.
#
# By default a patched QScintilla is built from Debian's source package and
# linked statically (cmake/qscintilla): Debian's library lays a whole long line
# out through Qt's text shaping and walks it at every paint, which freezes the
# window for seconds on a line of many megabytes. With
# -DKLADDO_SYSTEM_QSCINTILLA=ON Kladdo links Debian's shared library instead.
option(KLADDO_SYSTEM_QSCINTILLA "Link Debian's shared QScintilla instead of building the patched one" OFF)

# Debian's shared library (QScintilla::System). It ships neither a CMake
# config nor a pkg-config file. The benchmarks compare against it.
find_path(QSCINTILLA_SYSTEM_INCLUDE_DIR Qsci/qsciscintilla.h
  PATH_SUFFIXES qt6 x86_64-linux-gnu/qt6 aarch64-linux-gnu/qt6)
find_library(QSCINTILLA_SYSTEM_LIBRARY NAMES qscintilla2_qt6)
if(QSCINTILLA_SYSTEM_INCLUDE_DIR AND QSCINTILLA_SYSTEM_LIBRARY)
  add_library(QScintilla::System UNKNOWN IMPORTED GLOBAL)
  set_target_properties(QScintilla::System PROPERTIES
    IMPORTED_LOCATION "${QSCINTILLA_SYSTEM_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QSCINTILLA_SYSTEM_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL
    INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::PrintSupport")
endif()

if(KLADDO_SYSTEM_QSCINTILLA)
  if(NOT TARGET QScintilla::System)
    message(FATAL_ERROR "Debian's QScintilla was not found: install libqscintilla2-qt6-dev (scripts/install-deps.sh)")
  endif()
  add_library(QScintilla::QScintilla ALIAS QScintilla::System)
else()
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/qscintilla ${CMAKE_BINARY_DIR}/qscintilla)
  add_library(QScintilla::QScintilla ALIAS kladdo_qscintilla)
endif()
