// The page's unpaced rate: `?input=dc:0&rate=max` in headless Chromium, the title's figure each
// second for ten seconds. Usage: node tests/web/measure.mjs BUILT_PAGE_FOLDER
import { findChromium, launchBrowser, openPage, pageState, serveFolder, wait } from './browser.mjs';

const folder = process.argv[2];
const chromium = findChromium();
if (!folder || !chromium) {
    console.error('usage: node tests/web/measure.mjs BUILT_PAGE_FOLDER (with Chromium on the PATH)');
    process.exit(2);
}
const server = await serveFolder(folder);
const { browser, close } = await launchBrowser(chromium);
try {
    const page = await openPage(browser, `${server.url}?input=dc:0&rate=max`);
    const figures = [];
    await wait(1500);
    for (let second = 0; second < 10; ++second) {
        await wait(1000);
        const figure = Number(/([0-9]+) samples\/s/.exec((await pageState(page)).title)?.[1]);
        if (figure) figures.push(figure);
    }
    figures.sort((a, b) => a - b);
    const median = figures[Math.floor(figures.length / 2)];
    console.log(`unpaced in Chromium: median ${(median / 1e6).toFixed(2)} M samples/s ` +
        `(${(figures[0] / 1e6).toFixed(2)} to ${(figures[figures.length - 1] / 1e6).toFixed(2)})`);
} finally {
    await close();
    server.close();
}
