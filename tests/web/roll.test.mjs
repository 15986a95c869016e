// The page's roll in a headless browser: the viewer by button, keys, wheel and drag while
// sampling goes on, Mark, and the roll's PNG downloads, a long roll's parts among them. Run by
// ctest in the web build: CHARTREC_WEB_DIR names the built page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
    canvasDigest, coloursAt, downloadInto, newDownload, openPage, stripImage, wait, waitForState,
} from './browser.mjs';
import { describeInBrowser } from './launch.mjs';
import { storedZipEntries } from './logFiles.mjs';
import {
    backgroundPoint, colour, measuredRate, paperPoint, rollPng, rollState, running, viewer,
    viewerStrips,
} from './pageFacts.mjs';

describeInBrowser('the page\'s roll', ({ server, plain, scratch }) => {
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
        // The recorder goes on behind it, at its rate: the figure of a whole second after the
        // viewer's first, in which Firefox falls behind by a tenth or more as it starts drawing it.
        await wait(3200);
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
        // The buttons below the screen were clicked: the screen may have scrolled out of view,
        // and a pointer is moved only within the view.
        await page.$eval('#screen', (screen) => screen.scrollIntoView({ block: 'center' }));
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
            await page.click('#mark');
            await waitForState(page, (s) => /^chartrec: mark M1 after sample \d+$/.test(s.notice),
                'the mark');
            // With the field's text; Enter in the field is Mark too.
            await page.type('#mark-text', 'valve open');
            await page.click('#mark');
            await waitForState(page, (s) => /^chartrec: mark valve open after sample \d+$/
                .test(s.notice), 'the mark with its text');
            await page.type('#mark-text', 'pump B');
            await page.keyboard.press('Enter');
            await waitForState(page, (s) => /^chartrec: mark pump B after sample \d+$/
                .test(s.notice), 'the mark by Enter');
            // Ctrl+M at the screen: the text typed in the line over it, which the module never
            // sees (F and B would recolour its paper and ink), kept by Enter.
            const colours = await coloursAt(page, [paperPoint, backgroundPoint]);
            await page.focus('#screen');
            await page.keyboard.down('Control');
            await page.keyboard.press('m');
            await page.keyboard.up('Control');
            await page.keyboard.type('Fan B');
            await page.keyboard.press('Enter');
            await waitForState(page, (s) => /^chartrec: mark Fan B after sample \d+$/
                .test(s.notice), 'the typed mark');
            assert.deepEqual(await coloursAt(page, [paperPoint, backgroundPoint]), colours,
                'the module saw none of the keys');
            await waitForState(page, (s) => s.ended !== '', 'the end of the samples', 15000);
            // Kept after the run: 3,000 samples (6 s at 500 a second) on slow paper, two columns
            // every five.
            for (let until = Date.now() + 3000; Date.now() < until; await wait(100))
                if ((await rollState(page)).line.startsWith('Roll: 1200 columns')) break;
            const { line, parts } = await rollState(page);
            // Paced, the roll is timed by the wall clock's readings, since the start's whole
            // second: it begins once the module has started (within a few seconds) and spans
            // the 6 s the samples took at least (more where the page fell behind its pace).
            const time = String.raw`\+0:00:(\d\d(?:\.\d)?)`;
            const span = new RegExp(`^Roll: 1200 columns: (${time}) to (${time}); ` +
                'Download roll saves all of it\\.$').exec(line);
            assert.ok(span, line);
            const [first, last] = [Number(span[2]), Number(span[4])];
            assert.ok(first < 5, line);
            assert.ok(last - first >= 5.7 && last - first < 9, line);
            assert.deepEqual(parts.map((part) => part.text),
                [`part 1, the newest: ${span[1]} to ${span[3]}`]);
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

    test('a long roll is offered in parts of 16000 columns, each its own PNG, timed by the ' +
        'wall clock', async () => {
        const opened = Date.now();
        const page = await openPage(plain.browser, `${server.url}?input=dc:0&rate=max`);
        const folder = fs.mkdtempSync(path.join(scratch, 'parts-'));
        await downloadInto(page, folder);
        // The chart shown, not the title's first figure (a second into the run): a fast page
        // would by then have made more paper than the page keeps (7.3 M columns, 0.7 s at 13 M
        // samples a second). A tenth of a second unpaced makes a few parts even on a slow machine.
        await waitForState(page, (s) => s.height === 200, 'the chart');
        const seenRunning = Date.now();
        await wait(100);
        const pausing = Date.now();
        await page.click('button[data-request="4"]');
        await waitForState(page, (s) => s.title === 'chartrec - paused', 'pause');
        const paused = Date.now();
        await wait(1300); // the page's line is a second behind at most
        const { line, parts } = await rollState(page);
        const columns = Number(/^Roll: (\d+) columns: /.exec(line)?.[1]);
        assert.ok(columns > 32000, line);
        // Unpaced, the roll's times are the wall clock's: it ends no later than the run has
        // taken, and no earlier than it has been seen running.
        const [, hours, minutes, seconds] = / to \+(\d+):(\d\d):(\d\d(?:\.\d)?)[,;]/.exec(line);
        const rollEnd = Number(hours) * 3600 + Number(minutes) * 60 + Number(seconds);
        assert.ok(rollEnd <= (paused - opened) / 1000 + 0.1, line);
        assert.ok(rollEnd >= (pausing - seenRunning) / 1000 - 0.2, line);
        assert.match(line, /in parts of 16000 columns .*; Download roll saves the part chosen\.$/);
        assert.equal(parts.length, Math.ceil(columns / 16000));
        assert.match(parts[0].text, /^part 1: \+0:00:00 to /);
        assert.match(parts.at(-1).text, new RegExp(`^part ${parts.length}, the newest: `));
        // The newest part is chosen unless another is.
        assert.equal(await page.$eval('#roll-part', (chooser) => chooser.value),
            String(parts.length));
        const downloads = [];
        for (const [value, width] of [['1', 16000],
            [String(parts.length), columns - 16000 * (parts.length - 1)]]) {
            await page.select('#roll-part', value);
            await page.click('#roll-download');
            const name = await newDownload(folder, rollPng, downloads);
            downloads.push(name);
            assert.ok(name.endsWith(`-${value.padStart(3, '0')}.png`), name);
            const strip = await stripImage(page, fs.readFileSync(path.join(folder, name)));
            assert.deepEqual([strip.width, strip.height], [width, 73], `part ${value}`);
            assert.equal(strip.columnsWithoutInk, 0, `part ${value}`);
        }
        // Every part with one click, in one zip: each the PNG its own download gives.
        await page.click('#roll-parts');
        const zip = await newDownload(folder, /^chartrec-roll-\d{8}-\d{6}-parts\.zip$/);
        const entries = storedZipEntries(fs.readFileSync(path.join(folder, zip)));
        assert.deepEqual(entries.map((entry) => entry.name),
            parts.map((part) => downloads[0].replace(/-001\.png$/,
                `-${String(part.value).padStart(3, '0')}.png`)));
        assert.deepEqual(entries[0].bytes, fs.readFileSync(path.join(folder, downloads[0])));
        for (const entry of entries) {
            const strip = await stripImage(page, entry.bytes);
            assert.equal(strip.height, 73, entry.name);
        }
        await page.close();
    });
});
