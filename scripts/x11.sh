# Shared by the scripts that drive pipora on a virtual display.
# shellcheck shell=bash

# The geometry of the window titled $1: sets X, Y, W, H (its own area) and FX, FY, FW, FH (with the window
# manager's frame).
window() {
    local id=""
    for _ in $(seq 50); do
        id=$(xdotool search --name "^$1" 2>/dev/null | tail -n 1) && [ -n "$id" ] && break
        sleep 0.2
    done
    [ -n "$id" ] || { echo "screenshots: no window '$1'" >&2; exit 1; }
    # xwininfo, not xdotool: under a reparenting window manager xdotool adds the frame to the position.
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "X=" $NF} /Absolute upper-left Y/ {print "Y=" $NF}
        /^ +Width:/ {print "W=" $NF} /^ +Height:/ {print "H=" $NF}')"
    local l=0 r=0 t=0 b=0
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',') || true
    FX=$((X - ${l:-0})) FY=$((Y - ${t:-0})) FW=$((W + ${l:-0} + ${r:-0})) FH=$((H + ${t:-0} + ${b:-0}))
}

