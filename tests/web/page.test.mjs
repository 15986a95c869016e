// The page in a headless browser: its keys and colours, its screens, its pacing, its inputs
// (a fake microphone playing a tone, an audio file, the test signal), its option errors and its
// buttons. Run by ctest in the web build: CHARTREC_WEB_DIR names the built page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
    colourCount, coloursAt, downloadInto, inkExtents, openPage, wait, waitForState, writeToneWav,
} from './browser.mjs';
import { describeInBrowser, launchBrowser } from './launch.mjs';
import {
    backgroundPoint, chartBox, colour, measuredRate, paperPoint, running, viewer,
} from './pageFacts.mjs';

describeInBrowser('the page', ({ server, plain, scratch }) => {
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
        await downloadInto(page, folder);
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

    // The run's roll and sample log are files in the browser's memory; grown an eighth at a
    // time, each copied whole, an unpaced run spent a tenth of its time copying them.
    test('a file in the page\'s memory grows by doubling, its bytes intact', async () => {
        const page = await openPage(plain.browser, `${server.url}?input=dc:0`);
        await waitForState(page, running, 'the chart');
        const grown = await page.evaluate(() => {
            const name = '/tmp/growth-probe', piece = new Uint8Array(1 << 16);
            const stream = FS.open(name, 'w');
            const stores = new Set();
            for (let i = 0; i < 256; ++i) { // 16 MiB
                piece.fill(i);
                FS.write(stream, piece, 0, piece.length);
                stores.add(stream.node.contents);
            }
            FS.close(stream);
            const bytes = FS.readFile(name);
            FS.unlink(name);
            const intact = bytes.length === 256 << 16 &&
                bytes.every((value, at) => value === at >> 16);
            return { stores: stores.size, intact };
        });
        assert.ok(grown.intact, 'the bytes read back as written');
        // 64 KiB doubled to 16 MiB is nine stores; by eighths past a megabyte it took 28.
        assert.ok(grown.stores <= 10, `${grown.stores} stores for 16 MiB`);
        await page.close();
    });

    describe('with a fake microphone playing a tone', () => {
        let media;
        before(async () => {
            media = await launchBrowser({ microphoneTones: [[97, 0.6], [31, 0.3]] });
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
