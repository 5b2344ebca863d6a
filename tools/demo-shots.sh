#!/bin/sh
# Runs inside an X server (see demo.sh): starts the client, screenshots the
# whole screen once the manager center is open and again with the company
# verification dialog, then ends the client.
# usage: demo-shots.sh <bin folder> <screenshot folder> [server base url]
set -e
BIN="$1"
SHOTS="$2"
BASE="${3:-http://127.0.0.1:18080/}"
WAIT="${KV_DEMO_WAIT:-6}"
# Frames and alerts have translucent edges and drop shadows; without a
# compositing manager X paints those edges black.
if command -v xcompmgr >/dev/null 2>&1; then
  xcompmgr >/dev/null 2>&1 &
  COMP_PID=$!
fi
"$BIN/kv_client" --heyan-after $((WAIT * 1000 + 1000)) >"$SHOTS/client.log" 2>&1 &
CLIENT_PID=$!
trap 'kill $CLIENT_PID ${COMP_PID:-} 2>/dev/null || true' EXIT INT TERM
sleep "$WAIT"
kill -0 "$CLIENT_PID" 2>/dev/null || { echo "demo: the client ended early:" >&2; cat "$SHOTS/client.log" >&2; exit 1; }
/usr/bin/import -window root "$SHOTS/01-manager-center.png"
sleep 3
/usr/bin/import -window root "$SHOTS/02-company-verification.png"
echo "demo: wrote $SHOTS/01-manager-center.png and $SHOTS/02-company-verification.png"
# Each area of the module has a shots program (bin/*_shots) that opens its
# pages and dialogs against the same server and writes its own pictures.
for shots in "$BIN"/*_shots; do
  [ -x "$shots" ] || continue
  name=$(basename "$shots")
  if "$shots" "$BASE" "$SHOTS" >"$SHOTS/$name.log" 2>&1; then
    echo "demo: $name done"
  else
    echo "demo: $name failed:" >&2
    cat "$SHOTS/$name.log" >&2
  fi
done
