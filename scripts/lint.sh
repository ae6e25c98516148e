#!/usr/bin/env bash
# Checks the shell scripts with shellcheck (.shellcheckrc) and the
# JavaScript with ESLint (.eslintrc.json): the scripts and the test scripts,
# the page's side of the framework, the page's own script (inside its HTML),
# the page's tests and benchmarks. Prints each report and fails if there is
# one. Usage: scripts/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

shell_files=(.ci/run)
while IFS= read -r f; do shell_files+=("$f"); done < <(find scripts tests dist -name '*.sh' | sort)
js_files=()
while IFS= read -r f; do js_files+=("$f"); done < <(
  find framework/web tests/web bench/web scripts -maxdepth 1 -name '*.js' | sort)
html_files=(dist/web/index.html bench/web/bare-page/index.html)

status=0
shellcheck "${shell_files[@]}" || status=1

# Debian's eslint runs on the node on PATH; its modules are Debian's.
eslint=(env NODE_PATH=/usr/share/nodejs eslint --format unix --max-warnings 0
  --report-unused-disable-directives)
"${eslint[@]}" "${js_files[@]}" || status=1
# An HTML file's inline scripts, every other line left blank so that a
# report's line is the file's.
for f in "${html_files[@]}"; do
  awk '/<\/script>/ { inside = 0 } { print inside ? $0 : "" } /<script>/ { inside = 1 }' "$f" |
    "${eslint[@]}" --stdin --stdin-filename "$f" || status=1
done
exit "$status"
