#!/usr/bin/env bash
# Where a browser draws each fixture's elements: opens every .svg here (or those named) as a
# document of its own in headless Chromium and prints, per path, shape and <use>, its id, what
# checkVisibility says of its visibility, and its box in CSS pixels (left top right bottom; for a
# line drawn down and to the right, its start and end; 0 0 0 0 when it is not drawn at all). The
# figures in svg_browser_test.cpp come from this script.
#   tests/cli/svg_fixtures/measure_in_browser.sh [file.svg ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
browser=$(command -v chromium || command -v chromium-browser)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Writes the measurements into a <desc> of the document, which --dump-dom then prints.
read -r -d '' script <<'JS' || true
<script><![CDATA[
const lines = [];
for (const el of document.querySelectorAll('path, line, polyline, polygon, rect, circle, ellipse, use')) {
  const r = el.getBoundingClientRect();
  const shows = el.checkVisibility({visibilityProperty: true});
  const box = [r.left, r.top, r.right, r.bottom].map((v) => +v.toFixed(6)).join(' ');
  lines.push(`${el.id || '(' + el.localName + ')'}\t${shows ? 'shows' : 'hidden'}\t${box}`);
}
const out = document.createElementNS('http://www.w3.org/2000/svg', 'desc');
out.setAttribute('id', 'measured');
out.textContent = '\n' + lines.join('\n') + '\n';
document.documentElement.appendChild(out);
]]></script>
JS

files=("$@")
((${#files[@]})) || files=("$here"/*.svg)
for file in "${files[@]}"; do
  name=$(basename "$file")
  # The script goes in just before the root element's end tag.
  python3 - "$file" "$scratch/$name" "$script" <<'PY'
import sys
text = open(sys.argv[1], encoding='utf-8').read()
end = text.rindex('</svg>')
open(sys.argv[2], 'w', encoding='utf-8').write(text[:end] + sys.argv[3] + '\n' + text[end:])
PY
  echo "== $name"
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --dump-dom "file://$scratch/$name" 2>/dev/null |
    python3 -c 'import sys, re; m = re.search(r"<desc id=\"measured\">(.*?)</desc>", sys.stdin.read(), re.S); print(m.group(1).strip() if m else "(no measurements)")'
done
