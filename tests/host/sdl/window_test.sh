#!/bin/bash
# The window host under a private X server, driven by xdotool.
# usage: window_test.sh SCENARIO PROGRAM
#   click2, click3  a click draws at the clicked place at scale 2 / 3
#   keys            keys arrive as their console codes
#   resize          a resized window letterboxes and clicks still land
#   sigterm         SIGTERM ends the program through its quit path
#   editor-draw     (k2chr) a palette pick, then a click colours the view's cell
#   editor-zoom     (k2chr) the x key zooms in: a cell grows to 8 pixels
#   editor-close    (k2chr) closing the window asks "Quit without saving?"
#   editor-close-wm (k2chr) under openbox: the title bar's close button,
#                   clicked 20 times right after strokes, asks every time
#   editor-refused  (k2chr) a refused file, its output no terminal: the reason
#                   in a message box until answered; on a terminal no box
# Exit 0 passed, 1 failed, 77 skipped (never skipped with CI=true).
# PROGRAM is the machine demo: it echoes the n-th key code as pixel (n, 0)
# in that colour, a press at (x, y) as pixel (x, y) in colour 16 + buttons,
# draws a box in colour 3 from (sw/4, sh/4) to (sw/2, sh/2), and its
# palette entry i is (i & 63, (i >> 2) & 63, 63 - (i & 63)).
set -u
scenario=${1:?scenario}
prog=${2:?program}

work=$(mktemp -d)
xpid=
ppid=
cleanup() {
    # The program first, while its display still exists.
    if [ -n "$ppid" ]; then
        kill "$ppid" 2>/dev/null
        for _ in $(seq 30); do kill -0 "$ppid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$ppid" 2>/dev/null
    fi
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "window test $scenario: FAILED: $*" >&2; exit 1; }
unavailable() {
    if [ "${CI:-}" = true ]; then fail "$* (CI=true: the window test must run)"; fi
    echo "window test $scenario: skipped: $*" >&2
    exit 77
}
for tool in Xvfb xdotool xset import; do
    command -v "$tool" >/dev/null || unavailable "$tool is not installed (scripts/install-deps)"
done
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert) || unavailable "imagemagick is not installed"
[ -x "$prog" ] || fail "no program at $prog"

# A private server: it writes its display number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || unavailable "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
xset r off
xdotool mousemove 1279 1023

scale=2
win_w=0
win_h=0
start() {  # start [host options...]
    "$prog" "$@" >"$work/out" 2>"$work/err" &
    ppid=$!
    win=$(timeout 10 xdotool search --sync --pid "$ppid" 2>/dev/null | head -n 1)
    [ -n "$win" ] || fail "no window appeared: $(cat "$work/err")"
}

