# The operator's guide as one HTML page, with the "conf" bar code a kiosk
# without a keyboard is given by the scanner: what the installer and the
# Debian package both carry (the Markdown's printable code is a comment).
# Debian's Python, which has Debian's python3-markdown (scripts/setup).
find_program(LZ_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(LZ_ZINT zint REQUIRED)
set(LZ_GUIDE_HTML ${CMAKE_BINARY_DIR}/guia-del-operador.html)
add_custom_command(OUTPUT ${LZ_GUIDE_HTML}
  COMMAND ${LZ_PYTHON3} ${PROJECT_SOURCE_DIR}/packaging/guide-html.py
          ${PROJECT_SOURCE_DIR}/docs/guia-del-operador.md ${LZ_GUIDE_HTML} ${LZ_ZINT}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/guia-del-operador.md ${PROJECT_SOURCE_DIR}/packaging/guide-html.py
  COMMENT "The operator's guide as HTML")
add_custom_target(lz_guide_html ALL DEPENDS ${LZ_GUIDE_HTML})
