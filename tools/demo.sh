#!/bin/sh
# The demo: installs what is missing, builds, starts the platform server
# with its demo company on 127.0.0.1 and the client logged in as the demo
# manager. With a display the client's window opens; without one it runs
# under Xvfb and screenshots go to demo-shots/ (or $KV_DEMO_SHOTS).
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
export BUILD_DIR

# KV_DEMO_NO_BUILD=1 runs what is already built.
if [ -z "$KV_DEMO_NO_BUILD" ]; then
  tools/install-deps.sh
  tools/build.sh
fi

BIN="$BUILD_DIR/bin"
PORT="${KV_DEMO_PORT:-18080}"
DATA="$BUILD_DIR/demo-data"
SHOTS="${KV_DEMO_SHOTS:-$ROOT/demo-shots}"
SERVER_LOG="$BUILD_DIR/demo-server.log"
export FONTCONFIG_FILE="$ROOT/tests/support/fonts.conf"
export LC_ALL=C.UTF-8

"$BIN/kv_server" --port "$PORT" --data-dir "$DATA" >"$SERVER_LOG" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true' EXIT INT TERM

# Seeding a fresh data folder takes a few seconds.
tries=0
until grep -q "listening" "$SERVER_LOG" 2>/dev/null; do
  if ! kill -0 "$SERVER_PID" 2>/dev/null; then
    echo "demo: the platform server did not start:" >&2
    cat "$SERVER_LOG" >&2
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    echo "demo: the platform server is not answering after 60 s" >&2
    exit 1
  fi
  sleep 0.1
done
echo "demo: platform server on http://127.0.0.1:$PORT/ (data in $DATA)"

# The client reads kv_client.ini from its own folder. The password is not
# written to disk: the client takes it from its environment.
cat >"$BIN/kv_client.ini" <<INI
[servers]
app=http://127.0.0.1:$PORT/
soft=http://127.0.0.1:$PORT/
api=http://127.0.0.1:$PORT/
help=http://127.0.0.1:$PORT/
community=http://127.0.0.1:$PORT/

[network]
timeout_ms=30000

[login]
phone=${KV_DEMO_PHONE:-13800000000}
INI
export KV_CLIENT_PASSWORD=123456

if [ -n "$DISPLAY" ]; then
  echo "demo: starting the client (login ${KV_DEMO_PHONE:-13800000000})"
  "$BIN/kv_client"
else
  echo "demo: no display; running under Xvfb, screenshots go to $SHOTS"
  mkdir -p "$SHOTS"
  # A compositing manager keeps translucent window edges clear.
  if [ -z "$KV_DEMO_NO_BUILD" ] && ! command -v xcompmgr >/dev/null 2>&1; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends xcompmgr >/dev/null ||
      echo "demo: xcompmgr not installed; window edges may show black" >&2
  fi
  xvfb-run -a -s "-screen 0 1280x800x24" sh "$ROOT/tools/demo-shots.sh" "$BIN" "$SHOTS" "http://127.0.0.1:$PORT/"
  ls -1 "$SHOTS"
fi