# Output position (centre) of picture pixel p of n shown over [d0, d0+len).
centre() { echo $(( $3 + (2 * $1 + 1) * $4 / (2 * $2) )); }
# The view of a 320x200 picture (shown at 4:3) in a window: integer steps.
view() {
    local s=$(( win_w / 320 < win_h / 240 ? win_w / 320 : win_h / 240 ))
    vw=$(( 320 * s )); vh=$(( 240 * s ))
    vx=$(( (win_w - vw) / 2 )); vy=$(( (win_h - vh) / 2 ))
}
wx() { centre "$1" 320 "$vx" "$vw"; }
wy() { centre "$1" 200 "$vy" "$vh"; }
colour() {  # the demo palette's entry $1 as the screen shows it
    local r=$(( $1 & 63 )) g=$(( ($1 >> 2) & 63 )) b=$(( 63 - ($1 & 63) ))
    printf '%02X%02X%02X' $(( 4 * r + r / 16 )) $(( 4 * g + g / 16 )) $(( 4 * b + b / 16 ))
}
shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
pixel() { "$convert" "$work/shot.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6; }
size() { "$convert" "$work/shot.png" -format '%w %h' info: 2>/dev/null; }
# wait_for X Y HEX: window pixel (X, Y) shows HEX within 5 s.
wait_for() {
    local got=
    for _ in $(seq 50); do
        shot && got=$(pixel "$1" "$2")
        [ "$got" = "$3" ] && return 0
        sleep 0.1
    done
    fail "window pixel ($1, $2) is ${got:-unreadable}, expected $3"
}
# picture_is X Y INDEX: picture pixel (X, Y) shows palette entry INDEX.
picture_is() { wait_for "$(wx "$1")" "$(wy "$2")" "$(colour "$3")"; }
click() {  # click X Y: a left click at the centre of picture pixel (X, Y)
    xdotool mousemove --window "$win" "$(wx "$1")" "$(wy "$2")" click --delay 0 1
    xdotool mousemove 1279 1023
}
first_frame() {
    read -r win_w win_h < <(shot && size)
    view
    picture_is 120 75 3       # inside the demo's box
}

# The picture pixel (X, Y) as the window shows it now.
picture_hex() { shot && pixel "$(wx "$1")" "$(wy "$2")"; }
# The editor on a blank 16 x 32 character at 320 x 200: the view starts at
# column 106 with cells of 4; the panel's face shows at (83, 60).
editor_start() {
    cd "$work" || fail "no work directory"
    start --scale 2 -boff
    read -r win_w win_h < <(shot && size)
    view
    for _ in $(seq 50); do
        face=$(picture_hex 83 60)
        [ -n "$face" ] && [ "$face" != 000000 ] && break
        sleep 0.1
    done
    [ "$face" != 000000 ] || fail "no editor screen"
}
editor_paint() {  # pick palette colour 37, click frame pixel (0, 0)
    colour37=$(picture_hex 21 145)
    click 21 145
    wait_for "$(wx 15)" "$(wy 130)" "$colour37"   # the left swatch
    picture_is_hex 107 1 000000
    click 107 1
    wait_for "$(wx 107)" "$(wy 1)" "$colour37"
}
picture_is_hex() { wait_for "$(wx "$1")" "$(wy "$2")" "$3"; }
# ended_with STATUS: the program ends within 5 s, with STATUS.
ended_with() {
    local status=0
    for _ in $(seq 50); do kill -0 "$ppid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$ppid" 2>/dev/null && fail "still running 5 s later"
    wait "$ppid" || status=$?
    ppid=
    [ "$status" = "$1" ] || fail "exit status $status: $(cat "$work/err")"
}
# The quit question asked by SIGTERM (what closing the window sends), and yes.
quit_yes() {
    kill -TERM "$ppid"
    picture_is_hex 95 105 "$face"
    xdotool key --delay 20 y
    ended_with 0
}

case $scenario in
editor-draw)
    editor_start
    editor_paint
    wait_for "$(wx 108)" "$(wy 3)" "$colour37"    # the whole 4 x 4 cell
    picture_is_hex 111 1 000000                   # the next cell stays
    ;;
editor-zoom)
    editor_start
    editor_paint
    picture_is_hex 112 2 000000
    xdotool key --delay 20 x
    wait_for "$(wx 112)" "$(wy 6)" "$colour37"    # cell (0, 0) is 8 x 8 now
    ;;
editor-close)
    editor_start
    picture_is_hex 95 105 000000
    kill -TERM "$ppid"                            # what closing the window sends
    picture_is_hex 95 105 "$face"                 # the question's box
    picture_is_hex 83 60 "$(picture_hex 83 60)"
    xdotool key --delay 20 n
    picture_is_hex 95 105 000000                  # back in the editor
    quit_yes
    grep -q "K2 CHR graphic editor finished." "$work/out" || fail "no closing line: $(cat "$work/out")"
    ;;
