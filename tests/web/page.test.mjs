// The page in headless Chromium: its keys and colours, its screens, its pacing, its inputs
// (a fake microphone playing a tone, an audio file, the test signal), its option errors and its
// buttons. Run by ctest in the web build: CHARTREC_WEB_DIR names the built page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
    canvasDigest, colourCount, coloursAt, downloadInto, findChromium, inkExtents, launchBrowser,
    newDownload, openPage, pageFolder, puppeteerOrNull, serveFolder, stripImage, wait,
    waitForState, writeToneWav,
} from './browser.mjs';

const chromium = findChromium();
const why = !pageFolder ? 'CHARTREC_WEB_DIR names no built page'
    : !chromium ? 'no Chromium on the PATH (or in CHARTREC_CHROMIUM)'
        : !puppeteerOrNull() ? 'puppeteer-core is not installed (scripts/setup.sh test)' : null;
if (why) console.log(`# skipped: ${why}`);

// The standard palette's colours the chart starts with and steps through.
const colour = { 0: '0,0,0', 1: '0,0,170', 2: '0,170,0', 3: '0,170,170', 15: '255,255,255' };
// A pixel of the paper (attribute 1) in the chart band where fresh paper has come in within half
// a second, and one of the screen's background (attribute 0, which the ink shares).
const paperPoint = [500, 70], backgroundPoint = [10, 10];
// The chart's columns the paper has carried the pen's bars to after a few seconds at 200 a
// second, and the band's rows that hold them.
const chartBox = { left: 300, right: 530, top: 60, bottom: 124 };

// The roll viewer's colours, and its two strips of paper in its 640x480 frame.
const viewer = { background: '48,48,56', paper: '244,242,232' };
const viewerStrips = { left: 8, top: 56, width: 624, height: 356 };
// What the page says of its roll, and the parts it lists.
const rollState = (page) => page.evaluate(() => ({
    line: document.getElementById('roll-line').textContent,
    parts: Array.from(document.getElementById('roll-part').options,
        (option) => ({ value: option.value, text: option.text })),
    pressed: document.getElementById('roll-viewer').getAttribute('aria-pressed'),
}));
const rollPng = /^chartrec-roll-\d{8}-\d{6}-\d{3,}\.png$/;

const running = (state) => /samples\/s/.test(state.title);
const measuredRate = (state) => Number(/([0-9]+) samples\/s/.exec(state.title)?.[1]);

