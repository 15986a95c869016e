// The page on a phone, its settings and the ended run in a headless browser: no sideways scroll
// and the on-screen keys at a phone's viewport, upright and on its side; the settings panel
// starting a run and the address it writes starting the same one; what the page offers once the
// run has ended. Run by ctest in the web build: CHARTREC_WEB_DIR names the built page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { canvasDigest, coloursAt, openPage, wait, waitForState } from './browser.mjs';
import { describeInBrowser } from './launch.mjs';
import {
    backgroundPoint, colour, measuredRate, paperPoint, running, viewer, viewerStrips,
} from './pageFacts.mjs';

// A phone's viewport, upright and on its side.
const phones = [
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
        isLandscape: true },
];

// Waits until the canvas's pixels at `points` are `expected`.
async function coloursBecome(page, points, expected, what) {
    let seen = await coloursAt(page, points);
    for (const until = Date.now() + 5000; seen.join() !== expected.join() && Date.now() < until;
        seen = await coloursAt(page, points))
        await wait(50);
    assert.deepEqual(seen, expected, what);
}

describeInBrowser('the page on a phone, its settings and the ended run', ({ server, plain }) => {
    test('at a phone\'s viewport nothing scrolls sideways, the screen fills it at 4:3, the ' +
        'controls take a finger and tapped keys reach the module', async () => {
        for (const viewport of phones) {
            const what = `${viewport.width}x${viewport.height}`;
            const page = await openPage(plain.browser, 'about:blank');
            await page.setViewport(viewport);
            await page.goto(`${server.url}?input=dc:0&rate=200`);
            await waitForState(page, (s) => running(s) && s.height === 200, `the chart at ${what}`);
            await page.click('#settings summary');
            const layout = await page.evaluate(() => {
                const root = document.documentElement;
                const screen = document.getElementById('screen').getBoundingClientRect();
                const small = Array.from(document.querySelectorAll(
                    'button:not([hidden]), select, summary, label.file, input[type="text"]'))
                    .filter((control) => control.offsetParent !== null)
                    .map((control) => [control.id || control.textContent.trim(),
                        control.getBoundingClientRect()])
                    .filter(([, box]) => box.height < 43.5 || box.width < 43.5)
                    .map(([name, box]) => `${name} ${box.width}x${box.height}`);
                return {
                    scrollWidth: root.scrollWidth, clientWidth: root.clientWidth,
                    clientHeight: root.clientHeight,
                    screen: [screen.width, screen.height], small,
                };
            });
            assert.ok(layout.scrollWidth <= layout.clientWidth,
                `${what}: ${JSON.stringify(layout)}`);
            const [width, height] = layout.screen;
            assert.ok(Math.abs(width / height - 4 / 3) < 0.01, `${what}: ${width}x${height}`);
            // As large as fits: the whole width upright, the whole height on its side (of what a
            // scroll bar leaves, where the browser shows one).
            assert.ok(viewport.isLandscape ? height >= layout.clientHeight - 1
                : width >= layout.clientWidth - 1, `${what}: ${width}x${height}`);
            assert.deepEqual(layout.small, [], `${what}: controls smaller than a finger`);
            await page.close();
        }

        const page = await openPage(plain.browser, 'about:blank');
        await page.setViewport(phones[0]);
        await page.goto(`${server.url}?input=dc:0&rate=200`);
        await waitForState(page, (s) => running(s) && s.height === 200, 'the chart');
        const points = [paperPoint, backgroundPoint];
        await coloursBecome(page, points, [colour[15], colour[1]], 'the colours it starts with');
        // Tapped, F and B step the colours as typed keys do; the field types its characters.
        const taps = [['F', [1, 1]], ['B', [1, 2]]];
        for (const [label, [paper, ink]] of taps) {
            await page.tap(`#keys button[data-key="${label.toLowerCase()}"]`);
            await coloursBecome(page, points, [colour[paper], colour[ink]], `after ${label}`);
        }
        await page.tap('#typed-keys');
        await page.keyboard.type('fb');
        await coloursBecome(page, points, [colour[2], colour[3]], 'after f and b in the field');
        // ] and [: the paper's speed, which spaces the time ticks along the chart's top edge
        // wider (fast paper) or closer; the rate the title measures stays.
        const ticks = () => page.evaluate(([left, right, row]) => {
            const data = document.getElementById('screen').getContext('2d')
                .getImageData(left, row, right - left, 1).data;
            let changes = 0;
            for (let i = 4; i < data.length; i += 4) if (data[i + 2] !== data[i - 2]) ++changes;
            return changes;
        }, [300, 535, 57]);
        const ticksBecome = async (test) => {
            let seen = await ticks();
            for (const until = Date.now() + 8000; !test(seen) && Date.now() < until;
                seen = await ticks())
                await wait(100);
            return seen;
        };
        const slow = await ticksBecome((n) => n >= 40);
        assert.ok(slow >= 40, `ticks on slow paper: ${slow}`);
        await page.tap('#keys button[data-key="]"]');
        const fast = await ticksBecome((n) => n > 0 && n <= slow / 2);
        assert.ok(fast > 0 && fast <= slow / 2, `ticks on fast paper: ${fast} after ${slow}`);
        await page.tap('#keys button[data-key="["]');
        const slowAgain = await ticksBecome((n) => n >= slow - 4);
        assert.ok(slowAgain >= slow - 4, `ticks on slow paper again: ${slowAgain}`);
        const rate = measuredRate(await waitForState(page, running, 'the title'));
        assert.ok(Math.abs(rate - 200) <= 6, `${rate} samples/s`);
        await page.tap('#keys button[data-key="Escape"]');
        const left = await waitForState(page, (s) => s.ended !== '', 'the module to end');
        assert.match(left.ended, /exit code 0/);
        await page.close();
    });

    test('the settings start a run and the address they write starts the same run afresh',
        async () => {
            const page = await openPage(plain.browser, `${server.url}?input=dc:0&port=220h`);
            await waitForState(page, running, 'the first run');
            await page.click('#settings summary');
            await page.select('#setting-input', 'triangle');
            // A field emptied, then typed into as a person types.
            const typeInto = async (into, id, text) => {
                await into.$eval(id, (field) => { field.value = ''; });
                await into.type(id, text);
            };
            await typeInto(page, '#setting-frequency', '3');
            await typeInto(page, '#setting-amplitude', '0.5');
            await typeInto(page, '#setting-offset', '-0.25');
            await page.select('#setting-range', '+1');
            await typeInto(page, '#setting-rate', 'max');
            await page.select('#setting-end', 'samples');
            await typeInto(page, '#setting-end-value', '4000');
            await typeInto(page, '#setting-keys', '10:F');
            await page.click('#setting-start');
            const ended = await waitForState(page, (s) => s.ended !== '', 'the panel\'s run');
            assert.equal(ended.ended, 'The run ended after 4000 samples.');
            // The options it does not show stay as they were.
            const address = await page.evaluate(() => location.href);
            assert.equal(new URL(address).search,
                '?port=220h&input=triangle:3,0.5,-0.25&range=+1&rate=max&samples=4000&keys=10:F');
            const chart = { left: 0, top: 0, width: 640, height: 200 };
            const drawn = await canvasDigest(page, chart);
            await page.close();

            const again = await openPage(plain.browser, address);
            await waitForState(again, (s) => s.ended !== '', 'the run of the address');
            assert.equal(await canvasDigest(again, chart), drawn, 'the same chart');
            assert.deepEqual(await coloursAt(again, [paperPoint]), [colour[1]], 'F from the keys');
            // The panel reads the address it wrote.
            await again.click('#settings summary');
            assert.deepEqual(await again.evaluate(() => ['input', 'frequency', 'amplitude',
                'offset', 'range', 'rate', 'end', 'end-value', 'keys'].map((name) =>
                document.getElementById(`setting-${name}`).value)),
            ['triangle', '3', '0.5', '-0.25', '+1', 'max', 'samples', '4000', '10:F']);
            await again.close();

            // A wrong setting is the address's error, and the panel can put it right.
            const fixed = await openPage(plain.browser, `${server.url}?input=dc:0`);
            await waitForState(fixed, running, 'the run');
            await fixed.click('#settings summary');
            await typeInto(fixed, '#setting-rate', 'fast');
            await fixed.click('#setting-start');
            const refused = await waitForState(fixed, (s) => s.error !== '', 'the error');
            assert.equal(refused.error,
                "chartrec: --rate 'fast' is not a number of samples per second from 1 to 1e9");
            await typeInto(fixed, '#setting-rate', '500');
            await fixed.click('#setting-start');
            await waitForState(fixed, (s) => running(s) && s.error === '', 'the run put right');
            assert.equal(await fixed.evaluate(() => location.search), '?input=dc:0&rate=500');
            await fixed.close();
        });

    test('once the run has ended, what cannot act is disabled, the title says so, and the ' +
        'finished roll is viewed, by touch too', async () => {
        const endings = [
            ['samples', '?input=sine:1&rate=max&samples=20000', null],
            ['Esc', '?input=sine:1&rate=2000', 'Escape'],
        ];
        for (const [how, query, key] of endings) {
            const page = await openPage(plain.browser, 'about:blank');
            await page.setViewport(phones[0]);
            await page.goto(`${server.url}${query}`);
            await waitForState(page, (s) => running(s) || s.ended !== '',
                `the run ended by ${how}`);
            if (key) {
                await wait(5000); // 2,000 columns of paper
                await page.tap('#keys button[data-key="Escape"]');
            }
            const ended = await waitForState(page, (s) => s.ended !== '', `the end by ${how}`,
                20000);
            assert.equal(ended.title, 'chartrec - the run ended', how);
            const disabled = await page.evaluate(() => Object.fromEntries(
                ['#roll-viewer', '#mark', '#mark-text', 'button[data-request="4"]',
                    'button[data-request="2"]', 'button[data-request="3"]',
                    'button[data-request="1"]', 'button[data-request="5"]']
                    .map((selector) => [selector, document.querySelector(selector).disabled])));
            assert.deepEqual(disabled, {
                '#roll-viewer': false, '#mark': true, '#mark-text': true,
                'button[data-request="4"]': true, 'button[data-request="2"]': true,
                'button[data-request="3"]': true, 'button[data-request="1"]': false,
                'button[data-request="5"]': false,
            }, how);
            // The chart where samples ended it, the blank 640x480 screen where Esc left.
            const screenBox = { left: 0, top: 0, width: 640, height: ended.height };
            const lastScreen = await canvasDigest(page, screenBox);
            await page.tap('#roll-viewer');
            await waitForState(page, (s) => s.width === 640 && s.height === 480 &&
                s.title === 'chartrec - the run ended - roll (Esc: back)', 'the viewer');
            assert.deepEqual(await coloursAt(page, [[320, 30]]), [viewer.background]);
            // Paper on most of the strips (their labels, times and ink on the rest).
            const paper = await page.evaluate(({ left, top, width, height }, colour) => {
                const data = document.getElementById('screen').getContext('2d')
                    .getImageData(left, top, width, height).data;
                let count = 0;
                for (let i = 0; i < data.length; i += 4)
                    if (`${data[i]},${data[i + 1]},${data[i + 2]}` === colour) ++count;
                return count / (width * height);
            }, viewerStrips, viewer.paper);
            assert.ok(paper > 0.3, `${how}: paper on ${paper} of the strips`);
            const strips = () => canvasDigest(page, viewerStrips);
            const newest = await strips();
            // Dragged by a finger, the paper moves; Home goes to the start of the roll.
            const box = await (await page.$('#screen')).boundingBox();
            const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
            await page.touchscreen.touchStart(x, y);
            for (let step = 1; step <= 6; ++step)
                await page.touchscreen.touchMove(x + step * 20, y);
            await page.touchscreen.touchEnd();
            for (const until = Date.now() + 3000; await strips() === newest && Date.now() < until;)
                await wait(50);
            const dragged = await strips();
            assert.notEqual(dragged, newest, `${how}: dragged`);
            await page.focus('#screen');
            await page.keyboard.press('Home');
            for (const until = Date.now() + 3000; await strips() === dragged && Date.now() < until;)
                await wait(50);
            assert.notEqual(await strips(), dragged, `${how}: Home`);
            // Esc back to the last screen, as it was; the run does not start again by itself.
            await page.keyboard.press('Escape');
            await waitForState(page, (s) => s.title === 'chartrec - the run ended',
                'the last screen');
            assert.equal(await canvasDigest(page, screenBox), lastScreen);
            // Run again (of a run that lasts): the controls act again.
            if (key) {
                await page.tap('#run-again');
                await waitForState(page, running, 'the next run');
                assert.equal(await page.$eval('#mark', (button) => button.disabled), false);
            }
            await page.close();
        }
    });
});
