// The page's figures for tools/budgets.sh, in headless Chromium on a fresh
// profile: the bytes actually transferred (bodies as sent, compressed or
// not, with their headers), the time to the first frame, and the longest
// frame of work after it while the game starts, the consent question is
// answered, the main scene comes up and a level's run is played until its
// first 240 frames are in (the page's `run` figure: where the browser still
// runs baseline code and compiles the rest). Prints one JSON object.
// `--warmup` loads the page with ?warmup=1.
// Usage: node page_budget.mjs http://127.0.0.1:PORT/ [--warmup]
import { launch, tapButton } from "./page_kit.mjs";

const base = process.argv[2];
const warmup = process.argv.includes("--warmup");
const { browser, page } = await launch();
try {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  let transferred = 0;
  const files = {};
  const urls = {};
  cdp.on("Network.responseReceived", (e) => { urls[e.requestId] = e.response.url; });
  cdp.on("Network.loadingFinished", (e) => {
    transferred += e.encodedDataLength;
    const name = (urls[e.requestId] || "?").replace(base, "").split("?")[0];
    files[name] = (files[name] || 0) + e.encodedDataLength;
  });
  const settings = { geolocationUrl: base + "geo/json", remoteConfigSource: "file:remote_config.json" };
  await page.goto(base + "index.html?settings=" + encodeURIComponent(JSON.stringify(settings)) + (warmup ? "&warmup=1" : ""));
  await page.waitForFunction(() => window.cfStatus && window.cfStatus().frames > 0, null, { timeout: 60000 });
  const start = await page.evaluate(() => window.cfStatus());
  // The first start asks for consent; then the main scene and a level's run.
  await tapButton(page, "toggleAge", 30000, { stays: true });
  await tapButton(page, "Btn_Agree", 20000);
  await page.waitForFunction(() => window.cfStatus().scene === "Main", null, { timeout: 30000 });
  await page.waitForTimeout(1500);
  await tapButton(page, "Btn_Start", 20000).catch(() => {});
  await page.waitForFunction(() => window.cfStatus().run.frames >= 240, null, { timeout: 20000 }).catch(() => {});
  await page.waitForTimeout(1000);
  const s = await page.evaluate(() => window.cfStatus());
  console.log(JSON.stringify({ transferred, files, firstFrameMs: start.firstFrameMs, mainStartMs: start.mainStartMs,
    bootDoneMs: start.bootDoneMs, worstFrameMs: s.worstFrameMs, worstFrame: s.worstFrame, slowFrames: s.slowFrames,
    frames: s.frames, scene: s.scene, warmUpFrames: s.warmUpFrames, run: s.run }));
} finally {
  await browser.close();
}
