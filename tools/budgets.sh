#!/usr/bin/env bash
# Every speed and size budget of the game in one table: builds what it
# needs (release, and the web bundle when emscripten is there), runs each
# benchmark several times pinned to one core, and prints
#   budget | limit | measured min / median / max | within or over
# It reports; it never fails (exit 0 whatever the figures say), so no test
# depends on this machine's speed.
#
# The WebAssembly frames run under Node twice: pinned to the one core the
# native frames have, where V8's background compiler takes its optimising
# work out of the frames' own time, and on two cores, as on a phone whose
# other cores take it; once more on two cores with Chromium's tiering
# budget (a function runs about seven times longer on baseline code before
# it is optimised there than in Node), the nearest this benchmark comes to
# the browser. The page is timed only once the server has compressed its
# files (a real host sends them compressed ahead).
#
#   tools/budgets.sh [--runs N] [--core C] [--no-web] [--no-instructions]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
runs=3
core=$(( $(nproc) - 1 ))
web=1
instr=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    --no-web) web=0; shift ;;
    --no-instructions) instr=0; shift ;;
    *) echo "usage: tools/budgets.sh [--runs N] [--core C] [--no-web] [--no-instructions]" >&2; exit 2 ;;
  esac
done
# shellcheck source=tools/packages.sh
. "$root/tools/packages.sh"
cf_ensure_packages python3 valgrind "${CF_BUILD_PACKAGES[@]}" libbenchmark-dev >/dev/null || true

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
log="$out/build.log"
pin=(taskset -c "$core")
# Two cores for Node's runs beside the one-core runs: the frames' core and its neighbour.
pin2=(taskset -c "$core,$(( core > 0 ? core - 1 : core + 1 ))")
command -v taskset >/dev/null 2>&1 || { pin=(); pin2=(); }
# Chromium 156's V8 (node 20's is 1.8 M); see `chromium --js-flags=--help`.
chromium_tiering=(--wasm-tiering-budget=13000000)

echo "building the release preset ..." >&2
{ cmake --preset release && cmake --build --preset release -j4 --target frame_cost_bench level_bench startup_bench challenge_bench collection_bench \
    cf_frame_speed crowdforge cf_web_server; } >"$log" 2>&1 || { echo "release build failed:" >&2; tail -20 "$log" >&2; }
rel="$root/build/release"
if [ "$web" = 1 ] && command -v emcc >/dev/null 2>&1; then
  echo "building the web preset ..." >&2
  { NODE_PATH=/usr/share/nodejs cmake --preset web && NODE_PATH=/usr/share/nodejs cmake --build --preset web -j4; } \
    >>"$log" 2>&1 || { echo "web build failed" >&2; web=0; }
else
  web=0
fi

for i in $(seq 1 "$runs"); do
  echo "run $i of $runs ..." >&2
  "${pin[@]}" "$rel/frame_cost_bench" --benchmark_format=json >"$out/frame.$i.json" 2>/dev/null
  "${pin[@]}" "$rel/level_bench" --benchmark_format=json >"$out/level.$i.json" 2>/dev/null
  "${pin[@]}" "$rel/startup_bench" --benchmark_format=json >"$out/startup.$i.json" 2>/dev/null
  "${pin[@]}" "$rel/challenge_bench" --benchmark_filter=BM_ChallengeFrame80 --benchmark_format=json \
    >"$out/challenge.$i.json" 2>/dev/null
  "${pin[@]}" "$rel/collection_bench" --benchmark_filter=BM_CollectionFinishedStatueOnDisplay --benchmark_format=json \
    >"$out/statue.$i.json" 2>/dev/null
  "${pin[@]}" "$rel/cf_frame_speed" >"$out/native_speed.$i.txt" 2>/dev/null
  "${pin[@]}" "$rel/crowdforge" --bot --seed 1 --frame-stats >"$out/bot.$i.txt" 2>/dev/null
  "${pin[@]}" "$rel/cf_frame_speed" --warm-up >"$out/native_warm.$i.txt" 2>/dev/null
  "${pin[@]}" "$rel/cf_frame_speed" --warm-up --idle 2000 >"$out/native_warm_idle.$i.txt" 2>/dev/null
  if [ "$web" = 1 ]; then
    fs="$root/build/web/frame_speed.js"
    "${pin[@]}" node --no-experimental-fetch "$fs" >"$out/wasm_speed.$i.txt" 2>/dev/null
    "${pin[@]}" node --no-experimental-fetch "$fs" --warm-up >"$out/wasm_warm.$i.txt" 2>/dev/null
    "${pin2[@]}" node --no-experimental-fetch "$fs" >"$out/wasm2_speed.$i.txt" 2>/dev/null
    "${pin2[@]}" node "${chromium_tiering[@]}" --no-experimental-fetch "$fs" >"$out/wasm2c_speed.$i.txt" 2>/dev/null
    "${pin2[@]}" node "${chromium_tiering[@]}" --no-experimental-fetch "$fs" --warm-up --idle 2000 \
      >"$out/wasm2c_warm_idle.$i.txt" 2>/dev/null
  fi
