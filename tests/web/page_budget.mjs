// The page's figures for tools/budgets.sh, in headless Chromium on a fresh
// profile: the bytes actually transferred (bodies as sent, compressed or
// not, with their headers), the time to the first frame, and the longest
// frame of work after it while the game starts, the consent question is
// answered, the main scene comes up and a level's run is played for a few
// seconds. Prints one JSON object.
// Usage: node page_budget.mjs http://127.0.0.1:PORT/
import { launch, tapButton } from "./page_kit.mjs";

const base = process.argv[2];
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
  await page.goto(base + "index.html?settings=" + encodeURIComponent(JSON.stringify(settings)));
  await page.waitForFunction(() => window.cfStatus && window.cfStatus().frames > 0, null, { timeout: 60000 });
  const start = await page.evaluate(() => window.cfStatus());
  const first = start.firstFrameMs;
  // The first start asks for consent; then the main scene and a level's run.
  await tapButton(page, "toggleAge", 30000, { stays: true });
  await tapButton(page, "Btn_Agree", 20000);
  await page.waitForFunction(() => window.cfStatus().scene === "Main", null, { timeout: 30000 });
  await page.waitForTimeout(1500);
  await tapButton(page, "Btn_Start", 20000).catch(() => {});
  await page.waitForTimeout(5000);
  const s = await page.evaluate(() => window.cfStatus());
  console.log(JSON.stringify({ transferred, files, firstFrameMs: first, mainStartMs: start.mainStartMs, bootDoneMs: start.bootDoneMs, worstFrameMs: s.worstFrameMs,
    worstFrame: s.worstFrame, slowFrames: s.slowFrames, frames: s.frames, scene: s.scene }));
} finally {
  await browser.close();
}
