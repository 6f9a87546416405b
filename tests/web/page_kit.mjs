// What the page's scripts share: headless Chromium on a fresh profile (the
// flags of this machine's software GL), and tapping the game's own buttons
// where the game says they are (cf_locate), as a finger would.
import { execSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

export async function launch(options = {}) {
  const executablePath = execSync("command -v chromium").toString().trim();
  const args = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), "cf-web-")), {
    executablePath, headless: true, args, viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, ...options,
  });
  const page = browser.pages()[0] ?? (await browser.newPage());
  return { browser, page };
}

// Where the topmost UI object of that name or handler is, or null.
export async function locate(page, name) {
  const at = await page.evaluate((n) => {
    try { return JSON.parse(Module.UTF8ToString(Module.ccall("cf_locate", "number", ["string"], [n]))); } catch (e) { return {}; }
  }, name);
  return at && at.x !== undefined ? at : null;
}

// Waits until the button is on screen and takes taps, lets a popup finish
// scaling in (a press on a moving button is no click), then clicks its
// centre; clicks again while the same button stays up (the first landed
// before the game looked), a few times at most. Buttons that stay on
// screen after their tap pass `{ stays: true }` for one click.
export async function tapButton(page, name, timeout = 20000, { stays = false } = {}) {
  const until = Date.now() + timeout;
  for (let clicks = 0; ; ) {
    const at = await locate(page, name);
    if (at && at.interactable) {
      if (clicks >= (stays ? 1 : 5)) return;
      await page.waitForTimeout(700);
      const now = await locate(page, name);
      if (now && now.interactable) {
        const box = await page.locator("#canvas").boundingBox();
        await page.mouse.move(box.x + now.x, box.y + now.y);
        await page.mouse.down();
        await page.waitForTimeout(60);
        await page.mouse.up();
        ++clicks;
        if (stays) return;
        await page.waitForTimeout(500);
        continue;
      }
    } else if (clicks > 0) {
      return;
    }
    if (Date.now() > until) {
      // On screen but reported covered: a finger on it anyway, once, and the caller sees what followed.
      if (at && clicks === 0) {
        const box = await page.locator("#canvas").boundingBox();
        await page.mouse.click(box.x + at.x, box.y + at.y);
        return;
      }
      throw new Error(`${name} did not come up to be tapped in ${timeout} ms`);
    }
    await page.waitForTimeout(100);
  }
}