done
if [ "$instr" = 1 ]; then
  echo "counting instructions (callgrind) ..." >&2
  "$root/tools/frame_instructions.sh" "$rel/frame_cost_bench" BM_CrowdRun300 BM_GateBurst500 BM_Gate12On300 BM_Battle15v40 BM_Battle220v220 \
    BM_Crowd/1000 BM_Crowd/2000 BM_Crowd/3000 >"$out/instructions.txt" 2>/dev/null
  "$root/tools/frame_instructions.sh" "$rel/challenge_bench" BM_ChallengeFrame80 >>"$out/instructions.txt" 2>/dev/null
fi
if [ "$web" = 1 ]; then
  echo "loading the page in headless Chromium ..." >&2
  (cd tests/web && { [ -d node_modules/playwright-core ] || timeout 300 npm ci --no-audit --no-fund >/dev/null 2>&1; })
  slog="$out/server.log"
  "$rel/cf_web_server" "$root/build/web" --port 0 >"$slog" 2>&1 &
  spid=$!
  url=""
  for _ in $(seq 1 600); do
    url="$(grep -o 'http://[^ ]*' "$slog" || true)"
    [ -n "$url" ] && break
    sleep 0.1
  done
  # Before this line a first load waits on brotli for game.wasm (seconds): not the page's time.
  for _ in $(seq 1 1200); do
    grep -q ready "$slog" && break
    sleep 0.1
  done
  if [ -n "$url" ]; then
    for i in $(seq 1 "$runs"); do
      timeout 300 node tests/web/page_budget.mjs "$url" >"$out/page.$i.json" 2>"$out/page.$i.log"
    done
  fi
  kill "$spid" 2>/dev/null
  wait "$spid" 2>/dev/null
fi

python3 - "$out" "$runs" <<'EOF'
import glob, json, os, re, statistics, sys

out, runs = sys.argv[1], int(sys.argv[2])
rows = []

def bench(kind, name, counter):
    vals = []
    for f in sorted(glob.glob(os.path.join(out, kind + ".*.json"))):
        try:
            doc = json.load(open(f))
        except Exception:
            continue
        for b in doc.get("benchmarks", []):
            bare = re.sub(r"/(iterations:\d+|manual_time)", "", b.get("name", ""))
            if bare == name and counter in b and not b.get("error_occurred"):
                vals.append(float(b[counter]))
    return vals

def text(kind, pattern, group=1):
    vals = []
    for f in sorted(glob.glob(os.path.join(out, kind + ".*.txt"))):
        m = re.search(pattern, open(f).read(), re.M)
        if m:
            vals.append(float(m.group(group)))
    return vals

def row(what, limit, vals, unit, higher_is_better=False, scale=1.0, fmt="{:.3g}"):
    vals = [v * scale for v in vals]
    if not vals:
        rows.append((what, limit, "not measured", "—"))
        return
    lo, med, hi = min(vals), statistics.median(vals), max(vals)
    meas = " / ".join(fmt.format(v) for v in (lo, med, hi)) + " " + unit
    num = float(re.sub(r"[^0-9.]", "", limit.split()[1]))
    worst = lo if higher_is_better else hi
    ok = worst >= num if higher_is_better else worst <= num
    rows.append((what, limit, meas, "within" if ok else "over"))

row("worst frame, 300-soldier run (gates, traps, barrels)", "<= 0.5 ms", bench("frame", "BM_CrowdRun300", "worst_us"), "ms", scale=1e-3)
row("worst frame, 15 vs 40 battle (live)", "<= 0.5 ms", bench("frame", "BM_Battle15v40", "worst_us"), "ms", scale=1e-3)
row("worst frame, +100 gate on a crowd of 500", "<= 0.5 ms", bench("frame", "BM_GateBurst500", "worst_us"), "ms", scale=1e-3)
row("worst frame, +12 gate on a crowd of 300", "<= 0.5 ms", bench("frame", "BM_Gate12On300", "worst_us"), "ms", scale=1e-3)
instr = {}
p = os.path.join(out, "instructions.txt")
if os.path.exists(p):
    for line in open(p):
        m = re.match(r"(\S+)\s+mean\s+([\d.]+) M\s+worst\s+([\d.]+) M", line)
        if m:
            instr[m.group(1)] = (float(m.group(2)), float(m.group(3)))