editor-close-wm)
    command -v openbox >/dev/null || unavailable "openbox is not installed (scripts/install-deps)"
    # Its start-up command runs once it manages windows.
    openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
    wmpid=$!
    trap 'kill "$wmpid" 2>/dev/null; cleanup' EXIT
    for _ in $(seq 100); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done
    [ -e "$work/wm-ready" ] || unavailable "openbox did not start: $(tail -n 3 "$work/openbox.log")"
    # The close button: found once by clicking along the right end of the
    # title bar of a throwaway window (the demo ends on a close).
    demo=$(dirname "$prog")/k2demo
    [ -x "$demo" ] || fail "no demo at $demo"
    close_x=
    "$demo" --scale 2 >/dev/null 2>&1 &
    dpid=$!
    dwin=$(timeout 10 xdotool search --sync --pid "$dpid" 2>/dev/null | head -n 1)
    [ -n "$dwin" ] || fail "the demo showed no window"
    root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    frame() {  # frame X Y W and the client's top: the window manager's frame of $1
        local f=
        for _ in $(seq 50); do
            f=$(xwininfo -tree -id "$1" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
            [ -n "$f" ] && [ "$f" != "$root" ] && break
            sleep 0.1
        done
        [ "$f" != "$root" ] || fail "the window manager did not frame the window"
        read -r fx fy fw < <(xwininfo -id "$f" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width/ {w=$2} END {print x, y, w}')
        cy=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
    }
    frame "$dwin"
    sleep 0.3
    close_y=$(( (fy + cy) / 2 ))
    for dx in $(seq 4 3 40); do
        xdotool mousemove $(( fx + fw - dx )) "$close_y" sleep 0.1 click 1 sleep 0.3
        if ! kill -0 "$dpid" 2>/dev/null; then close_x=$(( fw - dx )); break; fi
    done
    kill "$dpid" 2>/dev/null
    wait "$dpid" 2>/dev/null
    [ -n "$close_x" ] || fail "no close button found on the title bar"
    editor_start
    editor_paint
    for i in $(seq 20); do
        frame "$win"
        y=$(( 4 + (i % 8) * 4 ))
        xdotool mousemove --window "$win" "$(wx 108)" "$(wy "$y")" mousedown 1
        xdotool mousemove --window "$win" "$(wx 116)" "$(wy "$y")"
        xdotool mousemove --window "$win" "$(wx 124)" "$(wy $(( y + 1 )))"
        xdotool mouseup 1
        sleep 0.05
        xdotool mousemove $(( fx + close_x )) "$close_y"
        sleep 0.05
        xdotool click 1
        picture_is_hex 95 105 "$face"             # "Quit without saving?"
        kill -0 "$ppid" 2>/dev/null || fail "close $i: the editor ended without asking"
        xdotool key --delay 20 n
        picture_is_hex 95 105 000000
        picture_is_hex 109 "$y" "$colour37"        # the stroke is still there
    done
    quit_yes
    ;;
editor-refused)
    cd "$work" || fail "no work directory"
    # 600 pixels wide: refused at the start, status 4.
    printf '\001\130\002\040\000\000\000\020\000\020\000\020\000\003\000' >big.chr
    start big.chr
    box=
    for _ in $(seq 50); do
        for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
            [ "$((w))" = "$win" ] && continue
            xwininfo -id "$w" | grep -q IsViewable && xprop -id "$w" WM_NAME | grep -q '"k2chr"' && box=$w
        done
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no message box: $(cat "$work/out")"
    sleep 0.3
    kill -0 "$ppid" 2>/dev/null || fail "ended before the box was answered"
    xdotool windowfocus --sync "$box" key Return
    ended_with 4
    grep -q "Unable to load big.chr: frames 600 pixels wide" "$work/out" || fail "console: $(cat "$work/out")"
    # With a terminal the line is seen there: no box, the run ends at once.
    command -v script >/dev/null || unavailable "script is not installed"
    status=0
    timeout 10 script -qec "$prog big.chr" /dev/null >"$work/tty" || status=$?
    [ "$status" = 4 ] || fail "exit status $status on a terminal: $(cat "$work/tty")"
    grep -q "Unable to load big.chr" "$work/tty" || fail "terminal: $(cat "$work/tty")"
    ;;
click2 | click3)
    scale=${scenario#click}
    start --scale "$scale"
    first_frame
    [ "$win_w $win_h" = "$((320 * scale)) $((240 * scale))" ] ||
        fail "window is ${win_w}x$win_h at scale $scale"
    picture_is 200 150 0      # untouched before the click
    click 200 150
    picture_is 200 150 17
    click 37 171
    picture_is 37 171 17
    picture_is 36 171 0       # the neighbours stay as they were
    picture_is 37 170 0
    ;;
keys)
    start --scale 2
    first_frame
    xdotool key --delay 20 a F1 Up alt+x ctrl+c Return shift+F1 End
    want=(97 0 59 0 72 0 45 3 13 0 84 0 79)
    for i in "${!want[@]}"; do picture_is "$i" 0 "${want[$i]}"; done
    ;;
resize)
    start --scale 2
    first_frame
    # All of it on the screen, or the screenshot is cut at the edge.
    xdotool windowmove "$win" 0 0 windowsize "$win" 1280 720
    for _ in $(seq 50); do
        read -r win_w win_h < <(shot && size)
        [ "$win_w $win_h" = "1280 720" ] && break
        sleep 0.1
    done
    [ "$win_w $win_h" = "1280 720" ] || fail "window did not resize (${win_w}x$win_h)"
    view
    [ "$vx $vw" = "160 960" ] || fail "unexpected view $vx $vw"
    picture_is 120 75 3
    wait_for 20 360 000000    # the bars beside the picture
    wait_for 1260 360 000000
    click 250 20
    picture_is 250 20 17
    click 0 199
    picture_is 0 199 17
    ;;
sigterm)
    start --scale 2
    first_frame
    kill -TERM "$ppid"
    status=0
    for _ in $(seq 50); do kill -0 "$ppid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$ppid" 2>/dev/null && fail "still running 5 s after SIGTERM"
    wait "$ppid" || status=$?
    ppid=
    [ "$status" = 0 ] || fail "exit status $status: $(cat "$work/err")"
    grep -q "finished" "$work/out" || fail "the program did not end through its quit path"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "window test $scenario: passed"
