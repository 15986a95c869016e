// What the page tests need around the page: a static file server for the built page, pages
// opened and their downloads, and readers of the canvas. The browser is started by launch.mjs.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

// The built page's folder, as the build's test names it.
export const pageFolder = process.env.CHARTREC_WEB_DIR;

const contentTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.wasm': 'application/wasm',
};

// Serves the folder as any static host would, on a free port of the loopback address.
export async function serveFolder(folder) {
    const server = http.createServer((request, response) => {
        const name = new URL(request.url, 'http://localhost').pathname;
        const file = path.join(folder, name.endsWith('/') ? `${name}index.html` : name);
        if (!file.startsWith(folder + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            const type = contentTypes[path.extname(file)] || 'application/octet-stream';
            response.writeHead(200, { 'content-type': type }).end(data);
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// A page of the browser at the address, with what it reports kept for a failure's message.
export async function openPage(browser, url) {
    const page = await browser.newPage();
    page.reports = [];
    page.on('console', (message) => page.reports.push(`console: ${message.text()}`));
    page.on('pageerror', (error) => page.reports.push(`page error: ${error.message}`));
    await page.goto(url);
    return page;
}

export function wait(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// The page's lines and its canvas's size.
export function pageState(page) {
    return page.evaluate(() => {
        const text = (id) => (document.getElementById(id).hidden ? ''
            : document.getElementById(id).textContent);
        const canvas = document.getElementById('screen');
        return {
            title: document.title, width: canvas.width, height: canvas.height,
            error: text('error'), input: text('input-line'), notice: text('notice'),
            ended: text('ended'),
        };
    });
}

// Waits until `test(state)` holds; fails with the last state and the page's reports.
export async function waitForState(page, test, what, milliseconds = 10000) {
    const until = Date.now() + milliseconds;
    let state;
    while (Date.now() < until) {
        state = await pageState(page);
        if (test(state)) return state;
        await wait(100);
    }
    throw new Error(`timed out waiting for ${what}: ${JSON.stringify(state)}\n` +
        page.reports.join('\n'));
}

// The colour of canvas pixels as "r,g,b".
export function coloursAt(page, points) {
    return page.evaluate((at) => {
        const context = document.getElementById('screen').getContext('2d');
        return at.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3))
            .join(','));
    }, points);
}

// How many colours the canvas shows.
export function colourCount(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const seen = new Set();
        for (let i = 0; i < data.length; i += 4)
            seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return seen.size;
    });
}

// For each column from `left` to `right` of the chart, the first and last row from `top` to
// `bottom` drawn in colour `ink` ("r,g,b"), as "first-last".
export function inkExtents(page, { left, right, top, bottom, ink }) {
    return page.evaluate((box) => {
        const context = document.getElementById('screen').getContext('2d');
        const width = box.right - box.left + 1;
        const data = context.getImageData(box.left, box.top, width, box.bottom - box.top + 1).data;
        const extents = [];
        for (let x = 0; x < width; ++x) {
            let first = -1, last = -1;
            for (let y = 0; y <= box.bottom - box.top; ++y) {
                const i = (y * width + x) * 4;
                if (`${data[i]},${data[i + 1]},${data[i + 2]}` !== box.ink) continue;
                if (first < 0) first = y + box.top;
                last = y + box.top;
            }
            extents.push(`${first}-${last}`);
        }
        return extents;
    }, { left, right, top, bottom, ink });
}

// A mono 16-bit WAV of `seconds` of the sum of sines given as [hertz, amplitude] pairs.
export function writeToneWav(file, seconds, tones, rate = 48000) {
    const frames = Math.round(seconds * rate);
    const wav = Buffer.alloc(44 + frames * 2);
    wav.write('RIFF', 0);
    wav.writeUInt32LE(36 + frames * 2, 4);
    wav.write('WAVEfmt ', 8);
    wav.writeUInt32LE(16, 16);
    wav.writeUInt16LE(1, 20);
    wav.writeUInt16LE(1, 22);
    wav.writeUInt32LE(rate, 24);
    wav.writeUInt32LE(rate * 2, 28);
    wav.writeUInt16LE(2, 32);
    wav.writeUInt16LE(16, 34);
    wav.write('data', 36);
    wav.writeUInt32LE(frames * 2, 40);
    for (let i = 0; i < frames; ++i) {
        let level = 0;
        for (const [hertz, amplitude] of tones) level += amplitude * Math.sin(2 * Math.PI * hertz * i / rate);
        wav.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(level * 32767))), 44 + i * 2);
    }
    fs.writeFileSync(file, wav);
}

// A digest of the canvas's pixels in a box, to tell whether that part of the picture changed.
export function canvasDigest(page, { left, top, width, height }) {
    return page.evaluate((box) => {
        const context = document.getElementById('screen').getContext('2d');
        const data = context.getImageData(box.left, box.top, box.width, box.height).data;
        let hash = 2166136261;
        for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619);
        return hash >>> 0;
    }, { left, top, width, height });
}

// Lets the page's downloads land in `folder`: the DevTools protocol's call in Chromium,
// WebDriver BiDi's for the page's user context in Firefox.
export async function downloadInto(page, folder) {
    const browser = page.browser();
    if (browser.protocol === 'webDriverBiDi') {
        await browser.connection.send('browser.setDownloadBehavior', {
            downloadBehavior: { type: 'allowed', destinationFolder: folder },
            userContexts: [page.browserContext().id ?? 'default'],
        });
        return;
    }
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
}

// The name of the first file in `folder` matching `pattern` that is not in `known`, once it is
// there whole: Chromium writes a download under another name and renames it, Firefox leaves the
// name empty while it writes NAME.part beside it.
export async function newDownload(folder, pattern, known = [], milliseconds = 10000) {
    const whole = (name, names) => !names.includes(`${name}.part`) &&
        fs.statSync(path.join(folder, name)).size > 0;
    for (const until = Date.now() + milliseconds; Date.now() < until; await wait(100)) {
        const names = fs.readdirSync(folder);
        const name = names.find((n) => pattern.test(n) && !known.includes(n) && whole(n, names));
        if (name) return name;
    }
    throw new Error(`no download matching ${pattern} in ${fs.readdirSync(folder).join(' ')}`);
}

// A roll strip's PNG as the browser decodes it: its size, whether every pixel is black or white,
// the columns without ink, and the ink in each row.
export function stripImage(page, png) {
    return page.evaluate(async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const data = context.getImageData(0, 0, image.width, image.height).data;
        let blackAndWhite = true;
        const columnInk = new Array(image.width).fill(0);
        const rowInk = new Array(image.height).fill(0);
        for (let y = 0; y < image.height; ++y) {
            for (let x = 0; x < image.width; ++x) {
                const i = (y * image.width + x) * 4;
                const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
                const ink = r === 0 && g === 0 && b === 0;
                if (a !== 255 || !(ink || (r === 255 && g === 255 && b === 255)))
                    blackAndWhite = false;
                if (ink) {
                    ++columnInk[x];
                    ++rowInk[y];
                }
            }
        }
        return {
            width: image.width, height: image.height, blackAndWhite, rowInk,
            columnsWithoutInk: columnInk.filter((n) => n === 0).length,
        };
    }, png.toString('base64'));
}