for bm, what in (("BM_CrowdRun300", "300-soldier run"), ("BM_Battle15v40", "15 vs 40 battle"), ("BM_GateBurst500", "+100 gate on 500"), ("BM_Gate12On300", "+12 gate on 300")):
    if bm in instr:
        rows.append(("instructions, worst frame, " + what, "<= 1.0 M", "%.3f M (mean %.3f M)" % (instr[bm][1], instr[bm][0]),
                     "within" if instr[bm][1] <= 1.0 else "over"))
    else:
        rows.append(("instructions, worst frame, " + what, "<= 1.0 M", "not measured", "—"))
row("1,000-soldier crowd frame (worst)", "<= 1 ms", bench("frame", "BM_Crowd/1000", "worst_us"), "ms", scale=1e-3)
row("1,000-soldier crowd frame (worst of each frame's least of 3 plays)", "<= 1 ms", bench("frame", "BM_CrowdLeast/1000", "worst_least_us"), "ms", scale=1e-3)
for n in (1000, 2000, 3000):
    row("crowd of %d, mean frame per 1,000 soldiers" % n, "<= 1 ms", [v * 1000.0 / n for v in bench("frame", "BM_Crowd/%d" % n, "mean_us")], "ms", scale=1e-3)
# Wall-clock crowd frames above swing with the cache and the machine's load; the instruction count per
# soldier is exact, so it is what shows whether a big crowd costs more than its size.
base = instr.get("BM_Crowd/1000")
for n in (1000, 2000, 3000):
    bm = "BM_Crowd/%d" % n
    if bm in instr and base:
        per = instr[bm][0] * 1000.0 / n
        rows.append(("instructions per 1,000 soldiers, crowd of %d (mean frame)" % n, "<= 1.1 x crowd of 1000",
                     "%.3f M (%.2f x)" % (per, per / base[0]), "within" if per <= 1.1 * base[0] else "over"))
    else:
        rows.append(("instructions per 1,000 soldiers, crowd of %d (mean frame)" % n, "<= 1.1 x crowd of 1000", "not measured", "—"))
row("440-unit battle frame (worst, live)", "<= 1 ms", bench("frame", "BM_Battle220v220", "worst_us"), "ms", scale=1e-3)
if "BM_Battle220v220" in instr:  # no budget of its own: the instructions behind the row above
    m, wst = instr["BM_Battle220v220"]
    rows.append(("instructions, 440-unit battle (worst frame)", "—", "%.3f M (mean %.3f M)" % (wst, m), "—"))
row("level load frame (worst)", "<= 2 ms", bench("frame", "BM_LevelLoad", "worst_us"), "ms", scale=1e-3)
row("challenge frame (5 lanes, 80 enemies, 60 projectiles)", "<= 0.5 ms", bench("challenge", "BM_ChallengeFrame80", "worst_us"), "ms", scale=1e-3)
if "BM_ChallengeFrame80" in instr:
    m, wst = instr["BM_ChallengeFrame80"]
    rows.append(("instructions, worst frame, challenge", "<= 1.0 M", "%.3f M (mean %.3f M)" % (wst, m), "within" if wst <= 1.0 else "over"))
else:
    rows.append(("instructions, worst frame, challenge", "<= 1.0 M", "not measured", "—"))
# The statue row: every statue of the row on display in turn, its worst frame; draw calls need an offscreen GL context.
statue = []
for a in (0, 4, 5):
    statue += bench("statue", "BM_CollectionFinishedStatueOnDisplay/%d" % a, "worst_us")
row("statue on display (worst frame)", "<= 0.3 ms", statue, "ms", scale=1e-3)
calls = []
for a in (0, 4, 5):
    calls += bench("statue", "BM_CollectionFinishedStatueOnDisplay/%d" % a, "draw_calls")
