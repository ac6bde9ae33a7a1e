#!/usr/bin/python3
"""The operator's guide as one HTML page that a stock Windows opens.

    guide-html.py GUIDE.md OUT.html ZINT

The Markdown becomes HTML (Python-Markdown, with its tables); the marker
<!-- codigo-conf --> in it becomes the "conf" key as a Code 128 bar code drawn
by zint, inline SVG, so that the page prints whole from a browser and a
scanner can type the key on a kiosk that has no keyboard. <!-- codigo-voz -->
becomes the customers' voice card ("voz") and its volume cards ("voz+",
"voz-"), each with the place for its tactile mark.
"""
import html
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import markdown

MARKER = "<!-- codigo-conf -->"
VOICE_MARKER = "<!-- codigo-voz -->"
VOICE_CARDS = [("voz", "Tarjeta de voz: escanéela para oír los precios", "●"),
               ("voz+", "Más volumen", "● +"), ("voz-", "Menos volumen", "● −")]

STYLE = """
body { font-family: "Segoe UI", Arial, sans-serif; max-width: 52em; margin: 2em auto;
       padding: 0 1em; line-height: 1.45; color: #111; }
h1 { font-size: 1.6em; border-bottom: 2px solid #c60; padding-bottom: .2em; }
h2 { font-size: 1.25em; margin-top: 1.6em; color: #036; }
table { border-collapse: collapse; margin: .6em 0; }
th, td { border: 1px solid #999; padding: .3em .5em; vertical-align: top; text-align: left; }
th { background: #eee; }
code { background: #f3f3f3; padding: 0 .2em; }
.codigo-conf { display: inline-block; border: 1px dashed #666; padding: 1em 1.5em; margin: .5em 0;
               text-align: center; page-break-inside: avoid; }
.codigo-conf svg { width: 8cm; height: auto; }
.tacto { font-size: 1.6em; letter-spacing: .2em; }
@media print { body { margin: 0; max-width: none; } a { color: inherit; text-decoration: none; } }
"""


def bar_code_svg(zint: str, data: str, label: str = "conf") -> str:
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "codigo.svg"
        # -b 20: Code 128 (code set B for lower-case letters).
        # --whitesp: the quiet zone a scanner needs on either side.
        subprocess.run([zint, "-b", "20", "--height=40", "--scale=2", "--whitesp=10",
                        "--filetype=svg",
                        "-o", str(out), "-d", data], check=True)
        svg = out.read_text(encoding="utf-8")
    # Inline: no XML declaration or document type inside HTML; a view box, so
    # that the page's style scales it.
    svg = svg[svg.index("<svg"):]
    size = re.match(r'<svg width="(\d+)" height="(\d+)"', svg)
    if size:
        svg = svg.replace("<svg ", f'<svg viewBox="0 0 {size[1]} {size[2]}" role="img" '
                          f'aria-label="{html.escape(label)}" ', 1)
    return svg


def main() -> int:
    source, target, zint = sys.argv[1:4]
    text = Path(source).read_text(encoding="utf-8")
    body = markdown.markdown(text, extensions=["tables", "sane_lists"], output_format="html")
    if MARKER in body:
        code = ('<div class="codigo-conf">' + bar_code_svg(zint, "conf") +
                "<br>Código de barras de la tecla «conf»</div>")
        body = body.replace(MARKER, code)
    if VOICE_MARKER in body:
        # The dot is where the raised mark goes (a Braille label or a bump
        # sticker): a customer who cannot see finds the card by touch.
        cards = "".join(
            '<div class="codigo-conf">' + f'<span class="tacto">{mark}</span><br>' +
            bar_code_svg(zint, data, data) + f"<br>{html.escape(caption)} «{data}»</div> "
            for data, caption, mark in VOICE_CARDS)
        body = body.replace(VOICE_MARKER, cards)
    title_match = re.search(r"<h1>(.*?)</h1>", body)
    title = re.sub(r"<[^>]+>", "", title_match.group(1)) if title_match else "Guía del operador"
    page = ("<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(html.unescape(title))}</title>\n<style>{STYLE}</style>\n"
            f"</head>\n<body>\n{body}\n</body>\n</html>\n")
    Path(target).write_text(page, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
