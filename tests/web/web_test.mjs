// The web page in headless Chromium: it loads without console errors, the
// canvas is its CSS size x devicePixelRatio and not blank, a tap reaches the
// game, and a value written to the store survives a reload.
// Usage: node web_test.mjs http://127.0.0.1:PORT/
import { execSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const base = process.argv[2];
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};

const executablePath = execSync("command -v chromium").toString().trim();
const args = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), "cf-web-")), {
  executablePath, headless: true, args, viewport: { width: 360, height: 640 }, deviceScaleFactor: 2,
});
try {
  const page = browser.pages()[0] ?? (await browser.newPage());
  const errors = [];
  // The game logs a first day's mission progress at error level by design;
  // that line is the game speaking, not the page failing. So is the consent
  // popup's region lookup, which the page is pointed at our file server
  // (it answers a POST with 404), so nothing leaves the machine.
  const byDesign = [/^\[error\] progress mission : \d+$/, /^\[error\] CDPR_CCPA: country lookup failed: HTTP 404$/];
  const lookupPath = "geo/json";
  page.on("console", (m) => {
    if (m.type() !== "error" || byDesign.some((re) => re.test(m.text()))) return;
    if (m.text().startsWith("Failed to load resource") && (m.location().url || "").endsWith(lookupPath)) return;
    errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  // Frames drawn, or a start-up failure the page reported (which fails at once, with its text).
  const waitFrames = async (n) => {
    await page.waitForFunction((k) => window.cfFatalText || (window.cfStatus && window.cfStatus().frames > k), n,
      { timeout: 60000 });
    const fatal = await page.evaluate(() => window.cfFatalText);
    if (fatal) throw new Error("the game did not start: " + fatal + (errors.length ? " | " + errors.join(" | ") : ""));
  };

  const settings = { geolocationUrl: base + lookupPath, remoteConfigSource: "file:remote_config.json" };
  await page.goto(base + "index.html?settings=" + encodeURIComponent(JSON.stringify(settings)));
  await waitFrames(3);
  const status = await page.evaluate(() => window.cfStatus());
  console.log("status", JSON.stringify(status));
  check(status.width === 720 && status.height === 1280, `canvas backing 720x1280 (is ${status.width}x${status.height})`);

  // Distinct colours of the canvas, read back through a 2D canvas.
  const colours = await page.evaluate(() => {
    const gl = document.getElementById("canvas");
    const c = document.createElement("canvas");
    c.width = 90;
    c.height = 160;
    const g = c.getContext("2d");
    g.drawImage(gl, 0, 0, c.width, c.height);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  });
  check(colours > 8, `canvas is not blank (${colours} colours)`);

  // A tap on a UI button: the probe screen's button counts its clicks.
  await page.evaluate(() => Module._cf_probe_screen());
  await page.waitForFunction(() => window.cfStatus().probe, null, { timeout: 10000 });
  const probe = (await page.evaluate(() => window.cfStatus())).probe;
  const box = await page.locator("#canvas").boundingBox();
  // A tap beside the button must not click it; one on it must, once.
  await page.mouse.click(box.x + probe.x, box.y + probe.y - 100);
  await page.mouse.click(box.x + probe.x, box.y + probe.y);
  await page.waitForFunction(() => window.cfStatus().probe.clicks > 0, null, { timeout: 10000 }).catch(() => {});
  await waitFrames((await page.evaluate(() => window.cfStatus().frames)) + 2);
  const after = await page.evaluate(() => window.cfStatus());
  check(after.probe.clicks === 1, `a tap on a UI button clicks it once (clicks ${after.probe.clicks})`);
  check(after.presses === status.presses + 2, `both taps reach the game (presses ${after.presses})`);

  check(errors.length === 0, `no console errors while loading and tapping${errors.length ? ": " + errors.join(" | ") : ""}`);

  // The page records its play for a bug report: the log starts with its header and holds the taps.
  const replay = await page.evaluate(() => Module.ccall("cf_replay_text", "string", [], []));
  const replayLines = replay.trim().split("\n");
  const header = JSON.parse(replayLines[0]);
  check(header.replay === 1 && header.platform !== undefined && typeof header.store === "object",
        `the page's replay log starts with its header (${replayLines[0].slice(0, 80)})`);
  check(replay.includes('["down"]') && JSON.parse(replayLines[replayLines.length - 1]).end === true,
        `the replay log holds the taps and closes (${replayLines.length} lines)`);

  // HTTP through emscripten_fetch: our server answers a POST with 404 (it
  // serves files only), which must come back as that status; plain HTTP to
  // another host is refused before any request goes out.
  const httpResult = async (url) => {
    await page.evaluate((u) => Module.ccall("cf_http_probe", null, ["string"], [u]), url);
    await page.waitForFunction(() => window.cfStatus().http && !window.cfStatus().http.pending, null, { timeout: 15000 });
    return (await page.evaluate(() => window.cfStatus())).http;
  };
  const h404 = await httpResult(base + "no-such-endpoint");
  check(h404.status === 404 && h404.error === "HTTP 404" && !h404.ok, `HTTP status comes back (${JSON.stringify(h404)})`);
  const refused = await httpResult("http://example.com/geo");
  check(!refused.ok && refused.error.includes("HTTPS"), `plain HTTP to another host is refused (${refused.error})`);

  errors.length = 0;  // the failed requests above log on purpose
  const value = "kept-" + Date.now();
  check(await page.evaluate((v) => window.cfStore.set("webTest", v), value), "store accepts a value");
  await page.reload();
  await waitFrames(1);
  const kept = await page.evaluate(() => window.cfStore.get("webTest"));
  check(kept === value, `the value survives a reload (${kept})`);
  const ms = await page.evaluate(() => window.cfStatus().firstFrameMs);
  console.log(`time to first frame after reload: ${ms.toFixed(0)} ms`);

  check(errors.length === 0, `no console errors across the reload${errors.length ? ": " + errors.join(" | ") : ""}`);

  // A damaged game save (a half-written record) is logged and replaced, and
  // the game goes on: the web build catches no exceptions, so a JSON parser
  // that threw on it would stop the page here.
  check(await page.evaluate(() => window.cfStore.set("GameSave", '{"isNew": false, "gold": ')), "a damaged save is stored");
  errors.length = 0;
  await page.reload();
  await waitFrames(3);
  const thrown = errors.filter((e) => !e.startsWith("[error]"));
  const started = await page.evaluate(() => window.cfStatus().frames);
  check(thrown.length === 0 && started > 3,
        `a damaged save does not stop the page (frames ${started}${thrown.length ? ", " + thrown.join(" | ") : ""})`);
} finally {
  await browser.close();
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
