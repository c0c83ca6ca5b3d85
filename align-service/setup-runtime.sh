#!/usr/bin/env bash
# Builds the alignment service's runtime from Debian's packages: runtime/python (Debian's own
# interpreter, whose speech bindings import from sphinxbase.sphinxbase) and runtime/venv (the
# package folder the client puts first on the child's PYTHONPATH). Idempotent.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rt="$here/runtime"

for tool in /usr/bin/python3 ffmpeg espeak-ng; do
  command -v "$tool" >/dev/null 2>&1 || { echo "setup-runtime: $tool is missing (apt-get install it)" >&2; exit 1; }
done
[ -f /usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict ] ||
  { echo "setup-runtime: the pocketsphinx-en-us model is missing" >&2; exit 1; }
/usr/bin/python3 -c 'from pocketsphinx.pocketsphinx import Decoder; from sphinxbase.sphinxbase import FsgModel' ||
  { echo "setup-runtime: python3-pocketsphinx does not import" >&2; exit 1; }

# The Debian bindings are built for /usr/bin/python3 and nothing else: link it, never copy.
mkdir -p "$rt/python/bin"
ln -sfn /usr/bin/python3 "$rt/python/bin/python3"

version="$(/usr/bin/python3 -c 'import sys; print(f"python{sys.version_info[0]}.{sys.version_info[1]}")')"
mkdir -p "$rt/venv/lib/$version/site-packages"
cat >"$rt/venv/pyvenv.cfg" <<CFG
home = /usr/bin
include-system-site-packages = true
version = ${version#python}
CFG
mkdir -p "$rt/venv/bin"
ln -sfn /usr/bin/python3 "$rt/venv/bin/python3"
