# SPDX-License-Identifier: GPL-3.0-or-later
# Fills the project's addresses and the version into the manual page.
#   cmake -DIN=… -DOUT=… -DHOMEPAGE=… -DMAINTAINER="Name <mail>" -DVERSION=… -P ManualPage.cmake
file(READ "${IN}" page)

function(html_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(addresses "")
if(MAINTAINER MATCHES "<([^>]+@[^>]+)>")
  html_escape(mail "${CMAKE_MATCH_1}")
  string(APPEND addresses "<li>E-Mail: <a href=\"mailto:${mail}\">${mail}</a></li>\n")
endif()
if(HOMEPAGE)
  html_escape(home "${HOMEPAGE}")
  string(APPEND addresses "<li>Homepage: <a href=\"${home}\">${home}</a></li>\n")
endif()
if(addresses)
  set(addresses "<ul class=\"adressen\">\n${addresses}</ul>")
else()
  set(addresses "<p>Die Adresse nennt Ihnen, wer Ihnen Kladdo gegeben hat; bei einem Debian-Paket zeigt sie <code>apt show kladdo</code> im Feld „Maintainer“.</p>")
endif()

string(REPLACE "<!--ADRESSEN-->" "${addresses}" page "${page}")
string(REPLACE "<!--VERSION-->" "${VERSION}" page "${page}")
file(WRITE "${OUT}.tmp" "${page}")
file(RENAME "${OUT}.tmp" "${OUT}")
