// The page as a phone app, in headless Chromium on a fresh profile: it
// passes the browser's installability checks; its service worker keeps
// the build's files; a new build's files replace the cached ones in one
// step; the game starts and plays to the main scene offline; the save
// survives the reloads; emulated safe-area insets move the HUD's top
// buttons down; a rotation relays the game out, centred, without a
// reload; a long press opens no menu and selects nothing.
// Usage: node app_test.mjs http://127.0.0.1:PORT/ PAGE_DIR REPO_ROOT
// (PAGE_DIR is the folder the server serves: the test writes a new build into it.)
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launch, locate, tapButton } from "./page_kit.mjs";

const [base, pageDir, root] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
};
const status = (page) => page.evaluate(() => window.cfStatus());
const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("crowdforge-")));
const version = () => readFileSync(join(pageDir, "build-version.txt"), "utf8").trim();
// Polls an async page-side check (waitForFunction would take its promise for a yes).
const eventually = async (page, fn, arg, timeout = 30000) => {
  const until = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return true;
    if (Date.now() > until) return false;
    await page.waitForTimeout(200);
  }
};

const { browser, page } = await launch();
try {
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  const settings = { geolocationUrl: base + "geo/json", remoteConfigSource: "file:remote_config.json" };
  const url = base + "index.html?settings=" + encodeURIComponent(JSON.stringify(settings));
  const frames = async (n, timeout = 60000) =>
    page.waitForFunction((k) => window.cfFatalText || (window.cfStatus && window.cfStatus().frames > k), n, { timeout });
  // To the main scene as a player gets there: a later launch may open with
  // an app-open advertisement (the local ad network's), which is closed.
  const untilMain = async (timeout = 40000) => {
    const until = Date.now() + timeout;
    for (;;) {
      const s = await page.evaluate(() => window.cfStatus && window.cfStatus());
      if (s && s.scene === "Main" && !(await locate(page, "AdCloseButton"))) return;
      if (Date.now() > until) throw new Error(`the main scene did not come up (scene ${s && s.scene})`);
      const close = await locate(page, "AdCloseButton");
      if (close && close.interactable) await tapButton(page, "AdCloseButton", 5000).catch(() => {});
      await page.waitForTimeout(250);
    }
  };

  await page.goto(url);
  await frames(1);
  const cdp = await page.context().newCDPSession(page);

  // Installable: the manifest parses with its PNG icons and Chromium lists no installability error.
  const manifest = await cdp.send("Page.getAppManifest");
  check(!manifest.errors || manifest.errors.length === 0, `the manifest parses (${JSON.stringify(manifest.errors)})`);
  const installErrors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors;
  check(installErrors.length === 0, `installable (${JSON.stringify(installErrors)})`);

  // The service worker controls the page and has this build's files in this build's cache.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await eventually(page, async () => {
    const k = (await caches.keys()).filter((n) => n.startsWith("crowdforge-"));
    return k.length === 1 && (await (await caches.open(k[0])).keys()).length > 5;
  });
  const v1 = version();
  check(JSON.stringify(await cacheNames(page)) === JSON.stringify(["crowdforge-" + v1]), `one cache, of this build (${v1})`);
  const cached = await page.evaluate(async (name) => {
    const c = await caches.open(name);
    return (await c.keys()).map((r) => new URL(r.url).pathname.split("/").pop()).sort();
  }, "crowdforge-" + v1);
  for (const f of ["index.html", "game.js", "game.wasm", "game.data", "manifest.webmanifest", "icon-192.png"])
    check(cached.includes(f), `the cache keeps ${f}`);
  // The page reloads under its worker's control.
  await page.reload();
  await frames(1);
  check(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the service worker controls the page");

  // A long press on the canvas opens no menu and selects nothing.
  const menu = await page.evaluate(() => {
    const ev = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 });
    document.getElementById("canvas").dispatchEvent(ev);
    return ev.defaultPrevented;
  });
  check(menu, "a long press's context menu is refused");
  // (A real triple tap would be a tap on the game; the page's own refusal is what is checked.)
  const select = await page.evaluate(() => {
    const ev = new Event("selectstart", { bubbles: true, cancelable: true });
    document.getElementById("canvas").dispatchEvent(ev);
    const style = getComputedStyle(document.body);
    return { refused: ev.defaultPrevented, userSelect: style.userSelect || style.webkitUserSelect };
  });
  check(select.refused && select.userSelect === "none", `nothing on the page can be selected (${JSON.stringify(select)})`);
  const zoomable = await page.evaluate(() => getComputedStyle(document.body).touchAction);
  check(zoomable === "none", `the page takes no pinch or pan (touch-action ${zoomable})`);

  // First start online: the consent question (the age box ticked by the
  // player, then Agree), then the main scene.
  await tapButton(page, "toggleAge", 40000, { stays: true });
  await tapButton(page, "Btn_Agree", 20000);
  const reachedMain = await untilMain().then(() => true, () => false);
  check(reachedMain, "the first start gets past the consent panel to the main scene");
  await page.waitForTimeout(1500);  // the save is written as the main scene settles
  const saveBefore = JSON.parse(await page.evaluate(() => window.cfStore.get("GameSave")) || "{}");
  if (reachedMain) check(saveBefore.level >= 1, `the save is written (level ${saveBefore.level})`);

  // A new build: its worker fills a new cache, takes over and deletes the old one in one step.
  const html = readFileSync(join(pageDir, "index.html"), "utf8");
  writeFileSync(join(pageDir, "index.html"), html.replace("</body>", "<!-- next build -->\n</body>"));
  execFileSync("cmake", ["-DDIR=" + pageDir, "-DTEMPLATE=" + join(root, "web/sw.js.in"), "-DPAGE=" + join(root, "web"),
    "-P", join(root, "tools/web_version.cmake")]);
  const v2 = version();
  check(v2 !== v1, `the new build has a new version (${v1} -> ${v2})`);
  await page.reload();
  // The page looks for a new build a few seconds into a start and every ten
  // minutes; the test asks for that look at once.
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await eventually(page, async (want) => {
    const k = (await caches.keys()).filter((n) => n.startsWith("crowdforge-"));
    return k.length === 1 && k[0] === want;
  }, "crowdforge-" + v2);
  check(JSON.stringify(await cacheNames(page)) === JSON.stringify(["crowdforge-" + v2]), "the new build's cache replaced the old one");
  await page.reload();
  await frames(1);
  check((await page.content()).includes("<!-- next build -->"), "the page is the new build's");
  if (reachedMain) await untilMain();
  // Offline: the game starts from the cache and plays to the main scene (no consent asked again).
  await page.context().setOffline(true);
  const t0 = Date.now();
  await page.reload();
  await frames(1);
  const offlineFirst = (await status(page)).firstFrameMs;
  check(offlineFirst > 0 && !(await page.evaluate(() => window.cfFatalText)), "offline, the game starts from the cache");
  check((await page.content()).includes("<!-- next build -->"), "offline, the page is the new build's");
  if (reachedMain) {
    await untilMain();
    const offlineMain = Date.now() - t0;
    console.log(`offline reload: first frame at ${offlineFirst.toFixed(0)} ms, main scene after ${offlineMain} ms`);
    check(true, "offline reload plays to the main scene");
    check((await locate(page, "Btn_Agree")) === null, "no consent question on the return");
    const saveAfter = JSON.parse(await page.evaluate(() => window.cfStore.get("GameSave")) || "{}");
    check(saveAfter.level === saveBefore.level && saveAfter.isNew === saveBefore.isNew,
      `the save survives the reload (level ${saveAfter.level})`);
    await tapButton(page, "Btn_Start", 20000);
    await page.waitForTimeout(1500);
    check((await status(page)).frames > 0 && !(await page.evaluate(() => window.cfFatalText)), "a level starts offline");
  } else {
    console.log(`offline reload: first frame at ${offlineFirst.toFixed(0)} ms`);
  }

  // Safe-area insets (a notch of 44 px on top, a gesture bar of 20 at the bottom) move the top buttons down.
  const settingsAt = reachedMain ? await locate(page, "Btn_Settings") : null;
  let emulated = true;
  try {
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 44, bottom: 20, left: 0, right: 0 } });
  } catch (e) {
    emulated = false;  // an older browser: the same numbers through the page's probe
    await page.addStyleTag({ content: "#safe { padding: 44px 0 20px 0 !important; }" });
  }
  await page.evaluate(() => window.cfPushSafeArea());
  await frames((await status(page)).frames + 3);
  const inset = (await status(page)).safeArea;
  const settingsIn = reachedMain ? await locate(page, "Btn_Settings") : null;
  console.log(`insets (${emulated ? "emulated by the browser" : "by the page's probe"}): ${JSON.stringify(inset)}; ` +
    `Btn_Settings y ${settingsAt && settingsAt.y.toFixed(1)} -> ${settingsIn && settingsIn.y.toFixed(1)}`);
  check(inset && inset[0] > 80 && inset[2] > 30, `the insets reach the game (${JSON.stringify(inset)} device px)`);
  if (reachedMain) check(settingsAt && settingsIn && settingsIn.y - settingsAt.y > 30, "the top buttons move down out of the notch");
  if (emulated) await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: {} }).catch(() => {});

  // A rotation to landscape relays out without a reload: the portrait game centred, canvas resized.
  const before = await status(page);
  await page.setViewportSize({ width: 640, height: 360 });
  await frames(before.frames + 5);
  const land = await page.locator("#canvas").boundingBox();
  const after = await status(page);
  check(Math.abs(land.x + land.width / 2 - 320) < 2 && Math.abs(land.height - 360) < 2,
    `landscape shows the game centred (${land.width.toFixed(0)}x${land.height.toFixed(0)} at x ${land.x.toFixed(0)})`);
  check(after.height === 720 && after.frames > before.frames && after.scene === before.scene,
    `the game relaid out in place (${after.width}x${after.height}, scene ${after.scene})`);
  await page.setViewportSize({ width: 360, height: 640 });

  check(errors.length === 0, `no page errors${errors.length ? ": " + errors.join(" | ") : ""}`);
} finally {
  await browser.close();
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
