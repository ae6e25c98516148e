#!/bin/sh
# Xvfb as every private X server here is started (scripts/with-xvfb.sh, the
# tests' XvfbServer and the page's tests): a 1280x1024 screen at 24 bits, the
# depth that has GLX with multisampling; a free display picked by the server,
# its number written to descriptor 3; no TCP; -noreset keeps the server, and
# the pointer where it was, when its last client leaves. Arguments go on the
# server's command line (e.g. -extension GLX). The script becomes the server,
# so its process id is the server's.
# Usage: scripts/xvfb-server.sh [XVFB-ARGS...] 3>FILE
exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@"