row("statue on display, draw calls", "<= 60 calls", calls, "calls", fmt="{:.0f}")
row("native start to first frame (cold process)", "<= 400 ms", bench("startup", "BM_BootToFirstFrame", "wall_ms"), "ms")
row("start-up to the main scene, consent answered (cold)", "<= 400 ms", bench("startup", "BM_BootToMainScene", "wall_ms"), "ms")
# At start-up a windowed run makes the atlas and the clips its first second plays; the mixer makes the
# rest of the bank a slice a frame (worst slice in thread CPU time); all of it at once is the last row.
row("sprite atlas + sound bank ready at start-up (atlas, first clips)", "<= 10 ms", bench("startup", "BM_StartUpAssets", "wall_ms"), "ms")
row("sound bank made in slices, worst slice (thread CPU)", "<= 0.5 ms", bench("startup", "BM_SoundBankInSlices", "worst_slice_us"), "ms", scale=1e-3)
row("sprite atlas + every clip made at once (cold)", "<= 10 ms", bench("startup", "BM_AtlasAndSoundBank", "wall_ms"), "ms")
row("headless full level 1 (cold process)", ">= 1000 x", bench("level", "BM_WholeLevel/1", "realtime_x"), "x", higher_is_better=True, fmt="{:.0f}")
row("headless full level 45 (cold process, won)", ">= 1000 x", bench("level", "BM_WholeLevel/45", "realtime_x"), "x", higher_is_better=True, fmt="{:.0f}")
row("native peak RSS for a whole level", "<= 64 MB", bench("level", "BM_WholeLevel/1", "peak_rss_mb") + bench("level", "BM_WholeLevel/45", "peak_rss_mb"), "MB")
row("bot, sixty levels: worst frame outside loads", "<= 0.5 ms", text("bot", r"^frame-stats all: .* worst ([\d.]+) ms"), "ms")

def ratios(which, native="native_speed", wasm="wasm_speed"):
    out_vals = []
    for i in range(1, runs + 1):
        for scene in ("crowd300", "battle"):
            pat = r"frame_speed %s .*first 240: mean ([\d.]+) us worst ([\d.]+) us \| steady \(\d+\): mean ([\d.]+) us" % scene
            try:
                n = re.search(pat, open(os.path.join(out, "%s.%d.txt" % (native, i))).read())
                w = re.search(pat, open(os.path.join(out, "%s.%d.txt" % (wasm, i))).read())
            except OSError:
                continue
            if n and w:
                k = 3 if which == "steady" else 1
                out_vals.append(float(w.group(k)) / float(n.group(k)))
    return out_vals
row("wasm / native, real frames, steady state (Node, one core)", "<= 1.5 x", ratios("steady"), "x", fmt="{:.2f}")
row("wasm / native, real frames, steady state (Node, two cores)", "<= 1.5 x", ratios("steady", wasm="wasm2_speed"), "x", fmt="{:.2f}")
row("wasm / native, first 240 frames (Node, one core: its compiler in the frames)", "<= 1.5 x", ratios("first"), "x", fmt="{:.2f}")
row("wasm / native, first 240 frames (Node, two cores)", "<= 1.5 x", ratios("first", wasm="wasm2_speed"), "x", fmt="{:.2f}")
row("wasm / native, first 240 frames (two cores, Chromium's tiering budget)", "<= 1.5 x", ratios("first", wasm="wasm2c_speed"), "x", fmt="{:.2f}")
row("wasm / native, first 240 frames after the code warm-up (Node, one core; off in the page)", "<= 1.5 x", ratios("first", "native_warm", "wasm_warm"), "x", fmt="{:.2f}")
row("wasm / native, first 240 after warm-up + 2 s idle (two cores, Chromium's budget)", "<= 1.5 x", ratios("first", "native_warm_idle", "wasm2c_warm_idle"), "x", fmt="{:.2f}")

pages = []
for f in sorted(glob.glob(os.path.join(out, "page.*.json"))):
    try:
        pages.append(json.load(open(f)))
    except Exception:
        pass
row("web page, bytes transferred (every mode)", "<= 0.8 MB", [p["transferred"] / 1e6 for p in pages if "transferred" in p], "MB")
row("web to first frame (headless Chromium)", "<= 0.6 s", [p["firstFrameMs"] / 1e3 for p in pages if "firstFrameMs" in p], "s")
row("web, worst frame after the first", "<= 16 ms", [p["worstFrameMs"] for p in pages if "worstFrameMs" in p], "ms")
# The first frames of the first run in the page (up to 240; software GL draws few a second here, each frame
# stepping the simulation as often as the time gone asks).
row("web, first run frames: worst (headless Chromium)", "<= 16 ms", [p["run"]["worstMs"] for p in pages if p.get("run", {}).get("frames")], "ms")
row("web, first run frames: mean (headless Chromium)", "<= 16 ms", [p["run"]["meanMs"] for p in pages if p.get("run", {}).get("frames")], "ms")

w = [max(len(r[i]) for r in rows + [("budget", "limit", "measured (min / median / max)", "")]) for i in range(4)]
head = ("budget", "limit", "measured (min / median / max)", "")
print("| " + " | ".join(h.ljust(w[i]) for i, h in enumerate(head)) + " |")
print("|" + "|".join("-" * (w[i] + 2) for i in range(4)) + "|")
for r in rows:
    print("| " + " | ".join(c.ljust(w[i]) for i, c in enumerate(r)) + " |")
EOF
exit 0
