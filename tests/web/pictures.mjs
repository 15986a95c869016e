// The docs' pictures of the page, made from the built page in headless Chromium: the page on a
// phone (390x844, upright) charting the test signal, and the settings panel open.
// Usage: node tests/web/pictures.mjs BUILT_PAGE_FOLDER DOCS_FOLDER
import path from 'node:path';

import { openPage, serveFolder, wait, waitForState } from './browser.mjs';
import { findBrowser, launchBrowser } from './launch.mjs';

const [folder, docs] = process.argv.slice(2);
if (!folder || !docs || !findBrowser()) {
    console.error('usage: node tests/web/pictures.mjs BUILT_PAGE_FOLDER DOCS_FOLDER ' +
        '(with Chromium on the PATH)');
    process.exit(2);
}
const server = await serveFolder(folder);
const { browser, close } = await launchBrowser();
const charting = (state) => /samples\/s/.test(state.title) && state.height === 200;
try {
    const phone = await openPage(browser, 'about:blank');
    await phone.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await phone.goto(`${server.url}?input=sine:0.5,0.8&rate=200`);
    await waitForState(phone, charting, 'the chart');
    await wait(4000);
    await phone.screenshot({ path: path.join(docs, 'web-phone.png') });
    await phone.close();

    const desk = await openPage(browser, 'about:blank');
    await desk.setViewport({ width: 1000, height: 760 });
    await desk.goto(`${server.url}?input=square:2,0.5,0.1&rate=500&range=+1&duration=10m`);
    await waitForState(desk, charting, 'the chart');
    await desk.click('#settings summary');
    await wait(3000);
    // The panel with the page's margin around it.
    const box = await desk.$eval('#settings', (panel) => {
        const { x, y, width, height } = panel.getBoundingClientRect();
        return { x: x + scrollX, y: y + scrollY, width, height };
    });
    const clip = { x: box.x - 12, y: box.y - 12, width: box.width + 24, height: box.height + 24 };
    await desk.screenshot({ path: path.join(docs, 'web-settings.png'), clip });
    await desk.close();
} finally {
    await close();
    server.close();
}