describe('the page', { skip: why ?? false }, () => {
    let server, plain, scratch;
    before(async () => {
        server = await serveFolder(pageFolder);
        plain = await launchBrowser(chromium);
        scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'chartrec-page-'));
    });
    after(async () => {
        await plain?.close();
        server?.close();
        if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
    });

    test('F and B step the paper and ink colours; Esc leaves the blank 640x480 screen',
        async () => {
            const page = await openPage(plain.browser, `${server.url}?input=dc:0`);
            await waitForState(page, (s) => running(s) && s.width === 640 && s.height === 200,
                'the chart');
            assert.deepEqual(await coloursAt(page, [paperPoint, backgroundPoint]),
                [colour[15], colour[1]], 'bright white paper on blue ink');
            await page.focus('#screen');
            // Letters in either case.
            const steps = [['f', [1, 1]], ['F', [2, 1]], ['b', [2, 2]], ['B', [2, 3]]];
            for (const [key, [paper, ink]] of steps) {
                await page.keyboard.press(key);
                const expected = [colour[paper], colour[ink]];
                let seen = await coloursAt(page, [paperPoint, backgroundPoint]);
                for (const until = Date.now() + 5000; seen.join() !== expected.join() &&
                    Date.now() < until; seen = await coloursAt(page, [paperPoint, backgroundPoint]))
                    await wait(50);
                assert.deepEqual(seen, expected, `after ${key}`);
            }
            await page.keyboard.press('Escape');
            const left = await waitForState(page, (s) => s.ended !== '', 'the module to end');
            assert.equal(left.width, 640);
            assert.equal(left.height, 480);
            assert.match(left.ended, /exit code 0/);
            assert.equal(await colourCount(page), 1, 'a blank screen');
            assert.deepEqual(await coloursAt(page, [[320, 240]]), [colour[0]]);
            // Run again starts the recorder afresh.
            await page.click('#run-again');
            await waitForState(page, (s) => s.width === 640 && s.height === 200 && !s.ended,
                'a new run');
            await page.close();
        });

    test('the title shows the asked rate, held in wall time', async () => {
        for (const rate of [200, 5000]) {
            const page = await openPage(plain.browser, `${server.url}?input=dc:0&rate=${rate}`);
            // A figure for a whole second well after the start.
            await waitForState(page, running, `the run at ${rate}`);
            await wait(2500);
            const measured = measuredRate(await waitForState(page, running, 'the title'));
            assert.ok(Math.abs(measured - rate) <= rate * 0.03, `${measured} for ${rate}`);
            await page.close();
        }
    });

    test('a page in the background keeps sampling at its rate', async () => {
        const page = await openPage(plain.browser, `${server.url}?input=dc:0&rate=200`);
        await waitForState(page, running, 'the run');
        const front = await plain.browser.newPage();
        await front.bringToFront();
        assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
        // The figure for a whole second in the background.
        await wait(3500);
        const measured = measuredRate(await waitForState(page, running, 'the title'));
        assert.ok(Math.abs(measured - 200) <= 6, `${measured} in the background`);
        await front.close();
        await page.close();
    });

    test('keys from the address and the end of the samples', async () => {
        const page = await openPage(plain.browser,
            `${server.url}?input=sine:1&rate=max&keys=10:F%2020:b&samples=3000`);
        const ended = await waitForState(page, (s) => s.ended !== '', 'the end of the samples');
        assert.equal(ended.ended, 'The run ended after 3000 samples.');
        assert.deepEqual(await coloursAt(page, [paperPoint, backgroundPoint]),
            [colour[1], colour[2]]);
        await page.close();
    });

    test("the module's error report waits for a key, then the module ends", async () => {
        const page = await openPage(plain.browser, `${server.url}?input=dc:0&tail=abc`);
        const report = /Illegal function call in module CHARTREC at address 1000:0050/;
        for (const until = Date.now() + 10000; Date.now() < until; await wait(100))
            if (page.reports.some((line) => report.test(line))) break;
        assert.ok(page.reports.some((line) => report.test(line)), page.reports.join('\n'));
        await wait(1500); // past the report's pause: now it waits
        assert.equal((await waitForState(page, () => true, 'the page')).ended, '');
        await page.focus('#screen');
        await page.keyboard.press('x');
        const state = await waitForState(page, (s) => s.ended !== '', 'the module to end');
        assert.match(state.ended, /exit code 0/);
        await page.close();
    });

    test('the buttons pause, change the rate, go full screen and on', async () => {
        const page = await openPage(plain.browser, `${server.url}?input=dc:0&rate=200`);
        await waitForState(page, running, 'the run');
        await page.click('button[data-request="3"]');
        await waitForState(page, (s) => s.notice === 'chartrec: rate 400 samples per second',
            'the rate doubled');
        await page.click('button[data-request="2"]');
        await page.click('button[data-request="2"]');
        await waitForState(page, (s) => s.notice === 'chartrec: rate 100 samples per second',
            'the rate halved twice');
        await page.click('button[data-request="4"]');
        await waitForState(page, (s) => s.title === 'chartrec - paused', 'pause');
        await wait(1500);
        assert.equal((await waitForState(page, () => true, 'the page')).title,
            'chartrec - paused');
        await page.focus('#screen');
        await page.keyboard.press('Pause');
        await waitForState(page, running, 'the run going on');
        const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? '');
        await page.click('button[data-request="5"]');
        for (const until = Date.now() + 5000; await fullScreen() === '' && Date.now() < until;)
            await wait(50);
        assert.equal(await fullScreen(), 'display');
        // Alt+Enter, the window's hotkey, toggles it back; Tab stays the module's key.
        await page.focus('#screen');
        await page.keyboard.down('Alt');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Alt');
        for (const until = Date.now() + 5000; await fullScreen() !== '' && Date.now() < until;)
            await wait(50);
        assert.equal(await fullScreen(), '');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
        await page.close();
    });

    test('bad options are shown and nothing runs', async () => {
        const cases = [
            ['rate=0', "chartrec: --rate '0' is not a number of samples per second from 1 to 1e9"],
            ['range=3', "chartrec: --range '3' is not -2, -1, 0, +1 or +2"],
            ['input=file:/etc/passwd', 'the page reads no paths'],
            ['colour=3', "unknown option 'colour'"],
        ];
        for (const [query, message] of cases) {
            const page = await openPage(plain.browser, `${server.url}?${query}`);
            const state = await waitForState(page, (s) => s.error !== '', `the error of ${query}`);
            assert.ok(state.error.includes(message), `${query}: ${state.error}`);
            await wait(1500);
            const later = await waitForState(page, () => true, 'the page');
            assert.equal(later.title, 'chartrec', `${query} ran`);
            assert.equal(later.input, '');
            await page.close();
        }
    });

    test('without a microphone, auto charts sine:1 and says so', async () => {
        const page = await openPage(plain.browser, server.url);
        const state = await waitForState(page, running, 'the run');
        assert.match(state.input, /^input: no microphone \(.+\); charting the test signal sine:1$/);
        await page.close();
    });

    test('an audio file chosen on the page is charted', async () => {
        const tone = path.join(scratch, 'tone.wav');
        writeToneWav(tone, 10, [[97, 0.9]]);
        const page = await openPage(plain.browser, `${server.url}?input=dc:0`);
        await waitForState(page, running, 'the run');
        const chooser = await page.$('#audio-file');
        await chooser.uploadFile(tone);
        await waitForState(page, (s) => s.input === 'input: file:tone.wav', 'the file');
        await wait(4000);
        const extents = new Set(await inkExtents(page, { ...chartBox, ink: colour[1] }));
        assert.ok(extents.size >= 5, `the pen moves: ${[...extents].join(' ')}`);
        await page.close();
    });

    test('the Screenshot button downloads the screen as PNG at its native size', async () => {
        const page = await openPage(plain.browser, `${server.url}?input=dc:0`);
        await waitForState(page, (s) => running(s) && s.height === 200, 'the chart');
        const folder = fs.mkdtempSync(path.join(scratch, 'downloads-'));
        const session = await page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
        await page.click('button[data-request="1"]');
        let names = [];
        for (const until = Date.now() + 10000; Date.now() < until; await wait(100)) {
            names = fs.readdirSync(folder).filter((name) => /^chartrec-\d{8}-\d{6}\.png$/.test(name));
            if (names.length) break;
        }
        assert.equal(names.length, 1, fs.readdirSync(folder).join(' '));
        const png = fs.readFileSync(path.join(folder, names[0]));
        assert.equal(png.subarray(1, 4).toString(), 'PNG');
        assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [640, 200]);
        await page.close();
    });

    test('the page keeps from the browser only the keys the run takes', async () => {
        const page = await openPage(plain.browser, `${server.url}?input=dc:0`);
        await waitForState(page, running, 'the run');
        const cases = [
            [{ code: 'F5', key: 'F5' }, true],
            [{ code: 'KeyR', key: 'r', ctrlKey: true }, true], // the viewer, not a reload
            [{ code: 'Tab', key: 'Tab' }, true],
            [{ code: 'ShiftLeft', key: 'Shift' }, false],
            [{ code: 'KeyE', key: '\u00e9' }, false],
            [{ code: 'BracketRight', key: ']', ctrlKey: true }, false],
            [{ code: 'Quote', key: 'Dead' }, false],
        ];
        for (const [key, kept] of cases) {
            const prevented = await page.evaluate((init) => {
                const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
                document.getElementById('screen').dispatchEvent(event);
                return event.defaultPrevented;
            }, key);
            assert.equal(prevented, kept, JSON.stringify(key));
        }
        await page.close();
    });

    test('Roll shows the viewer and back while sampling goes on; its keys, the wheel and drags ' +
        'move it', async () => {
        // 800 columns of paper a second: a viewer's 1,248 within two seconds.
        const page = await openPage(plain.browser, `${server.url}?input=dc:0&rate=2000`);
        await waitForState(page, (s) => running(s) && s.height === 200, 'the chart');
        await wait(2500);
        await page.click('#roll-viewer');
        await waitForState(page, (s) => /^chartrec - roll - \d+ samples\/s$/.test(s.title) &&
            s.width === 640 && s.height === 480, 'the viewer');
        assert.equal((await rollState(page)).pressed, 'true');
        assert.deepEqual(await coloursAt(page, [[320, 30], [300, 76]]),
            [viewer.background, viewer.paper]);
        // The recorder goes on behind it, at its rate.
        await wait(2200);
        const measured = measuredRate(await waitForState(page, running, 'the title'));
        assert.ok(Math.abs(measured - 2000) <= 60, `${measured} behind the viewer`);

        // Following the pen the paper moves; looking back it holds, though the roll grows.
        const strips = () => canvasDigest(page, viewerStrips);
        const moving = async () => {
            const before = await strips();
            await wait(600);
            return before !== await strips();
        };
        assert.ok(await moving(), 'following the newest paper');
        const box = await (await page.$('#screen')).boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.wheel({ deltaY: -100 });
        await wait(200);
        assert.ok(!await moving(), 'held after a notch of the wheel');
        await page.focus('#screen');
        await page.keyboard.press('End');
        await wait(200);
        assert.ok(await moving(), 'following again after End');
        await page.mouse.down();
        await page.mouse.move(box.x + box.width / 2 + 120, box.y + box.height / 2, { steps: 6 });
        await page.mouse.up();
        await wait(200);
        assert.ok(!await moving(), 'held after dragging the paper');
        await page.keyboard.press('End');
        await page.keyboard.press('PageUp');
        await wait(200);
        assert.ok(!await moving(), 'held after Page Up');

        // Keys typed at the viewer never reach the PC; Esc goes back to the recorder.
        await page.keyboard.press('f');
        await page.keyboard.press('Escape');
        await waitForState(page, (s) => /^chartrec - \d+ samples\/s$/.test(s.title) &&
            s.height === 200, 'the recorder again');
        assert.equal((await rollState(page)).pressed, 'false');
        assert.deepEqual(await coloursAt(page, [paperPoint, backgroundPoint]),
            [colour[15], colour[1]], 'the colours as they were');
        // Ctrl+R, the window's hotkey, there and back.
        for (const height of [480, 200]) {
            await page.keyboard.down('Control');
            await page.keyboard.press('r');
            await page.keyboard.up('Control');
            await waitForState(page, (s) => s.height === height, `Ctrl+R to ${height} rows`);
        }
        await page.close();
    });

    test('Mark, then Download roll gives the strip as a PNG 73 high with ink in every column',
        async () => {
            const page = await openPage(plain.browser,
                `${server.url}?input=dc:0&rate=500&samples=3000`);
            const folder = fs.mkdtempSync(path.join(scratch, 'roll-'));
            await downloadInto(page, folder);
            await waitForState(page, running, 'the run');
            await page.click('button[data-request="6"]');
            await waitForState(page, (s) => /^chartrec: mark M1 after sample \d+$/.test(s.notice),
                'the mark');
            await waitForState(page, (s) => s.ended !== '', 'the end of the samples', 15000);
            // Kept after the run: 3,000 samples (6 s at 500 a second) on slow paper, two columns
            // every five.
            for (let until = Date.now() + 3000; Date.now() < until; await wait(100))
                if ((await rollState(page)).line.startsWith('Roll: 1200 columns')) break;
            const { line, parts } = await rollState(page);
            assert.equal(line, 'Roll: 1200 columns: +0:00:00 to +0:00:06; ' +
                'Download roll saves all of it.');
            assert.deepEqual(parts.map((part) => part.text),
                ['part 1, the newest: +0:00:00 to +0:00:06']);
            await page.click('#roll-download');
            const name = await newDownload(folder, rollPng);
            assert.match(name, /-001\.png$/);
            const strip = await stripImage(page, fs.readFileSync(path.join(folder, name)));
            assert.deepEqual([strip.width, strip.height], [1200, 73]);
            assert.ok(strip.blackAndWhite, 'ink black, paper white');
            assert.equal(strip.columnsWithoutInk, 0);
            // dc:0 draws its line along the middle of the paper, and nothing between it and the
            // time marks at the edges.
            assert.equal(strip.rowInk[36], 1200);
            assert.ok(strip.rowInk[20] < 10, `row 20: ${strip.rowInk[20]}`);
            assert.match((await waitForState(page, (s) => s.notice.includes(name), 'the notice'))
                .notice, /^chartrec: roll part 1, the newest: .* as chartrec-roll-/);
            await page.close();
        });

    test('a long roll is offered in parts of 32000 columns, each its own PNG, timed by the ' +
        'wall clock', async () => {
        const opened = Date.now();
        const page = await openPage(plain.browser, `${server.url}?input=dc:0&rate=max`);
        const folder = fs.mkdtempSync(path.join(scratch, 'parts-'));
        await downloadInto(page, folder);
        await waitForState(page, running, 'the run');
        const seenRunning = Date.now();
        for (let until = Date.now() + 20000; Date.now() < until; await wait(200))
            if ((await rollState(page)).parts.length >= 3) break;
        const pausing = Date.now();
        await page.click('button[data-request="4"]');
        await waitForState(page, (s) => s.title === 'chartrec - paused', 'pause');
        const paused = Date.now();
        await wait(1300); // the page's line is a second behind at most
        const { line, parts } = await rollState(page);
        const columns = Number(/^Roll: (\d+) columns: /.exec(line)?.[1]);
        assert.ok(columns > 64000, line);
        // Unpaced, the roll's times are the wall clock's: it ends no later than the run has
        // taken, and no earlier than it has been seen running.
        const [, hours, minutes, seconds] = / to \+(\d+):(\d\d):(\d\d(?:\.\d)?)[,;]/.exec(line);
        const rollEnd = Number(hours) * 3600 + Number(minutes) * 60 + Number(seconds);
        assert.ok(rollEnd <= (paused - opened) / 1000 + 0.1, line);
        assert.ok(rollEnd >= (pausing - seenRunning) / 1000 - 0.2, line);
        assert.match(line, /in parts of 32000 columns .*; Download roll saves the part chosen\.$/);
        assert.equal(parts.length, Math.ceil(columns / 32000));
        assert.match(parts[0].text, /^part 1: \+0:00:00 to /);
        assert.match(parts.at(-1).text, new RegExp(`^part ${parts.length}, the newest: `));
        // The newest part is chosen unless another is.
        assert.equal(await page.$eval('#roll-part', (chooser) => chooser.value),
            String(parts.length));
        const downloads = [];
        for (const [value, width] of [['1', 32000],
            [String(parts.length), columns - 32000 * (parts.length - 1)]]) {
            await page.select('#roll-part', value);
            await page.click('#roll-download');
            const name = await newDownload(folder, rollPng, downloads);
            downloads.push(name);
            assert.ok(name.endsWith(`-${value.padStart(3, '0')}.png`), name);
            const strip = await stripImage(page, fs.readFileSync(path.join(folder, name)));
            assert.deepEqual([strip.width, strip.height], [width, 73], `part ${value}`);
            assert.equal(strip.columnsWithoutInk, 0, `part ${value}`);
        }
        await page.close();
    });

    describe('with a fake microphone playing a tone', () => {
        let media;
        before(async () => {
            const tone = path.join(scratch, 'microphone.wav');
            writeToneWav(tone, 5, [[97, 0.6], [31, 0.3]]);
            media = await launchBrowser(chromium, ['--use-fake-ui-for-media-stream',
                '--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${tone}`]);
        });
        after(async () => media?.close());

        test('capture moves the pen while dc:0 draws a flat line', async () => {
            const runs = [['capture', (n) => n >= 5], ['dc:0', (n) => n === 1]];
            for (const [input, expected] of runs) {
                const page = await openPage(media.browser, `${server.url}?input=${input}`);
                await waitForState(page, running, `the run of ${input}`);
                await wait(3500);
                const extents = new Set(await inkExtents(page, { ...chartBox, ink: colour[1] }));
                assert.ok(expected(extents.size), `${input}: ${[...extents].join(' ')}`);
                await page.close();
            }
        });

        test('auto takes the microphone', async () => {
            const page = await openPage(media.browser, server.url);
            const state = await waitForState(page, running, 'the run');
            assert.equal(state.input, 'input: the microphone');
            await page.close();
        });
    });
});
